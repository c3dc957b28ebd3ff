/*
 * Keeps accounts, sign-in codes, sessions, invitations and whole events in one SQLite database.
 * loadEvent builds an event in memory; afterwards the caller changes that EventDoc and passes
 * commit a list of what changed, so the rows follow the document. Writes that belong together run
 * in a Transaction, while single statements just hold the connection's lock as long as they are in
 * use. Preferences and marks that do not parse are tolerated, but event data that does not parse
 * throws.
 */
#include "store/repo.hpp"

#include "core/secrets.hpp"
#include "core/text.hpp"
#include "store/schema.hpp"

namespace qv {

Repo::Repo(const std::string& path) : db_(path) {
  createSchema(db_);
}

// Made on the first call and read back from then on. The lock spans the read and the insert, so
// two threads cannot each store one.
std::string Repo::serverSecret() {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("SELECT value FROM settings WHERE key='secret'");
  if (q.step()) return q.text(0);
  std::string secret = newSecret();
  db_.prepare("INSERT INTO settings(key, value) VALUES('secret', ?)").bindAll(secret).run();
  return secret;
}

// Gives 0 until setSweptUntil has run. The value is bound as text, hence the cast.
int64_t Repo::sweptUntil() {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("SELECT CAST(value AS INTEGER) FROM settings WHERE key='sweptUntil'");
  return q.step() ? q.integer(0) : 0;
}

void Repo::setSweptUntil(int64_t at) {
  std::lock_guard lock(db_.mutex());
  db_.prepare("INSERT OR REPLACE INTO settings(key, value) VALUES('sweptUntil', ?)").bindAll(std::to_string(at)).run();
}

bool Repo::upgradeDone(const std::string& step) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("SELECT 1 FROM settings WHERE key=?");
  // The prefix keeps step names apart from other keys in the settings table, such as sweptUntil.
  q.bindAll("upgrade:" + step);
  return q.step();
}

void Repo::markUpgradeDone(const std::string& step) {
  std::lock_guard lock(db_.mutex());
  db_.prepare("INSERT OR REPLACE INTO settings(key, value) VALUES(?, '1')").bindAll("upgrade:" + step).run();
}

// Reads by position: a query must select id, email, name, phone, tz, prefs in that order.
static User readUser(Stmt& q) {
  // Earlier versions could store half a character at the end of a cut name,
  // which made every answer about the account fail: mended here.
  User u{q.text(0), q.text(1), withoutInvalidUtf8(q.text(2)), withoutInvalidUtf8(q.text(3)), q.text(4)};
  u.prefs = json::parse(q.text(5), nullptr, false);
  // Preferences that do not parse become an empty object, so the account still loads.
  if (u.prefs.is_discarded()) u.prefs = json::object();
  return u;
}

std::optional<User> Repo::userById(const std::string& id) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("SELECT id, email, name, phone, tz, prefs FROM users WHERE id=?");
  q.bindAll(id);
  if (!q.step()) return std::nullopt;
  return readUser(q);
}

std::optional<User> Repo::userByEmail(const std::string& email) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("SELECT id, email, name, phone, tz, prefs FROM users WHERE email=?");
  q.bindAll(email);
  if (!q.step()) return std::nullopt;
  return readUser(q);
}

User Repo::createUser(const std::string& email, const std::string& name) {
  User u{newId("us", 10), email, name, "", ""};
  saveUser(u);
  return u;
}

// Inserts, or updates the row with the same id. The email is left out of the update, so a changed
// u.email is not stored for an existing account.
void Repo::saveUser(const User& u) {
  std::lock_guard lock(db_.mutex());
  db_.prepare(
         "INSERT INTO users(id, email, name, phone, tz, prefs) VALUES(?,?,?,?,?,?) "
         "ON CONFLICT(id) DO UPDATE SET name=excluded.name, phone=excluded.phone, tz=excluded.tz, "
         "prefs=excluded.prefs")
      .bindAll(u.id, u.email, u.name, u.phone, u.tz, u.prefs.dump())
      .run();
}

void Repo::deleteUser(const std::string& id) {
  Transaction tx(db_);
  // Codes are found by email, so the address has to be read before the users row goes.
  auto email = db_.prepare("SELECT email FROM users WHERE id=?");
  email.bindAll(id);
  if (email.step()) db_.prepare("DELETE FROM codes WHERE email=?").bindAll(email.text(0)).run();
  db_.prepare("DELETE FROM sessions WHERE user_id=?").bindAll(id).run();
  db_.prepare("DELETE FROM users WHERE id=?").bindAll(id).run();
  tx.commit();
}

// Dead codes and old notes go with the next code stored: the tables hold only
// what the request limits still count, which they bound.
void Repo::putCode(const std::string& email, const CodeRow& c, int64_t now, int64_t forgetAskedUpTo) {
  Transaction tx(db_);
  // The same border as in takeCode, which needs expires > now: a code that ends exactly now is
  // dead.
  db_.prepare("DELETE FROM codes WHERE expires<=?").bindAll(now).run();
  // forgetAskedUpTo must not lie later than the time given to codesAskedAfter, or requests that
  // still count are gone.
  db_.prepare("DELETE FROM code_requests WHERE at<=?").bindAll(forgetAskedUpTo).run();
  db_.prepare("INSERT OR REPLACE INTO codes(email, hash, expires, tries) VALUES(?,?,?,?)")
      .bindAll(email, c.hash, c.expires, int64_t(c.tries))
      .run();
  db_.prepare("INSERT INTO code_requests(email, at) VALUES(?,?)").bindAll(email, now).run();
  tx.commit();
}

int64_t Repo::codesAskedAfter(const std::string& email, int64_t after) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("SELECT count(*) FROM code_requests WHERE email=? AND at>?");
  q.bindAll(email, after);
  // count(*) gives one row even when nothing matches, so the result of step() needs no test.
  q.step();
  return q.integer(0);
}

std::optional<CodeRow> Repo::code(const std::string& email) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("SELECT hash, expires, tries FROM codes WHERE email=?");
  q.bindAll(email);
  if (!q.step()) return std::nullopt;
  return CodeRow{q.text(0), q.integer(1), static_cast<int>(q.integer(2))};
}

// Counting and the check are one statement, so guesses sent together cannot
// all read the same count.
std::optional<int> Repo::countCodeTry(const std::string& email, const std::string& hash, int maxTries) {
  std::lock_guard lock(db_.mutex());
  // With maxTries 5, a stored 4 becomes 5 and is returned, while a stored 5 matches no row and
  // gives nullopt. The hash is matched too, so nullopt also covers a code that was replaced or
  // used in the meantime.
  auto q = db_.prepare("UPDATE codes SET tries=tries+1 WHERE email=? AND hash=? AND tries<? RETURNING tries");
  q.bindAll(email, hash, int64_t(maxTries));
  if (!q.step()) return std::nullopt;
  const int tries = static_cast<int>(q.integer(0));
  // Stepping to the end finishes the write here, where a failure throws; the destructor's reset
  // would ignore it.
  q.run();
  return tries;
}

// Checks and removes the code in one statement, so of two calls at once with the same hash at most
// one gets true.
bool Repo::takeCode(const std::string& email, const std::string& hash, int maxTries, int64_t now) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("DELETE FROM codes WHERE email=? AND hash=? AND tries<? AND expires>? RETURNING 1");
  q.bindAll(email, hash, int64_t(maxTries), now);
  const bool taken = q.step();
  if (taken) q.run();
  return taken;
}

void Repo::createSession(const std::string& hash, const std::string& userId, int64_t now) {
  std::lock_guard lock(db_.mutex());
  db_.prepare("INSERT INTO sessions(hash, user_id, created, used) VALUES(?,?,?,?)")
      .bindAll(hash, userId, now, now)
      .run();
}

// Applies no age limit: judging created and used is left to the caller.
std::optional<SessionRow> Repo::session(const std::string& hash) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("SELECT user_id, created, used FROM sessions WHERE hash=?");
  q.bindAll(hash);
  if (!q.step()) return std::nullopt;
  return SessionRow{q.text(0), q.integer(1), q.integer(2)};
}

void Repo::touchSession(const std::string& hash, int64_t now) {
  std::lock_guard lock(db_.mutex());
  db_.prepare("UPDATE sessions SET used=? WHERE hash=?").bindAll(now, hash).run();
}

void Repo::deleteSession(const std::string& hash) {
  std::lock_guard lock(db_.mutex());
  db_.prepare("DELETE FROM sessions WHERE hash=?").bindAll(hash).run();
}

void Repo::deleteSessionsOf(const std::string& userId) {
  std::lock_guard lock(db_.mutex());
  db_.prepare("DELETE FROM sessions WHERE user_id=?").bindAll(userId).run();
}

// A field becomes a pair of seq and by, such as "title": [12, "us1"]; marksFromJson reads them
// back in that order.
static json marksToJson(const FieldMarks& marks) {
  json out = json::object();
  for (const auto& [field, m] : marks) out[field] = json::array({m.seq, m.by});
  return out;
}

// Text that is not a JSON object gives no marks, and an entry that is not a pair is skipped.
static FieldMarks marksFromJson(const std::string& text) {
  FieldMarks out;
  json j = json::parse(text, nullptr, false);
  if (!j.is_object()) return out;
  for (auto& [field, m] : j.items())
    if (m.is_array() && m.size() == 2) out[field] = FieldMark{m[0].get<int64_t>(), m[1].get<std::string>()};
  return out;
}

// Invitation codes are found by their hash; the code itself is kept so that
// leads can list and share it again.
void Repo::createInvite(const InviteRow& i) {
  std::lock_guard lock(db_.mutex());
  db_.prepare(
         "INSERT INTO invites(hash, code, event_id, role, label, uses, max_uses, exp, revoked, made_by) "
         "VALUES(?,?,?,?,?,?,?,?,0,?)")
      .bindAll(sha256Hex(i.code), i.code, i.eventId, i.role, i.label, i.uses, i.maxUses, i.exp, i.by)
      .run();
}

// Reads nine columns by position, so the lists selected in invite and invitesOf must change
// together with this.
static InviteRow readInvite(Stmt& q) {
  return InviteRow{q.text(0),    q.text(1),    q.text(2),         q.text(3), q.integer(4),
                   q.integer(5), q.integer(6), q.integer(7) != 0, q.text(8)};
}

// Finds revoked, expired and used-up invitations as well, so the caller has to check for those
// before accepting one.
std::optional<InviteRow> Repo::invite(const std::string& code) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare(
      "SELECT code, event_id, role, label, uses, max_uses, exp, revoked, made_by FROM invites WHERE hash=?");
  q.bindAll(sha256Hex(code));
  if (!q.step()) return std::nullopt;
  return readInvite(q);
}

std::vector<InviteRow> Repo::invitesOf(const std::string& eventId) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare(
      "SELECT code, event_id, role, label, uses, max_uses, exp, revoked, made_by FROM invites WHERE event_id=? "
      "ORDER BY rowid");
  q.bindAll(eventId);
  std::vector<InviteRow> out;
  while (q.step()) out.push_back(readInvite(q));
  return out;
}

void Repo::revokeInvite(const std::string& code) {
  std::lock_guard lock(db_.mutex());
  db_.prepare("UPDATE invites SET revoked=1 WHERE hash=?").bindAll(sha256Hex(code)).run();
}

std::vector<std::string> Repo::liveEventIds() {
  std::lock_guard lock(db_.mutex());
  std::vector<std::string> ids;
  auto q = db_.prepare("SELECT id FROM events WHERE deleted=0 ORDER BY rowid");
  while (q.step()) ids.push_back(q.text(0));
  return ids;
}

std::optional<EventDoc> Repo::loadEvent(const std::string& id) {
  std::lock_guard lock(db_.mutex());
  // A deleted event still has its row, so the flag is tested here and the caller gets nullopt, as
  // for an unknown id.
  auto ev = db_.prepare("SELECT seq FROM events WHERE id=? AND deleted=0");
  ev.bindAll(id);
  if (!ev.step()) return std::nullopt;
  EventDoc doc = EventDoc::fresh(id, json::object());
  doc.seq = ev.integer(0);
  auto recs = db_.prepare("SELECT kind, id, data, marks FROM records WHERE event_id=? ORDER BY rowid");
  recs.bindAll(id);
  while (recs.step()) {
    std::string kind = recs.text(0), rid = recs.text(1);
    json data = json::parse(recs.text(2));
    // meta is a single record that sits directly in the state, and its stored id is not used
    // there; other kinds are maps by record id.
    if (kind == "meta")
      doc.state["meta"] = std::move(data);
    else
      doc.state[kind][rid] = std::move(data);
    // Keyed as kind/id, the form writeRecord looks up; a record without marks gets no entry.
    auto marks = marksFromJson(recs.text(3));
    if (!marks.empty()) doc.marks[kind + "/" + rid] = std::move(marks);
  }
  // The limit has to cut off the oldest entries, so the query runs newest first and push_front
  // turns it round: 9, 8, 7 becomes 7, 8, 9.
  auto feed = db_.prepare("SELECT data FROM feed WHERE event_id=? ORDER BY seq DESC LIMIT ?");
  feed.bindAll(id, int64_t(kFeedKeep));
  while (feed.step()) doc.feed.push_front(json::parse(feed.text(0)));
  auto results = db_.prepare("SELECT user_id, cid, at, result FROM op_results WHERE event_id=? ORDER BY at, rowid");
  results.bindAll(id);
  std::vector<UserCid> dropped;  // the disk holds no more than memory keeps
  while (results.step())
    doc.results.remember(results.text(0), results.text(1), json::parse(results.text(3)), results.integer(2), dropped);
  // Newest first, and push_back keeps that order in each person's list.
  auto notifs = db_.prepare("SELECT user_id, data FROM notifs WHERE event_id=? ORDER BY ts DESC, rowid DESC");
  notifs.bindAll(id);
  while (notifs.step()) doc.notifs[notifs.text(0)].push_back(json::parse(notifs.text(1)));
  return doc;
}

// deleteEvent leaves the events row behind with its flag set, so these ids stay known after the
// data is gone.
std::vector<std::string> Repo::deletedEventIds() {
  std::lock_guard lock(db_.mutex());
  std::vector<std::string> ids;
  auto q = db_.prepare("SELECT id FROM events WHERE deleted=1");
  while (q.step()) ids.push_back(q.text(0));
  return ids;
}

// Takes no lock and opens no transaction: call it from inside one, as createEvent and commit do.
// Data and marks are read from the doc as it stands, so the change must already be applied to it.
void Repo::writeRecord(const EventDoc& doc, const RecordKey& key) {
  auto it = doc.marks.find(key.kind + "/" + key.id);
  std::string marks = it == doc.marks.end() ? "{}" : marksToJson(it->second).dump();
  // Updating in place keeps the rowid, and with it the order in which loadEvent reads the records;
  // OR REPLACE would give the row a new one.
  db_.prepare(
         "INSERT INTO records(event_id, kind, id, data, marks) VALUES(?,?,?,?,?) "
         "ON CONFLICT(event_id, kind, id) DO UPDATE SET data=excluded.data, marks=excluded.marks")
      .bindAll(doc.id, key.kind, key.id, doc.record(key).dump(), marks)
      .run();
}

// Stores the records with their marks but no feed, results or notices; those are written by
// commit.
void Repo::createEvent(const EventDoc& doc) {
  Transaction tx(db_);
  db_.prepare("INSERT INTO events(id, seq, deleted) VALUES(?,?,0)").bindAll(doc.id, doc.seq).run();
  writeRecord(doc, {"meta", "main"});
  // at() throws when a collection is absent, so the state needs a key for each kind in
  // kCollections, even if it is empty.
  for (const char* kind : kCollections)
    for (auto& [id, rec] : doc.state.at(kind).items()) writeRecord(doc, {kind, id});
  tx.commit();
}

// Writes one change in full or not at all: a throw before tx.commit() rolls everything back. The
// doc in memory is not rolled back with it, so after a throw it is ahead of the database.
void Repo::commit(const EventDoc& doc, const EventCommit& change) {
  Transaction tx(db_);
  db_.prepare("UPDATE events SET seq=? WHERE id=?").bindAll(doc.seq, doc.id).run();
  for (const auto& key : change.records) writeRecord(doc, key);
  for (const auto& entry : change.feed)
    db_.prepare("INSERT OR REPLACE INTO feed(event_id, seq, data) VALUES(?,?,?)")
        .bindAll(doc.id, entry.value("seq", int64_t(0)), entry.dump())
        .run();
  // Zero means nothing to drop. The border itself stays: with 101, entry 100 goes and 101 remains.
  if (change.feedDropBelow > 0)
    db_.prepare("DELETE FROM feed WHERE event_id=? AND seq<?").bindAll(doc.id, change.feedDropBelow).run();
  for (const auto& r : change.results)
    db_.prepare("INSERT OR REPLACE INTO op_results(event_id, user_id, cid, at, result) VALUES(?,?,?,?,?)")
        .bindAll(doc.id, r.userId, r.cid, r.at, r.result.dump())
        .run();
  // Comes after the inserts, so a result both stored and dropped in one change ends up gone.
  for (const auto& [userId, cid] : change.resultsDropped)
    db_.prepare("DELETE FROM op_results WHERE event_id=? AND user_id=? AND cid=?").bindAll(doc.id, userId, cid).run();
  if (change.resultsExpireBefore > 0)
    db_.prepare("DELETE FROM op_results WHERE event_id=? AND at<?").bindAll(doc.id, change.resultsExpireBefore).run();
  // id and ts are copied out of the notice into columns because loadEvent sorts by ts; a missing
  // ts counts as 0.
  for (const auto& [owner, n] : change.notifs)
    db_.prepare("INSERT OR REPLACE INTO notifs(event_id, user_id, id, ts, data) VALUES(?,?,?,?,?)")
        .bindAll(doc.id, owner, n.value("id", std::string()), n.value("ts", int64_t(0)), n.dump())
        .run();
  for (const auto& code : change.invitesUsed)
    db_.prepare("UPDATE invites SET uses=uses+1 WHERE hash=?").bindAll(sha256Hex(code)).run();
  // Closes the maker's invitations to this event for the listed roles; those for other roles stay
  // open.
  for (const auto& [maker, roles] : change.invitesClosed)
    for (const auto& role : roles)
      db_.prepare("UPDATE invites SET revoked=1 WHERE event_id=? AND made_by=? AND role=? AND revoked=0")
          .bindAll(doc.id, maker, role)
          .run();
  tx.commit();
}

void Repo::deleteEvent(const std::string& id) {
  Transaction tx(db_);
  db_.prepare("UPDATE events SET deleted=1 WHERE id=?").bindAll(id).run();
  // A table name cannot be bound as a parameter, so it is joined in from this fixed list.
  for (const char* table : {"records", "feed", "op_results", "notifs", "invites"})
    db_.prepare(std::string("DELETE FROM ") + table + " WHERE event_id=?").bindAll(id).run();
  tx.commit();
}

}  // namespace qv
