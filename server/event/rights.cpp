/*
 * Answers who may invite and who may approve, reading member and task records through textField,
 * where a missing or non-string field becomes the empty string.
 */
#include "event/rights.hpp"

namespace qv {

std::string textField(const json& rec, const char* key) {
  auto it = rec.find(key);
  return it != rec.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool mayInvite(const std::string& makerRole, const std::string& role) {
  const bool lead = rules::roleLevel(makerRole) >= 40;
  return lead && (role != "admin" || makerRole == "admin");
}

static bool ownsActivity(const EventDoc& doc, const std::string& userId, const json& task) {
  const json* act = doc.live("activity", textField(task, "activityId"));
  return act && act->is_object() && !userId.empty() && textField(*act, "ownerId") == userId;
}

// Leads may always decide. Otherwise a named approver shuts out the activity's owner; with none
// named, that owner decides, except on a task they own themselves.
bool canApprove(const EventDoc& doc, const json* member, const json& task) {
  if (!member) return false;
  if (isLead(member)) return true;
  const std::string me = textField(*member, "userId");
  const std::string approver = textField(task, "approverId");
  if (!approver.empty()) return approver == me;
  return ownsActivity(doc, me, task) && textField(task, "ownerId") != me;
}

}  // namespace qv
