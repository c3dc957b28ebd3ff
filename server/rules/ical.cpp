#include "rules.hpp"
namespace qv::rules {
std::string eventCalendar(const json&, const std::string&, const std::string&, int64_t) { return ""; }
}
