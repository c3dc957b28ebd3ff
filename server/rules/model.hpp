// Small readers over loosely typed records: every field may be absent, null
// or of another type, and readers treat those like "absent" the way the
// client does.
#pragma once

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rules.hpp"

namespace qv::rules {

inline constexpr double MINUTE_MS = 60'000;
inline constexpr double HOUR_MS = 3'600'000;
inline constexpr double DAY_MS = 86'400'000;
// A planned schedule item is late once its start is this far behind.
inline constexpr double LATE_GRACE_MS = 300'000;

// Rounding "halves upward", as the client does.
inline long long roundHalfUp(double x) {
  return static_cast<long long>(std::floor(x + 0.5));
}

// A field, or null when the record lacks it (never inserts, never asserts).
inline const json& field(const json& rec, const char* key) {
  static const json none;
  if (!rec.is_object()) return none;
  auto it = rec.find(key);
  return it == rec.end() ? none : *it;
}

inline std::optional<double> num(const json& rec, const char* key) {
  if (!rec.is_object()) return std::nullopt;
  auto it = rec.find(key);
  if (it == rec.end() || !it->is_number()) return std::nullopt;
  double v = it->get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

inline std::string str(const json& rec, const char* key) {
  if (!rec.is_object()) return {};
  auto it = rec.find(key);
  return it != rec.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

inline bool flag(const json& rec, const char* key) {
  if (!rec.is_object()) return false;
  auto it = rec.find(key);
  return it != rec.end() && it->is_boolean() && it->get<bool>();
}

inline const json& list(const json& rec, const char* key) {
  static const json empty = json::array();
  if (!rec.is_object()) return empty;
  auto it = rec.find(key);
  return it != rec.end() && it->is_array() ? *it : empty;
}

inline bool listHas(const json& arr, const std::string& value) {
  for (const auto& v : arr)
    if (v.is_string() && v.get_ref<const std::string&>() == value) return true;
  return false;
}

inline const json& metaOf(const json& state) {
  static const json empty = json::object();
  auto it = state.find("meta");
  return it != state.end() && it->is_object() ? *it : empty;
}

inline std::string status(const json& rec) {
  return str(rec, "status");
}
inline bool isLeadRole(const std::string& role) {
  return roleLevel(role) >= 40;
}
inline bool isTeamRole(const std::string& role) {
  return roleLevel(role) >= 20;
}

// Whole-number JSON for instants and counts; other numbers as they are.
inline json numberJson(double v) {
  if (std::floor(v) == v && std::fabs(v) < 9e15) return static_cast<long long>(v);
  return v;
}

// Quoted title as used in generated texts.
inline std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// The top-level tasks that count for progress figures: live, no parent, not cancelled.
std::vector<const json*> countedTasks(const json& state);
double taskWeight(const json& task);

// Progress 0..100 of tasks of one state (subtasks, checklist and
// responsibilities); subtasks are indexed once so figures over many tasks stay
// linear.
class ProgressOf {
 public:
  explicit ProgressOf(const json& state);
  double operator()(const json& task);

 private:
  std::map<std::string, std::vector<const json*>> children_;
  std::map<const json*, double> known_;
  std::set<const json*> active_;
  bool cycleMet_ = false;
};
long long expectedProgress(const json& state, double t);
bool dependenciesMet(const json& state, const json& task);

// Who waits on whom, indexed once: `walk` is dependentsOf without rescanning.
class DependentsIndex {
 public:
  explicit DependentsIndex(const json& state);
  std::vector<std::string> walk(const std::string& taskId) const;

 private:
  std::map<std::string, std::vector<std::string>> waiting_;  // task id -> live tasks naming it, map order
};
std::string formatDuration(double ms);
// A member's name also after they left (tombstones keep it), else "Someone".
std::string personName(const json& state, const std::string& userId);

// A member's notification preferences merged over the defaults, group by group.
json effectivePrefs(const json& member);
// The event's policy merged over the defaults, field by field.
json effectivePolicy(const json& state);
std::string roomNotifyLevel(const json& prefs, const std::string& room, double t);

}  // namespace qv::rules

namespace qv::rules {

// One person's task lists (the parts the service needs).
struct MyDay {
  std::vector<const json*> all, overdue, today, waiting, upcoming, approvals;
  const json* next = nullptr;
};
// `tz` decides the end of today.
MyDay myDayBuckets(const json& state, const std::string& userId, int64_t nowMs, const std::string& tz);

}  // namespace qv::rules
