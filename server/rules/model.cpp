/*
 * Shared reading of the event state: finding records, deciding what a member may do and wording
 * names, rooms and durations. The state is a json object of collections keyed by record id, where
 * a deleted record stays in place with its `del` flag set. liveItems and liveRecord pass over such
 * records, storedRecord does not, and the choice between them decides whether a deletion ends a
 * right or hides a name. Nothing here changes the state.
 */
#include "model.hpp"

#include <map>

namespace qv::rules {

namespace {

// Each role maps to its level and its label. Unknown roles get level 0, below every role listed,
// and keep their own text as label.
const std::map<std::string, std::pair<int, const char*>>& roles() {
  static const std::map<std::string, std::pair<int, const char*>> table = {
      {"admin", {50, "Administrator"}}, {"coordinator", {40, "Coordinator"}},
      {"member", {20, "Team Member"}},  {"vendor", {15, "Vendor"}},
      {"guest", {10, "Guest"}},         {"viewer", {5, "Viewer"}},
  };
  return table;
}

bool isDeleted(const json& rec) {
  return flag(rec, "del");
}

std::vector<std::string> splitColon(const std::string& s) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(':', from);
    parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

}  // namespace

// The pointers lead into `state` and hold only while it lives and is not changed. A missing
// collection gives an empty list.
std::vector<const json*> liveItems(const json& state, const std::string& kind) {
  std::vector<const json*> out;
  auto it = state.find(kind);
  if (it == state.end() || !it->is_object()) return out;
  for (const auto& rec : *it)
    if (rec.is_object() && !isDeleted(rec)) out.push_back(&rec);
  return out;
}

const json* liveRecord(const json& state, const std::string& kind, const std::string& id) {
  if (id.empty()) return nullptr;
  auto coll = state.find(kind);
  if (coll == state.end() || !coll->is_object()) return nullptr;
  auto it = coll->find(id);
  if (it == coll->end() || !it->is_object() || isDeleted(*it)) return nullptr;
  return &*it;
}

int roleLevel(const std::string& role) {
  auto it = roles().find(role);
  return it == roles().end() ? 0 : it->second.first;
}

std::string roleLabel(const std::string& role) {
  auto it = roles().find(role);
  return it == roles().end() ? role : it->second.second;
}

// Any other status, even an unknown or empty one, counts as open.
bool isOpenTask(const json& task) {
  auto s = status(task);
  return s != "completed" && s != "cancelled";
}

// Broader than canUpdateTask in one way: the approver and followers count too. An empty userId is
// refused first, as it would match an empty ownerId.
bool isInvolved(const json& task, const std::string& userId) {
  if (userId.empty()) return false;
  if (str(task, "ownerId") == userId || str(task, "approverId") == userId) return true;
  if (listHas(list(task, "memberIds"), userId) || listHas(list(task, "followers"), userId)) return true;
  for (const auto& item : list(task, "checklist"))
    if (str(item, "assignee") == userId) return true;
  for (const auto& part : list(task, "assignments"))
    if (str(part, "userId") == userId) return true;
  return false;
}

namespace {

// A record by id as stored, tombstone included, or nullptr.
const json* storedRecord(const json& state, const std::string& kind, const std::string& id) {
  auto coll = state.find(kind);
  if (id.empty() || coll == state.end() || !coll->is_object()) return nullptr;
  auto it = coll->find(id);
  return it != coll->end() && it->is_object() ? &*it : nullptr;
}

// Reads the stored activity, so its owner keeps this standing over the tasks after the activity is
// deleted.
std::string activityOwnerOf(const json& state, const std::string& activityId) {
  const json* act = storedRecord(state, "activity", activityId);
  return act ? str(*act, "ownerId") : std::string();
}

bool ownsTaskOrItsActivity(const json& state, const std::string& userId, const json& task) {
  // Without an activity the owner found is empty, so an empty userId would match; hence the first
  // test.
  return !userId.empty() &&
         (str(task, "ownerId") == userId || activityOwnerOf(state, str(task, "activityId")) == userId);
}

}  // namespace

bool isLead(const json* member) {
  return member && isLeadRole(str(*member, "role"));
}

bool isTeam(const json* member) {
  return member && isTeamRole(str(*member, "role"));
}

// Without a task the answer depends on the role alone. With one, the owner of the task or its
// activity qualifies, and so does the owner of the parent task or its activity, one level up and
// no further.
bool canManageTask(const json& state, const json* member, const json* task) {
  if (!member) return false;
  if (isLead(member)) return true;
  if (!task) return isTeam(member);
  const std::string me = str(*member, "userId");
  if (ownsTaskOrItsActivity(state, me, *task)) return true;
  const json* parent = storedRecord(state, "task", str(*task, "parentId"));
  return parent && ownsTaskOrItsActivity(state, me, *parent);
}

// Adds those who do part of the work to those who manage it: team members, checklist assignees and
// people with an assignment. Following or approving a task is not enough.
bool canUpdateTask(const json& state, const json* member, const json& task) {
  if (canManageTask(state, member, &task)) return true;
  if (!member) return false;
  const std::string me = str(*member, "userId");
  if (me.empty()) return false;
  if (listHas(list(task, "memberIds"), me)) return true;
  for (const auto& item : list(task, "checklist"))
    if (str(item, "assignee") == me) return true;
  for (const auto& part : list(task, "assignments"))
    if (str(part, "userId") == me) return true;
  return false;
}

// The order of the tests matters. Direct messages come first, so even a lead gets no access to a
// dm room that does not name them; guests and viewers are settled before the general rules.
bool canAccessRoom(const json& state, const json* member, const std::string& room) {
  if (!member) return false;
  const std::string me = str(*member, "userId");
  const std::string role = str(*member, "role");
  if (startsWith(room, "dm:")) {
    auto parts = splitColon(room);
    for (size_t i = 1; i < parts.size(); ++i)
      if (parts[i] == me) return true;
    return false;
  }
  if (role == "guest") return room == "guests";
  if (role == "viewer") return room == "event";
  if (room == "event" || room == "guests") return isTeamRole(role) || role == "vendor";
  if (isLeadRole(role)) return true;
  if (startsWith(room, "act:")) {
    const std::string actId = room.substr(4);
    const json* act = storedRecord(state, "activity", actId);
    if (!act) return false;
    if (str(*act, "ownerId") == me || listHas(list(*act, "memberIds"), me)) return true;
    for (const json* task : liveItems(state, "task"))
      if (str(*task, "activityId") == actId && isInvolved(*task, me)) return true;
    return false;
  }
  if (startsWith(room, "task:")) {
    const json* task = storedRecord(state, "task", room.substr(5));
    return task && (isInvolved(*task, me) || (!me.empty() && activityOwnerOf(state, str(*task, "activityId")) == me));
  }
  return false;
}

std::string memberName(const json& state, const std::string& userId) {
  const json* m = liveRecord(state, "member", userId);
  auto name = m ? str(*m, "name") : std::string{};
  return name.empty() ? "Someone" : name;
}

// Unlike memberName, this also reads deleted members, so someone who has left is still named.
std::string personName(const json& state, const std::string& userId) {
  auto coll = state.find("member");
  if (!userId.empty() && coll != state.end() && coll->is_object() && coll->contains(userId)) {
    auto name = str((*coll)[userId], "name");
    if (!name.empty()) return name;
  }
  return "Someone";
}

std::string roomTitle(const json& state, const std::string& room, const std::string& me) {
  if (room == "event") return "Event Chat";
  if (room == "guests") return "Guest Chat";
  if (startsWith(room, "act:")) {
    const json* act = liveRecord(state, "activity", room.substr(4));
    return (act ? str(*act, "title") : std::string("Activity")) + " Chat";
  }
  if (startsWith(room, "task:")) {
    const json* task = liveRecord(state, "task", room.substr(5));
    return (task ? str(*task, "title") : std::string("Task")) + " Chat";
  }
  auto parts = splitColon(room);
  // A direct room is named after the first participant who is not `me`: for a, the room dm:a:b
  // carries b's name.
  for (size_t i = 1; i < parts.size(); ++i)
    if (parts[i] != me) return memberName(state, parts[i]);
  return "Someone";
}

// The sign is dropped, so early and late read alike. 90 minutes gives 1 h 30 min, and from 48 h on
// only days are shown: 60 h is 2.5 and becomes 3 days.
std::string formatDuration(double ms) {
  long long m = roundHalfUp(std::fabs(ms) / MINUTE_MS);
  if (m < 60) return std::to_string(m) + " min";
  long long h = m / 60, r = m % 60;
  if (h < 48) return r == 0 ? std::to_string(h) + " h" : std::to_string(h) + " h " + std::to_string(r) + " min";
  return std::to_string(roundHalfUp(static_cast<double>(h) / 24)) + " days";
}

}  // namespace qv::rules
