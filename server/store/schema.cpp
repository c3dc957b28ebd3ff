#include "store/schema.hpp"

namespace qv {

void createSchema(Db& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
  phone TEXT NOT NULL, tz TEXT NOT NULL, prefs TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS codes(email TEXT PRIMARY KEY, hash TEXT NOT NULL, expires INTEGER NOT NULL,
  tries INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, created INTEGER NOT NULL,
  used INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_user ON sessions(user_id);
CREATE TABLE IF NOT EXISTS events(id TEXT PRIMARY KEY, seq INTEGER NOT NULL, deleted INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS records(event_id TEXT NOT NULL, kind TEXT NOT NULL, id TEXT NOT NULL,
  data TEXT NOT NULL, marks TEXT NOT NULL, PRIMARY KEY(event_id, kind, id));
CREATE TABLE IF NOT EXISTS feed(event_id TEXT NOT NULL, seq INTEGER NOT NULL, data TEXT NOT NULL,
  PRIMARY KEY(event_id, seq));
-- Results remembered by cid alone (before they were kept per person) are not carried over.
DROP TABLE IF EXISTS cids;
CREATE TABLE IF NOT EXISTS op_results(event_id TEXT NOT NULL, user_id TEXT NOT NULL, cid TEXT NOT NULL,
  at INTEGER NOT NULL, result TEXT NOT NULL, PRIMARY KEY(event_id, user_id, cid));
CREATE INDEX IF NOT EXISTS op_results_age ON op_results(event_id, at);
CREATE TABLE IF NOT EXISTS invites(hash TEXT PRIMARY KEY, code TEXT NOT NULL, event_id TEXT NOT NULL,
  role TEXT NOT NULL, label TEXT NOT NULL, uses INTEGER NOT NULL, max_uses INTEGER NOT NULL, exp INTEGER NOT NULL,
  revoked INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS invites_event ON invites(event_id);
CREATE TABLE IF NOT EXISTS notifs(event_id TEXT NOT NULL, user_id TEXT NOT NULL, id TEXT NOT NULL,
  ts INTEGER NOT NULL, data TEXT NOT NULL, PRIMARY KEY(event_id, user_id, id));
CREATE TABLE IF NOT EXISTS saved_templates(id TEXT PRIMARY KEY, user_id TEXT NOT NULL, name TEXT NOT NULL,
  plan TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS saved_templates_user ON saved_templates(user_id);
CREATE TABLE IF NOT EXISTS push_subs(user_id TEXT NOT NULL, endpoint TEXT NOT NULL, sub TEXT NOT NULL,
  PRIMARY KEY(user_id, endpoint));
)SQL");
}

}  // namespace qv
