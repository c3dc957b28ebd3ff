#pragma once
// The client's permission rules, enforced by the service on every change and
// every message it sends.
#include <string>

#include "core/json.hpp"
#include "doc/event_doc.hpp"

namespace qv {

bool isLead(const json* member);
bool isTeam(const json* member);
bool canManageTask(const EventDoc& doc, const json* member, const json* task);
bool canUpdateTask(const EventDoc& doc, const json* member, const json& task);
// Room access and involvement are the shared rules (rules::canAccessRoom, rules::isInvolved).
// Who may decide a task awaiting approval.
bool canApprove(const EventDoc& doc, const json* member, const json& task);

std::string textField(const json& rec, const char* key);

}  // namespace qv
