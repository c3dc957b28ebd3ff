#pragma once
// The service's log on standard error. Each line is written whole, under a
// lock: lines of requests answered on different threads never interleave.
#include <string>

namespace qv {

void logLine(std::string line);

}  // namespace qv
