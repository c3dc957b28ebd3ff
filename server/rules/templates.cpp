#include "rules.hpp"
namespace qv::rules {
json listTemplates() { return json::array(); }
json findTemplate(const std::string&) { return nullptr; }
json expandTemplate(const json&, int64_t, const std::string&, const IdMaker&) { return json::object(); }
}
