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

// The person leaves the event. When they were its last administrator, a
// coordinator (else a member) takes the role. False when nobody else is
// left: the event goes with them, and nothing is written.
bool leaveEvent(EventDoc& doc, OpsOutcome& out, const std::string& userId, int64_t now);

}  // namespace qv
