#include "rules.hpp"
namespace qv::rules {
bool knownZone(const std::string& tz) { return tz == "UTC"; }
}
