#pragma once
// Who belongs to an event: the record a person joins with, and leaving it,
// where the last administrator hands the event on.
#include <cstdint>
#include <string>

#include "core/json.hpp"
#include "doc/event_doc.hpp"
#include "doc/user.hpp"
#include "event/ops.hpp"

namespace qv {

json memberRecord(const User& user, const std::string& role);

// The person joins with this role; a former member returns to their old
// place, one version on.
void joinEvent(EventDoc& doc, OpsOutcome& out, const User& user, const std::string& role, int64_t now);

// The account's name and phone, copied onto the person's member record;
// false when it already holds them (or the person is no member).
bool copyAccount(EventDoc& doc, OpsOutcome& out, const User& user, int64_t now);

// The person leaves the event. When they were its last administrator, a
// coordinator (else a member) takes the role. False when nobody else is
// left: the event goes with them, and nothing is written.
bool leaveEvent(EventDoc& doc, OpsOutcome& out, const std::string& userId, int64_t now);

}  // namespace qv
