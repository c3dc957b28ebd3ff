#pragma once
#include <string_view>

#include "core/bridge.hpp"

namespace qv {

// A call as the page's message channel sends it: one JSON object with the
// command's name, the bridge key and the arguments. A message of another shape
// (not an object, a name or key that is not text, more than kMaxCallBytes)
// makes a call without a key, which the bridge refuses before anything runs.
BridgeCall callFromMessage(std::string_view message);

}  // namespace qv
