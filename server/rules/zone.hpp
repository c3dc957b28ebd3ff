// Civil time in a named zone, from the system's zone database. An empty or
// unknown zone name is treated as UTC; nothing here throws.
#pragma once

#include <cstdint>
#include <string>

namespace qv::rules {

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

LocalTime toLocal(int64_t ms, const std::string& tz);
// The instant of a local wall-clock time (an hour skipped by a clock change
// resolves as the system does).
int64_t fromLocal(const LocalTime& local, const std::string& tz);
// 23:59:59.999 of the local day of `ms`.
int64_t endOfLocalDay(int64_t ms, const std::string& tz);
// The same local wall-clock time `days` calendar days later (earlier when negative).
int64_t addLocalDays(int64_t ms, int days, const std::string& tz);

}  // namespace qv::rules
