#pragma once
// The client's permission rules, enforced by the service on every change and
// every message it sends.
#include <string>

#include "core/json.hpp"
#include "doc/event_doc.hpp"
#include "rules.hpp"

namespace qv {

// Task rights, room access and involvement are the shared rules (rules::canManageTask,
// rules::canUpdateTask, rules::canAccessRoom, rules::isInvolved) over the event's state.
using rules::isLead;
using rules::isTeam;
inline bool canManageTask(const EventDoc& doc, const json* member, const json* task) {
  return rules::canManageTask(doc.state, member, task);
}
inline bool canUpdateTask(const EventDoc& doc, const json* member, const json& task) {
  return rules::canUpdateTask(doc.state, member, task);
}
// Whether a member with `makerRole` ("" for none) may invite people with
// `role`: leads may, and only administrators may invite administrators.
bool mayInvite(const std::string& makerRole, const std::string& role);

// Who may decide a task awaiting approval.
bool canApprove(const EventDoc& doc, const json* member, const json& task);

std::string textField(const json& rec, const char* key);

}  // namespace qv
