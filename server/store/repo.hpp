#pragma once
// Everything the service keeps on disk, in one SQLite database (WAL, full sync).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "doc/event_commit.hpp"
#include "doc/event_doc.hpp"
#include "doc/user.hpp"
#include "store/db.hpp"

namespace qv {

struct CodeRow {
  std::string hash;
  int64_t expires = 0;
  int tries = 0;
};

struct InviteRow {
  std::string code, eventId, role, label;
  int64_t uses = 0, maxUses = 0, exp = 0;
  bool revoked = false;
  std::string by;  // the member who made it
  json view() const {
    return {{"code", code}, {"label", label}, {"role", role}, {"uses", uses}, {"maxUses", maxUses}, {"exp", exp}};
  }
};

struct SessionRow {
  std::string userId;
  int64_t created = 0, used = 0;
};

class Repo {
 public:
  explicit Repo(const std::string& path);
  Db& db() { return db_; }

  std::string serverSecret();
  // The end of the last sweep's time window; 0 when the service never swept.
  int64_t sweptUntil();
  void setSweptUntil(int64_t at);
  // Whether a one-time upgrade of stored data has run.
  bool upgradeDone(const std::string& step);
  void markUpgradeDone(const std::string& step);

  std::optional<User> userById(const std::string& id);
  std::optional<User> userByEmail(const std::string& email);
  User createUser(const std::string& email, const std::string& name);
  void saveUser(const User& user);
  void deleteUser(const std::string& id);

  // Stores the address's new code in place of any older one and notes when
  // it was asked for; codes dead at `now` go, and so do the notes up to `forgetAskedUpTo`.
  void putCode(const std::string& email, const CodeRow& code, int64_t now, int64_t forgetAskedUpTo);
  // How many codes were asked for the address after `after` (as far as the notes reach).
  int64_t codesAskedAfter(const std::string& email, int64_t after);
  std::optional<CodeRow> code(const std::string& email);
  // One more wrong try at the code stored as `hash`, unless it has had
  // `maxTries` already: the count after it, or nullopt when it did not count.
  std::optional<int> countCodeTry(const std::string& email, const std::string& hash, int maxTries);
  // Removes the code stored as `hash` if it is still alive; true when this call took it.
  bool takeCode(const std::string& email, const std::string& hash, int maxTries, int64_t now);

  void createSession(const std::string& hash, const std::string& userId, int64_t now);
  std::optional<SessionRow> session(const std::string& hash);
  void touchSession(const std::string& hash, int64_t now);
  void deleteSession(const std::string& hash);
  void deleteSessionsOf(const std::string& userId);

  void createInvite(const InviteRow& invite);
  std::optional<InviteRow> invite(const std::string& code);
  std::vector<InviteRow> invitesOf(const std::string& eventId);
  void revokeInvite(const std::string& code);

  std::vector<std::string> liveEventIds();
  std::optional<EventDoc> loadEvent(const std::string& id);
  std::vector<std::string> deletedEventIds();
  void createEvent(const EventDoc& doc);
  void commit(const EventDoc& doc, const EventCommit& change);
  void deleteEvent(const std::string& id);

 private:
  void writeRecord(const EventDoc& doc, const RecordKey& key);
  Db db_;
};

}  // namespace qv
