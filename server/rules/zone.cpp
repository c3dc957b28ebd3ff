/*
 * Converts between epoch milliseconds and wall-clock time by pointing the C library's TZ at the
 * zone for the length of one call. toLocal and fromLocal each open a ZoneScope, which takes the
 * lock, sets TZ and restores it. The lock is not recursive, so endOfLocalDay and addLocalDays call
 * those two in turn and hold no scope themselves.
 */
#include "zone.hpp"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>

#include "rules.hpp"

namespace qv::rules {

namespace {

constexpr const char* ZONE_DIR = "/usr/share/zoneinfo/";

bool safeZoneName(const std::string& tz) {
  if (tz.empty() || tz.size() > 64 || tz.front() == '/' || tz.find("..") != std::string::npos) return false;
  for (char c : tz)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+')) return false;
  return true;
}

// localtime_r and mktime read the process-wide TZ, so every use of them goes
// through this lock and puts the previous value back.
std::mutex& tzLock() {
  static std::mutex m;
  return m;
}

class ZoneScope {
 public:
  explicit ZoneScope(const std::string& tz) : lock_(tzLock()) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    // The colon makes the C library take the rest as a zone file name rather than a POSIX rule;
    // UTC0 is such a rule and needs no file.
    std::string value = knownZone(tz) && tz != "UTC" ? ":" + tz : "UTC0";
    setenv("TZ", value.c_str(), 1);
    tzset();
  }
  // TZ is put back while lock_ is still held, since members are destroyed after this body.
  ~ZoneScope() {
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::lock_guard<std::mutex> lock_;
  std::optional<std::string> previous_;
};

// Rounds down rather than towards zero, so times before 1970 land in the right second: -1 / 1000
// gives -1 here, not 0.
int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

bool knownZone(const std::string& tz) {
  if (tz == "UTC") return true;
  if (!safeZoneName(tz)) return false;
  // A directory can pass the name check but has no header to read.
  std::ifstream in(ZONE_DIR + tz, std::ios::binary);
  char magic[4] = {};
  return in.read(magic, 4) && std::string(magic, 4) == "TZif";
}

LocalTime toLocal(int64_t ms, const std::string& tz) {
  ZoneScope scope(tz);
  std::time_t secs = static_cast<std::time_t>(floorDiv(ms, 1000));
  std::tm tm{};
  localtime_r(&secs, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t fromLocal(const LocalTime& local, const std::string& tz) {
  ZoneScope scope(tz);
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  // Lets mktime work out whether summer time applies on that date.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm)) * 1000;
}

int64_t endOfLocalDay(int64_t ms, const std::string& tz) {
  LocalTime local = toLocal(ms, tz);
  local.hour = 23;
  local.minute = 59;
  local.second = 59;
  return fromLocal(local, tz) + 999;
}

int64_t addLocalDays(int64_t ms, int days, const std::string& tz) {
  LocalTime local = toLocal(ms, tz);
  local.day += days;  // mktime normalises the date
  // Whole seconds go through the calendar and the milliseconds are added back: 999 for ms = -1.
  return fromLocal(local, tz) + (ms - floorDiv(ms, 1000) * 1000);
}

}  // namespace qv::rules
