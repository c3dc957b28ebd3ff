#pragma once
// Small text helpers for request fields. Texts are UTF-8; limits count
// characters (code points), and a cut never splits one.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Without leading and trailing spaces, tabs and line breaks.
inline std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view s);
// Characters in valid UTF-8 text.
size_t charCount(std::string_view s);
// The first `max` characters of valid UTF-8 text.
std::string firstChars(const std::string& s, size_t max);
// The text with every byte that is not part of a well-formed character left out.
std::string withoutInvalidUtf8(std::string_view s);

}  // namespace qv
