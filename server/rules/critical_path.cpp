#include "rules.hpp"
namespace qv::rules {
json criticalPath(const json&, int64_t) { return json::object(); }
std::vector<std::string> dependentsOf(const json&, const std::string&) { return {}; }
}
