#include "rules.hpp"
namespace qv::rules {
json feedEntryFor(const json&, const json&, const json&, const json&, const std::string&, int64_t) { return nullptr; }
}
