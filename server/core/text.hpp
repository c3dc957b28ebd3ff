#pragma once
// Small text helpers for request fields.
#include <string>

namespace qv {

// Without leading and trailing spaces, tabs and line breaks.
inline std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace qv
