#include "rules.hpp"
namespace qv::rules {
TimedWork timedWork(const json&, int64_t, int64_t) { return {}; }
}
