/*
 * Builds the card that sums up one event for one user: its basic fields, the user's role, the
 * phase, task counts and the user's own figures. overviewFigures gathers these from eventPhase,
 * taskCounts and myDayBuckets, and adds readiness for team roles. All of them use the same
 * instant, so the figures agree with each other.
 */
#include "model.hpp"
#include "zone.hpp"

namespace qv::rules {

namespace {

constexpr double PHASE_BEFORE_MS = 21'600'000;  // the day phase begins 6 h before the start
constexpr double PHASE_AFTER_MS = 10'800'000;   // and ends 3 h after the end

json taskCounts(const json& state, double t) {
  long long overdue = 0, blocked = 0;
  for (const json* task : liveItems(state, "task")) {
    // Only top-level tasks count here, whereas the user's own figures from myDayBuckets include
    // subtasks.
    if (!str(*task, "parentId").empty()) continue;
    if (status(*task) == "blocked") ++blocked;
    auto due = num(*task, "due");
    if (isOpenTask(*task) && due && *due < t) ++overdue;
  }
  return {{"overdue", overdue}, {"blocked", blocked}};
}

// The account's zone, else the event's, else UTC.
std::string todayZone(const json& meta, const std::string& accountTz) {
  if (knownZone(accountTz)) return accountTz;
  auto eventTz = str(meta, "tz");
  return knownZone(eventTz) ? eventTz : "UTC";
}

}  // namespace

// An override is returned as it stands. Otherwise, with a start at 10:00 and an end at 18:00, it
// is "plan" before 04:00, "day" from 04:00 up to and including 21:00, then "wrap". Without an end,
// "day" is never reached.
std::string eventPhase(const json& state, int64_t nowMs) {
  const json& meta = metaOf(state);
  auto fixed = str(meta, "phaseOverride");
  if (!fixed.empty()) return fixed;
  const double t = static_cast<double>(nowMs);
  auto start = num(meta, "start"), end = num(meta, "end");
  // An absent start or end compares false, as NaN does in the client.
  if (start && t < *start - PHASE_BEFORE_MS) return "plan";
  if (end && t <= *end + PHASE_AFTER_MS) return "day";
  return "wrap";
}

json overviewFigures(const json& state, const std::string& userId, int64_t nowMs, const std::string& accountTz) {
  const json& meta = metaOf(state);
  json card = json::object();
  // operator[] on a const object requires the key to exist, so each read is preceded by contains.
  if (meta.contains("id")) card["id"] = meta["id"];
  for (const char* key : {"title", "type", "start", "end", "tz", "color"})
    if (meta.contains(key) && !meta[key].is_null()) card[key] = meta[key];

  const json* member = liveRecord(state, "member", userId);
  // Someone who is not a live member gets an empty role, and the card is still built.
  const std::string role = member ? str(*member, "role") : std::string{};
  card["role"] = role;
  card["phase"] = eventPhase(state, nowMs);
  if (isTeamRole(role)) {
    json report = computeReadiness(state, nowMs);
    card["readiness"] = {{"state", report["state"]}, {"score", report["score"]}, {"label", report["label"]}};
  }
  card["counts"] = taskCounts(state, static_cast<double>(nowMs));

  MyDay day = myDayBuckets(state, userId, nowMs, todayZone(meta, accountTz));
  json mine = {{"overdue", day.overdue.size()}, {"today", day.today.size()}, {"approvals", day.approvals.size()}};
  if (day.next) {
    json next = {{"title", str(*day.next, "title")}};
    // An undated next task keeps its title but has no "due" field.
    if (auto due = num(*day.next, "due")) next["due"] = numberJson(*due);
    mine["next"] = next;
  }
  card["mine"] = mine;
  return card;
}

}  // namespace qv::rules
