#pragma once
// A thin RAII layer over SQLite: one connection, prepared statements only.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace qv {

struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using DbValue = std::variant<std::nullptr_t, int64_t, std::string>;

// A statement the connection keeps prepared: compiling SQL costs about as much
// as running a small write, and every acknowledgement runs several.
struct KeptStmt {
  sqlite3_stmt* st = nullptr;
  std::atomic<bool> inUse{false};
};

class Stmt {
 public:
  Stmt(sqlite3* db, std::string_view sql);
  // Borrows a kept statement; it is reset and given back at the end.
  Stmt(sqlite3* db, KeptStmt& kept);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& bind(int index, const DbValue& value);
  template <typename... Args>
  Stmt& bindAll(const Args&... args) {
    int i = 1;
    (bind(i++, DbValue(args)), ...);
    return *this;
  }
  bool step();  // true while a row is available
  void run();   // step to completion
  int64_t integer(int col) const;
  std::string text(int col) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  KeptStmt* kept_ = nullptr;
};

class Db {
 public:
  explicit Db(const std::string& path);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void exec(std::string_view sql);
  // The statement for `sql`, prepared once and then reused.
  Stmt prepare(std::string_view sql);
  // Every access holds this lock: one connection shared by the io threads.
  std::recursive_mutex& mutex() { return mutex_; }
  // Whether a transaction is open: a failed statement may have rolled back the whole of it.
  bool inTransaction();
  // Outermost transactions committed since opening: each one is a disk sync.
  int64_t committed() const { return committed_; }

 private:
  friend class Transaction;
  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
  int openTransactions_ = 0;
  std::atomic<int64_t> committed_ = 0;
  std::mutex keptMu_;
  std::unordered_map<std::string, KeptStmt> kept_;
};

// Commits on commit(); rolls back when it goes out of scope without it. One
// opened inside another is a savepoint of the outer one: its work stands or
// falls with the outer commit, so writes that belong together can be grouped
// around helpers that each open their own.
class Transaction {
 public:
  explicit Transaction(Db& db);
  ~Transaction();
  void commit();

 private:
  std::string savepoint() const { return "tx" + std::to_string(depth_); }
  Db& db_;
  std::lock_guard<std::recursive_mutex> lock_;
  int depth_;  // 0 for the outermost
  bool done_ = false;
};

}  // namespace qv
