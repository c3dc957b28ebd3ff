#include "store/schema.hpp"

#include "core/secrets.hpp"
#include "doc/op_results.hpp"

namespace qv {

namespace {

// Results were once remembered by cid alone, refusals included, in `cids`.
// An applied operation's result names the record it changed; when exactly one
// member of the event ever wrote that record (its author or a field's mark),
// the result is theirs and moves to op_results, dated now so that it lasts as
// long as a new one. The others cannot be told apart from another person's
// and are left behind: resent, such an operation is judged again.
void carryOverCidResults(Db& db) {
  if (!db.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name='cids'").step()) return;
  Transaction tx(db);
  db.prepare(R"SQL(
WITH writers AS (
  SELECT r.event_id, r.id, CASE WHEN json_valid(r.data) THEN json_extract(r.data, '$.by') END AS user_id
    FROM records r
  UNION
  SELECT r.event_id, r.id, json_extract(mark.value, '$[1]')
    FROM records r, json_each(CASE WHEN json_valid(r.marks) THEN r.marks ELSE '{}' END) mark
    WHERE json_type(mark.value) = 'array'
),
sole AS (
  SELECT w.event_id, w.id, min(w.user_id) AS user_id FROM writers w
    WHERE EXISTS (SELECT 1 FROM records m WHERE m.event_id = w.event_id AND m.kind = 'member' AND m.id = w.user_id)
    GROUP BY w.event_id, w.id HAVING count(DISTINCT w.user_id) = 1
),
applied AS (
  SELECT rowid AS n, event_id, cid, result,
         CASE WHEN json_valid(result) THEN json_extract(result, '$.id') END AS record_id
    FROM cids WHERE CASE WHEN json_valid(result) THEN json_extract(result, '$.ok') END IS 1
),
owned AS (
  SELECT a.n, a.event_id, s.user_id, a.cid, a.result,
         row_number() OVER (PARTITION BY a.event_id, s.user_id ORDER BY a.n DESC) AS newest
    FROM applied a JOIN sole s ON s.event_id = a.event_id AND s.id = a.record_id
)
INSERT OR IGNORE INTO op_results(event_id, user_id, cid, at, result)
  SELECT event_id, user_id, cid, ?, result FROM owned WHERE newest <= ? ORDER BY n
)SQL")
      .bindAll(nowMs(), int64_t(OpResults::kKeepPerUser))
      .run();
  db.exec("DROP TABLE cids");
  tx.commit();
}

// Invitations once did not record who made them. An invitation is good only
// while its maker may still invite its role, which cannot be told for these:
// they are closed, and leads make new ones.
void closeInvitationsOfUnknownMakers(Db& db) {
  if (db.prepare("SELECT 1 FROM pragma_table_info('invites') WHERE name='made_by'").step()) return;
  Transaction tx(db);
  db.exec("ALTER TABLE invites ADD COLUMN made_by TEXT NOT NULL DEFAULT ''");
  db.exec("UPDATE invites SET revoked=1");
  tx.commit();
}

}  // namespace

void createSchema(Db& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
  phone TEXT NOT NULL, tz TEXT NOT NULL, prefs TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS codes(email TEXT PRIMARY KEY, hash TEXT NOT NULL, expires INTEGER NOT NULL,
  tries INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS code_requests(email TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS code_requests_email ON code_requests(email, at);
CREATE INDEX IF NOT EXISTS code_requests_at ON code_requests(at);
CREATE TABLE IF NOT EXISTS sessions(hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, created INTEGER NOT NULL,
  used INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_user ON sessions(user_id);
CREATE TABLE IF NOT EXISTS events(id TEXT PRIMARY KEY, seq INTEGER NOT NULL, deleted INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS records(event_id TEXT NOT NULL, kind TEXT NOT NULL, id TEXT NOT NULL,
  data TEXT NOT NULL, marks TEXT NOT NULL, PRIMARY KEY(event_id, kind, id));
CREATE TABLE IF NOT EXISTS feed(event_id TEXT NOT NULL, seq INTEGER NOT NULL, data TEXT NOT NULL,
  PRIMARY KEY(event_id, seq));
CREATE TABLE IF NOT EXISTS op_results(event_id TEXT NOT NULL, user_id TEXT NOT NULL, cid TEXT NOT NULL,
  at INTEGER NOT NULL, result TEXT NOT NULL, PRIMARY KEY(event_id, user_id, cid));
CREATE INDEX IF NOT EXISTS op_results_age ON op_results(event_id, at);
CREATE TABLE IF NOT EXISTS invites(hash TEXT PRIMARY KEY, code TEXT NOT NULL, event_id TEXT NOT NULL,
  role TEXT NOT NULL, label TEXT NOT NULL, uses INTEGER NOT NULL, max_uses INTEGER NOT NULL, exp INTEGER NOT NULL,
  revoked INTEGER NOT NULL, made_by TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS invites_event ON invites(event_id);
CREATE TABLE IF NOT EXISTS notifs(event_id TEXT NOT NULL, user_id TEXT NOT NULL, id TEXT NOT NULL,
  ts INTEGER NOT NULL, data TEXT NOT NULL, PRIMARY KEY(event_id, user_id, id));
CREATE TABLE IF NOT EXISTS saved_templates(id TEXT PRIMARY KEY, user_id TEXT NOT NULL, name TEXT NOT NULL,
  plan TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS saved_templates_user ON saved_templates(user_id);
CREATE TABLE IF NOT EXISTS push_subs(user_id TEXT NOT NULL, endpoint TEXT NOT NULL, sub TEXT NOT NULL,
  PRIMARY KEY(user_id, endpoint));
)SQL");
  carryOverCidResults(db);
  closeInvitationsOfUnknownMakers(db);
}

}  // namespace qv
