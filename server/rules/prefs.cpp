/*
 * Lays a member's stored notification preferences and an event's stored policy over built-in
 * defaults, and decides from the result how loudly a room notifies and whether a push may go out
 * now. inQuietHours and shouldPush apply no defaults themselves, so they need preferences that
 * have already been through effectivePrefs, directly or by way of pushPrefs.
 */
#include <regex>

#include "model.hpp"
#include "rules.hpp"
#include "zone.hpp"

namespace qv::rules {

namespace {

const json& defaultPrefs() {
  // Parsed once, on the first call; callers share the same constant object, and overlay copies it
  // before changing anything.
  static const json prefs = json::parse(R"({
    "tasks": {"assigned": true, "completed": true, "changed": true, "overdue": true,
              "checklist": true, "dependency": true},
    "messages": {"dm": "all", "task": "all", "activity": "all", "event": "mentions"},
    "announcements": {"normal": true, "important": true, "urgent": true, "critical": true},
    "delivery": {"inApp": true, "push": true, "email": false},
    "quiet": {"from": "22:30", "to": "07:00"},
    "rooms": {}
  })");
  return prefs;
}

const json& defaultPolicy() {
  static const json policy = json::parse(R"({
    "escalateAfterMins": [60, 240],
    "criticalBypassQuiet": true,
    "completionNotify": ["owner", "activityOwner", "followers"],
    "defaultReminders": [1440, 120]
  })");
  return policy;
}

// Top-level overlay: a stored group or field replaces the default whole.
json overlay(const json& defaults, const json& stored) {
  json out = defaults;
  if (!stored.is_object()) return out;
  // A stored null leaves the default in place, except for `quiet`, where it must survive:
  // inQuietHours reads a non-object as no quiet hours at all.
  for (auto it = stored.begin(); it != stored.end(); ++it)
    if (!it.value().is_null() || it.key() == "quiet") out[it.key()] = it.value();
  return out;
}

}  // namespace

json effectivePrefs(const json& member) {
  return overlay(defaultPrefs(), field(member, "prefs"));
}

json effectivePolicy(const json& state) {
  const json& meta = metaOf(state);
  return overlay(defaultPolicy(), field(meta, "policy"));
}

std::string roomNotifyLevel(const json& prefs, const std::string& room, double t) {
  const json& rooms = field(prefs, "rooms");
  if (rooms.is_object() && rooms.contains(room) && rooms[room].is_object()) {
    const json& entry = rooms[room];
    auto until = num(entry, "muteUntil");
    // A mute without `muteUntil` does not run out, and one that ends exactly at t still holds.
    // Once it has run out, the room follows the level for its kind below.
    bool expiredMute = str(entry, "pref") == "muted" && until && *until < t;
    if (!expiredMute && !str(entry, "pref").empty()) return str(entry, "pref");
  }
  const json& levels = field(prefs, "messages");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  const char* key = room.rfind("dm:", 0) == 0     ? "dm"
                    : room.rfind("task:", 0) == 0 ? "task"
                    : room.rfind("act:", 0) == 0  ? "activity"
                                                  : "event";
  auto level = str(levels, key);
  // Needed because a stored `messages` group replaces the default group whole and may lack this
  // key.
  return level.empty() ? str(defaultPrefs()["messages"], key) : level;
}

namespace {

// Minutes since midnight of an "HH:MM" text, or -1 when it is not one.
int clockMinutes(const json& text) {
  static const std::regex shape(R"(^(\d{1,2}):(\d{2})$)");
  std::smatch m;
  if (!text.is_string()) return -1;
  const std::string& s = text.get_ref<const std::string&>();
  if (!std::regex_match(s, m, shape)) return -1;
  // The pattern allows at most two digits on each side, so stoi cannot fail or overflow. "22:30"
  // gives 1350.
  return std::stoi(m[1]) * 60 + std::stoi(m[2]);
}

}  // namespace

PushPrefs pushPrefs(const json& state, const json& member) {
  return {effectivePrefs(member), effectivePolicy(state).value("criticalBypassQuiet", json(true)) != false};
}

bool inQuietHours(const json& prefs, int64_t ms, const std::string& tz) {
  const json& quiet = field(prefs, "quiet");
  if (!quiet.is_object()) return false;
  const int from = clockMinutes(quiet.value("from", json())), to = clockMinutes(quiet.value("to", json()));
  if (from < 0 || to < 0) return false;
  const LocalTime local = toLocal(ms, tz);
  const int n = local.hour * 60 + local.minute;
  // `from` is inside the window and `to` is not. The default 22:30 to 07:00 is 1350 to 420 and
  // wraps past midnight, so 1380 and 300 are quiet and 420 is not. Equal ends make an empty
  // window.
  return from <= to ? from <= n && n < to : n >= from || n < to;
}

bool shouldPush(const json& prefs, const std::string& prio, bool bypass, int64_t ms, const std::string& tz) {
  const json& delivery = field(prefs, "delivery");
  // Only an explicit false turns push off; a missing value counts as on.
  if ((delivery.is_object() && delivery.value("push", json()) == false) || prio == "low") return false;
  if (!inQuietHours(prefs, ms, tz)) return true;
  return prio == "critical" && bypass;
}

}  // namespace qv::rules
