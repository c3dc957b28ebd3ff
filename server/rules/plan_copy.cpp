#include "rules.hpp"
namespace qv::rules {
json templateFromEvent(const json&, const std::string&) { return json::object(); }
json copyEventPlan(const json&, int64_t, const json&, const IdMaker&) { return json::object(); }
}
