#include "rules.hpp"
namespace qv::rules {
json overviewFigures(const json&, const std::string&, int64_t, const std::string&) { return json::object(); }
std::string eventPhase(const json&, int64_t) { return "plan"; }
}
