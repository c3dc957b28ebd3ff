#include "event/rights.hpp"

#include <algorithm>

#include "rules.hpp"

namespace qv {

std::string textField(const json& rec, const char* key) {
  auto it = rec.find(key);
  return it != rec.end() && it->is_string() ? it->get<std::string>() : std::string();
}

static bool listHas(const json& rec, const char* key, const std::string& value) {
  auto it = rec.find(key);
  if (it == rec.end() || !it->is_array()) return false;
  return std::any_of(it->begin(), it->end(), [&](const json& v) { return v.is_string() && v == value; });
}

static bool anyItemField(const json& rec, const char* list, const char* field, const std::string& value) {
  auto it = rec.find(list);
  if (it == rec.end() || !it->is_array()) return false;
  return std::any_of(it->begin(), it->end(),
                     [&](const json& item) { return item.is_object() && textField(item, field) == value; });
}

bool isLead(const json* member) {
  return memberLevel(member) >= 40;
}
bool isTeam(const json* member) {
  return memberLevel(member) >= 20;
}

static std::string userOf(const json* member) {
  return member ? textField(*member, "userId") : std::string();
}

static bool ownsActivity(const EventDoc& doc, const std::string& userId, const json& task) {
  const json* act = doc.live("activity", textField(task, "activityId"));
  return act && act->is_object() && !userId.empty() && textField(*act, "ownerId") == userId;
}

bool canManageTask(const EventDoc& doc, const json* member, const json* task) {
  if (!member) return false;
  if (isLead(member)) return true;
  if (!task) return isTeam(member);
  const std::string me = userOf(member);
  if (me.empty()) return false;
  if (textField(*task, "ownerId") == me || ownsActivity(doc, me, *task)) return true;
  const json* parent = doc.live("task", textField(*task, "parentId"));
  if (parent && parent->is_object()) return textField(*parent, "ownerId") == me || ownsActivity(doc, me, *parent);
  return false;
}

bool canUpdateTask(const EventDoc& doc, const json* member, const json& task) {
  if (canManageTask(doc, member, &task)) return true;
  if (!member) return false;
  const std::string me = userOf(member);
  return !me.empty() && (listHas(task, "memberIds", me) || anyItemField(task, "checklist", "assignee", me) ||
                         anyItemField(task, "assignments", "userId", me));
}

bool canApprove(const EventDoc& doc, const json* member, const json& task) {
  if (!member) return false;
  if (isLead(member)) return true;
  const std::string me = userOf(member);
  const std::string approver = textField(task, "approverId");
  if (!approver.empty()) return approver == me;
  return ownsActivity(doc, me, task) && textField(task, "ownerId") != me;
}

}  // namespace qv
