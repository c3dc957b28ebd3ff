/*
 * Stores and reads a person's saved templates and push subscriptions, with the JSON kept as text.
 * Single statements run under the connection's lock; changes of several statements run in a
 * Transaction, which takes the same lock. Where order matters, rowid stands for age.
 */
#include "store/account_store.hpp"

#include "core/secrets.hpp"

namespace qv {

std::string AccountStore::saveTemplate(const std::string& userId, const std::string& name, const json& plan) {
  const std::string id = newId("tp", 12);
  std::lock_guard lock(db_.mutex());
  db_.prepare("INSERT INTO saved_templates(id, user_id, name, plan) VALUES(?,?,?,?)")
      .bindAll(id, userId, name, plan.dump())
      .run();
  return id;
}

std::vector<SavedTemplate> AccountStore::templatesOf(const std::string& userId) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("SELECT id, name FROM saved_templates WHERE user_id=? ORDER BY rowid");
  q.bindAll(userId);
  // The plan stays null in this list; templateOf is the call that reads it.
  std::vector<SavedTemplate> out;
  while (q.step()) out.push_back({q.text(0), q.text(1), json()});
  return out;
}

std::optional<SavedTemplate> AccountStore::templateOf(const std::string& userId, const std::string& id) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("SELECT id, name, plan FROM saved_templates WHERE user_id=? AND id=?");
  q.bindAll(userId, id);
  if (!q.step()) return std::nullopt;
  // A plan that does not parse comes back as a discarded value instead of throwing, so the caller
  // has to check for it.
  return SavedTemplate{q.text(0), q.text(1), json::parse(q.text(2), nullptr, false)};
}

void AccountStore::savePushSubscription(const std::string& userId, const std::string& endpoint, const json& sub,
                                        size_t keep) {
  Transaction tx(db_);
  // Deleting first gives a renewed endpoint a fresh row at the newest end, so the trim below does
  // not count it as old.
  db_.prepare("DELETE FROM push_subs WHERE user_id=? AND endpoint=?").bindAll(userId, endpoint).run();
  db_.prepare("INSERT INTO push_subs(user_id, endpoint, sub) VALUES(?,?,?)")
      .bindAll(userId, endpoint, sub.dump())
      .run();
  // Runs after the insert, so the new row counts: with keep 3 and four rows, the oldest goes.
  db_.prepare(
         "DELETE FROM push_subs WHERE user_id=? AND rowid NOT IN "
         "(SELECT rowid FROM push_subs WHERE user_id=? ORDER BY rowid DESC LIMIT ?)")
      .bindAll(userId, userId, static_cast<int64_t>(keep))
      .run();
  tx.commit();
}

std::vector<json> AccountStore::pushSubscriptionsOf(const std::string& userId) {
  std::lock_guard lock(db_.mutex());
  auto q = db_.prepare("SELECT sub FROM push_subs WHERE user_id=? ORDER BY rowid");
  q.bindAll(userId);
  std::vector<json> out;
  // Text that does not parse or is not an object is passed over and stays in the table.
  while (q.step())
    if (json sub = json::parse(q.text(0), nullptr, false); sub.is_object()) out.push_back(std::move(sub));
  return out;
}

void AccountStore::deletePushSubscription(const std::string& userId, const std::string& endpoint) {
  std::lock_guard lock(db_.mutex());
  db_.prepare("DELETE FROM push_subs WHERE user_id=? AND endpoint=?").bindAll(userId, endpoint).run();
}

// Both tables are cleared of the person together or not at all; the account row and sessions are
// left to Repo::deleteUser.
void AccountStore::forgetUser(const std::string& userId) {
  Transaction tx(db_);
  db_.prepare("DELETE FROM saved_templates WHERE user_id=?").bindAll(userId).run();
  db_.prepare("DELETE FROM push_subs WHERE user_id=?").bindAll(userId).run();
  tx.commit();
}

}  // namespace qv
