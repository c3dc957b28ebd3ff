#pragma once
#include <optional>
#include <string_view>

namespace qv {

// The rest of an address (path, query, fragment) when it lies on `origin`
// (scheme and host, no trailing "/"): a longer host that only begins like the
// origin's ("quorvel://localhosts") or another port is another origin.
inline std::optional<std::string_view> pathOnOrigin(std::string_view address, std::string_view origin) {
  if (!address.starts_with(origin)) return std::nullopt;
  const std::string_view rest = address.substr(origin.size());
  if (!rest.empty() && rest.find_first_of("/?#") != 0) return std::nullopt;
  return rest;
}

}  // namespace qv
