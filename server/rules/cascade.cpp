#include "rules.hpp"
namespace qv::rules {
json cascadeScheduleDelay(const json&, const std::string&, int) { return {{"moved", json::array()}, {"people", json::array()}}; }
std::vector<json> rippleItems(const json&, const std::string&, int, int64_t) { return {}; }
Handover handoverTasks(const json&, const std::string&, const std::string&) { return {}; }
}
