#include "model.hpp"

namespace qv::rules {

namespace {

const json& defaultPrefs() {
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
    bool expiredMute = str(entry, "pref") == "muted" && until && *until < t;
    if (!expiredMute && !str(entry, "pref").empty()) return str(entry, "pref");
  }
  const json& levels = field(prefs, "messages");
  const char* key = room.rfind("dm:", 0) == 0     ? "dm"
                    : room.rfind("task:", 0) == 0 ? "task"
                    : room.rfind("act:", 0) == 0  ? "activity"
                                                  : "event";
  auto level = str(levels, key);
  return level.empty() ? str(defaultPrefs()["messages"], key) : level;
}

}  // namespace qv::rules
