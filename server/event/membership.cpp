/*
 * Builds member records and changes who belongs to an event. Joining, refreshing account details
 * and leaving all hand a complete record to writeRecord, which replaces the stored one, raises its
 * version and queues it for the commit, so each path starts from a full record or a copy of one.
 * Leaving first settles who is administrator, then marks the record deleted.
 */
#include "event/membership.hpp"

#include <algorithm>
#include <vector>

#include "core/secrets.hpp"
#include "event/rights.hpp"

namespace qv {

// Each call makes a new icsKey, so someone who joins again does not get the old key back.
json memberRecord(const User& user, const std::string& role) {
  return {{"id", user.id}, {"userId", user.id},   {"name", user.name},   {"role", role},
          {"title", ""},   {"email", user.email}, {"phone", user.phone}, {"icsKey", newSecret()}};
}

void joinEvent(EventDoc& doc, OpsOutcome& out, const User& user, const std::string& role, int64_t now) {
  json rec = memberRecord(user, role);
  rec["by"] = user.id;
  rec["ts"] = now;
  writeRecord(doc, out, "member", std::move(rec), {}, json{{"op", "put"}, {"kind", "member"}, {"id", user.id}}, user.id,
              now);
}

bool copyAccount(EventDoc& doc, OpsOutcome& out, const User& user, int64_t now) {
  const json* m = doc.member(user.id);
  if (!m || (textField(*m, "name") == user.name && textField(*m, "phone") == user.phone)) return false;
  json rec = *m;
  rec["name"] = user.name;
  rec["phone"] = user.phone;
  // Not in the feed: nobody did anything in the event.
  writeRecord(doc, out, "member", std::move(rec), {"name", "phone"}, json(), user.id, now);
  return true;
}

bool leaveEvent(EventDoc& doc, OpsOutcome& out, const std::string& userId, int64_t now) {
  const json* me = doc.member(userId);
  if (!me) return true;
  const std::string role = textField(*me, "role");
  std::vector<std::string> others;
  for (auto& [id, rec] : doc.state["member"].items())
    if (id != userId && !rec.value("del", false)) others.push_back(id);
  // Checked before the first write, so a false return leaves doc and out as they were.
  if (others.empty()) return false;
  auto roleOf = [&](const std::string& id) { return textField(*doc.member(id), "role"); };
  auto setField = [&](const std::string& id, const char* field, const json& value) {
    json rec = *doc.member(id);
    rec[field] = value;
    json op = {{"op", field == std::string("del") ? "del" : "patch"}, {"kind", "member"}, {"id", id}};
    if (op["op"] == "patch") op["data"] = {{field, value}};
    writeRecord(doc, out, "member", std::move(rec), {field}, op, userId, now);
  };
  const bool lastAdmin = role == "admin" && std::none_of(others.begin(), others.end(),
                                                         [&](const std::string& id) { return roleOf(id) == "admin"; });
  if (lastAdmin) {
    std::string successor;
    // The outer loop runs through the roles, so a coordinator late in the list still beats an
    // earlier member: with a=member and b=coordinator, b is chosen.
    for (const char* next : {"coordinator", "member"})
      for (const auto& id : others)
        if (successor.empty() && roleOf(id) == next) successor = id;
    if (!successor.empty()) {
      setField(successor, "role", "admin");
      out.roleChanged.push_back(successor);
    }
  }
  // Runs after the promotion, so an event that is handed over is at no step without an
  // administrator.
  setField(userId, "del", true);
  out.removedUsers.push_back(userId);
  return true;
}

}  // namespace qv
