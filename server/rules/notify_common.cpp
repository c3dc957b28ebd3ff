/*
 * Shared steps of the notification rules: making a record, finding leads and context, reading
 * preferences and appending without repeats. `wants` and addNotices both look the user up among
 * the live members, so ids left over from people who have gone are dropped at either step.
 */
#include "notify.hpp"

namespace qv::rules {

json noticeRecord(const std::string& type, const std::string& title, const std::string& body, const std::string& ctx,
                  const std::string& link, const std::string& prio, int64_t nowMs) {
  return {{"id", ""},   {"type", type}, {"title", title}, {"body", body},
          {"ctx", ctx}, {"link", link}, {"prio", prio},   {"ts", nowMs}};
}

std::vector<std::string> leadIds(const json& state) {
  std::vector<std::string> ids;
  for (const json* m : liveItems(state, "member"))
    if (isLeadRole(str(*m, "role"))) ids.push_back(str(*m, "userId"));
  return ids;
}

// An activity that is missing or has an empty title falls back to the event's title.
std::string taskContext(const json& state, const json& task) {
  const json* act = liveRecord(state, "activity", str(task, "activityId"));
  auto title = act ? str(*act, "title") : std::string{};
  return title.empty() ? str(metaOf(state), "title") : title;
}

bool wants(const json& state, const std::string& userId, const char* group, const char* field) {
  const json* member = liveRecord(state, "member", userId);
  if (!member) return false;
  json prefs = effectivePrefs(*member);
  const json& g = prefs.contains(group) ? prefs[group] : json();
  // A flag that is not a boolean false stays on, as the defaults are.
  return !(g.is_object() && g.contains(field) && g[field].is_boolean() && !g[field].get<bool>());
}

// The reverse default of `wants`: the email flag must be a boolean true, and only "high" and
// "critical" records qualify.
bool wantsEmailCopy(const json& state, const std::string& userId, const json& record) {
  const json* member = liveRecord(state, "member", userId);
  if (!member) return false;
  const json prefs = effectivePrefs(*member);
  const auto prio = str(record, "prio");
  return flag(field(prefs, "delivery"), "email") && (prio == "high" || prio == "critical");
}

void addNotices(std::vector<Notice>& out, const json& state, const std::vector<std::string>& users,
                const std::string& actorId, const json& record) {
  for (const auto& user : users) {
    if (user.empty() || user == actorId || !liveRecord(state, "member", user)) continue;
    bool already = false;
    // The whole record is compared, so a person named twice for one event gets one notice, while
    // two records with different texts both stay. `out` may already hold notices from earlier
    // rules, and those count as well.
    for (const auto& n : out) already = already || (n.userId == user && n.record == record);
    if (!already) out.push_back({user, record});
  }
}

}  // namespace qv::rules
