#pragma once
// Insertion-ordered JSON everywhere: collections go out in creation order.
#include <nlohmann/json.hpp>

namespace qv {
using json = nlohmann::ordered_json;
}
