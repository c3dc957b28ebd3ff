// A small event state to build test cases on.
#pragma once

#include "rules.hpp"

namespace qv::rules::test {

inline constexpr int64_t MIN = 60'000;
inline constexpr int64_t HOUR = 3'600'000;
inline constexpr int64_t DAY = 86'400'000;
// 2027-03-10 12:00:00 UTC
inline constexpr int64_t NOW = 1'804'680'000'000;

inline json emptyState(json meta = json::object()) {
  json s = {{"meta", meta}};
  for (const char* kind : {"task", "activity", "member", "schedule", "vendor", "budget", "risk", "decision", "guest",
                           "contact", "file", "message", "comment", "announcement", "feedback"})
    s[kind] = json::object();
  return s;
}

// Adds a record under its id (members under userId) and returns the state.
inline json& add(json& state, const std::string& kind, json rec) {
  std::string id = kind == "member" ? rec["userId"].get<std::string>() : rec["id"].get<std::string>();
  if (kind == "member") rec["id"] = id;
  state[kind][id] = rec;
  return state;
}

inline json member(const std::string& id, const std::string& name, const std::string& role) {
  return {{"userId", id}, {"name", name}, {"role", role}};
}

}  // namespace qv::rules::test
