#pragma once
// One event in memory: its state (meta plus the fifteen collections, each an
// insertion-ordered map that also keeps tombstones in place), the per-field
// change marks that conflicts are judged by, the feed, remembered operation
// results and everyone's notifications.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/json.hpp"
#include "doc/op_results.hpp"

namespace qv {

inline constexpr const char* kCollections[] = {"task",   "activity", "member",   "schedule",     "vendor",
                                               "budget", "risk",     "decision", "guest",        "contact",
                                               "file",   "message",  "comment",  "announcement", "feedback"};
bool isCollection(const std::string& kind);

inline constexpr size_t kFeedKeep = 500;
inline constexpr size_t kNotifKeep = 300;

struct FieldMark {
  int64_t seq = 0;
  std::string by;  // empty when the service itself changed the field
};
using FieldMarks = std::unordered_map<std::string, FieldMark>;

struct RecordKey {
  std::string kind;
  std::string id;
  bool operator==(const RecordKey&) const = default;
};

struct EventDoc {
  std::string id;
  int64_t seq = 1;
  json state;                                       // {"meta": {...}, "task": {...}, ...}
  std::map<std::string, FieldMarks> marks;          // "kind/id" → field → mark
  std::deque<json> feed;                            // oldest first, at most kFeedKeep
  OpResults results;                                // of applied operations, per person
  std::map<std::string, std::vector<json>> notifs;  // user id → newest first

  static EventDoc fresh(const std::string& id, json meta);

  json& meta() { return state["meta"]; }
  const json& meta() const { return state.at("meta"); }
  // The record (tombstone included), or nullptr.
  const json* find(const std::string& kind, const std::string& id) const;
  json* find(const std::string& kind, const std::string& id);
  // The record when present and not deleted, or nullptr.
  const json* live(const std::string& kind, const std::string& id) const;
  const json* member(const std::string& userId) const { return live("member", userId); }
  FieldMarks& marksOf(const RecordKey& key) { return marks[key.kind + "/" + key.id]; }
  const json& record(const RecordKey& key) const;
  void pushFeed(json entry);
  int unreadFor(const std::string& userId) const;
};

// The level of a member record's role (0 for none or an unknown role).
int memberLevel(const json* member);
inline const std::vector<const char*> kRoleIds = {"admin", "coordinator", "member", "vendor", "guest", "viewer"};
bool isRoleId(const std::string& role);

}  // namespace qv
