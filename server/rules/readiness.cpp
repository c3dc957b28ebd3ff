#include "rules.hpp"
namespace qv::rules {
json computeReadiness(const json&, int64_t) { return json::object(); }
}
