/*
 * Runs SQL on one SQLite connection and turns failures into DbError. Db::prepare lends out a
 * statement cached by its text, and Stmt's destructor resets it and hands it back. Transaction
 * nests by depth, with BEGIN for the outermost and savepoints inside it. Callers hold Db::mutex()
 * from preparing a statement until its last column is read, because the error message and open
 * transaction belong to the shared connection.
 */
#include "store/db.hpp"

namespace qv {

Stmt::Stmt(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st_, nullptr) != SQLITE_OK)
    throw DbError(std::string("prepare: ") + sqlite3_errmsg(db));
}

Stmt::Stmt(sqlite3* db, KeptStmt& kept) : db_(db), st_(kept.st), kept_(&kept) {}

Stmt::~Stmt() {
  if (!kept_) {
    sqlite3_finalize(st_);
    return;
  }
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
  // Cleared last, since another thread may borrow the statement as soon as this is false.
  kept_->inUse = false;
}

Stmt& Stmt::bind(int index, const DbValue& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::nullptr_t>(value))
    rc = sqlite3_bind_null(st_, index);
  else if (auto* i = std::get_if<int64_t>(&value))
    rc = sqlite3_bind_int64(st_, index, *i);
  else {
    const auto& s = std::get<std::string>(value);
    // SQLite takes its own copy: bindAll passes a temporary that is gone before step().
    rc = sqlite3_bind_text(st_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) throw DbError(std::string("bind: ") + sqlite3_errmsg(db_));
  return *this;
}

bool Stmt::step() {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw DbError(std::string("step: ") + sqlite3_errmsg(db_));
}

void Stmt::run() {
  while (step()) {
  }
}

int64_t Stmt::integer(int col) const {
  return sqlite3_column_int64(st_, col);
}

// A NULL column reads as an empty string, so the two cannot be told apart here.
std::string Stmt::text(int col) const {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
  return p ? std::string(p, sqlite3_column_bytes(st_, col)) : std::string();
}

Db::Db(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle, which holds the message and has to be closed.
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw DbError("open " + path + ": " + msg);
  }
  sqlite3_busy_timeout(db_, 5000);
  exec("PRAGMA journal_mode=WAL");
  // Full sync: an acknowledged change survives a crash or power loss.
  exec("PRAGMA synchronous=FULL");
  exec("PRAGMA foreign_keys=ON");
}

Db::~Db() {
  // Kept statements go first because sqlite3_close refuses while one is unfinalized.
  for (auto& [sql, kept] : kept_) sqlite3_finalize(kept.st);
  sqlite3_close(db_);
}

Stmt Db::prepare(std::string_view sql) {
  KeptStmt* kept = nullptr;
  {
    std::lock_guard lock(keptMu_);
    // The map does not move its entries when it grows, so the pointer holds after the lock is
    // released. Each distinct text stays until the connection closes: bind values rather than
    // pasting them in.
    kept = &kept_[std::string(sql)];
    if (!kept->st && sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                        &kept->st, nullptr) != SQLITE_OK)
      throw DbError(std::string("prepare: ") + sqlite3_errmsg(db_));
  }
  // The same statement still open further up the stack gets a fresh copy.
  bool free = false;
  if (!kept->inUse.compare_exchange_strong(free, true)) return Stmt(db_, sql);
  return Stmt(db_, *kept);
}

bool Db::inTransaction() {
  std::lock_guard lock(mutex_);
  return sqlite3_get_autocommit(db_) == 0;
}

void Db::exec(std::string_view sql) {
  std::lock_guard lock(mutex_);
  char* err = nullptr;
  if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown";
    sqlite3_free(err);
    throw DbError("exec: " + msg);
  }
}

Transaction::Transaction(Db& db) : db_(db), lock_(db.mutex()), depth_(db.openTransactions_) {
  // IMMEDIATE takes the write lock now, waiting up to the busy timeout, instead of at the first
  // write. A throw here leaves the count untouched, as it should, because the destructor will not
  // run.
  db_.prepare(depth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT " + savepoint()).run();
  ++db_.openTransactions_;
}

Transaction::~Transaction() {
  if (!done_) {
    try {
      // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then removes it.
      db_.exec(depth_ == 0 ? "ROLLBACK" : "ROLLBACK TO " + savepoint() + "; RELEASE " + savepoint());
    } catch (...) {
    }
  }
  --db_.openTransactions_;
}

void Transaction::commit() {
  db_.prepare(depth_ == 0 ? "COMMIT" : "RELEASE " + savepoint()).run();
  // Set once the statement has succeeded: if COMMIT throws, the destructor still tries to roll
  // back.
  done_ = true;
  if (depth_ == 0) ++db_.committed_;
}

}  // namespace qv
