#pragma once
// Numbers from outside, checked before any arithmetic: a value out of range
// is refused rather than cast (a double beyond int64 cast to an integer, or
// an integer that overflows, is undefined behaviour).
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/json.hpp"

namespace qv {

// Instants the service accepts: years 1 to 9999 (four-digit calendar dates).
inline constexpr int64_t kMinInstant = -62'135'596'800'000;
inline constexpr int64_t kMaxInstant = 253'402'300'799'999;

// A finite JSON number within [min, max].
inline bool numberIn(const json& v, double min, double max) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && d >= min && d <= max;
}

// A whole JSON number within [min, max] (2.0 counts, 2.5 does not).
inline std::optional<int64_t> wholeIn(const json& v, int64_t min, int64_t max) {
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (min >= 0 && u >= static_cast<uint64_t>(min) && u <= static_cast<uint64_t>(max)) return static_cast<int64_t>(u);
    if (min < 0 && u <= static_cast<uint64_t>(max)) return static_cast<int64_t>(u);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    return i >= min && i <= max ? std::optional<int64_t>(i) : std::nullopt;
  }
  if (!numberIn(v, static_cast<double>(min), static_cast<double>(max))) return std::nullopt;
  const double d = v.get<double>();
  return d == std::floor(d) ? std::optional<int64_t>(static_cast<int64_t>(d)) : std::nullopt;
}

}  // namespace qv
