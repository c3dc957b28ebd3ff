#pragma once
// The actions of op "act": applied only here, never on the client. Each
// returns its refusal text, or fills in its result fields and notes the
// records it changed in the outcome.
#include <optional>
#include <string>

#include "core/json.hpp"
#include "doc/event_doc.hpp"
#include "event/ops.hpp"

namespace qv {

std::optional<std::string> runAction(EventDoc& doc, OpsOutcome& out, const json& op, const std::string& actor,
                                     int64_t now, json& result);

}  // namespace qv
