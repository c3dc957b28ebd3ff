#include "core/input_json.hpp"

#include <optional>
#include <string>

namespace qv {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-16 unit of the \uXXXX escape at `at`; -1 when none starts there.
int escapedUnit(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHighSurrogate(int unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(int unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// `text` with each \u escape of a surrogate half that lacks its other half
// rewritten as \ufffd; no copy when there is none. Every backslash starts an
// escape, inside strings or not: outside one, the text is invalid JSON either
// way. The rewrite keeps the length and touches hex digits only, so the scan
// goes on reading the original.
std::optional<std::string> replaceLoneSurrogates(std::string_view text) {
  std::optional<std::string> rewritten;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') continue;
    const int unit = escapedUnit(text, i);
    if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(text, i + 6))) {
      i += 11;  // a whole pair
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      if (!rewritten) rewritten.emplace(text);
      rewritten->replace(i + 2, 4, "fffd");
      i += 5;
    } else {
      ++i;  // the escaped character, so an escaped backslash starts nothing
    }
  }
  return rewritten;
}

}  // namespace

bool nestedTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxInputDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

json parseInput(std::string_view text, bool* tooDeep) {
  const bool deep = nestedTooDeep(text);
  if (tooDeep) *tooDeep = deep;
  if (deep) return json(json::value_t::discarded);
  if (const auto rewritten = replaceLoneSurrogates(text)) return json::parse(*rewritten, nullptr, false);
  return json::parse(text, nullptr, false);
}

bool isTrue(const json& value, const char* key) {
  if (!value.is_object()) return false;
  auto it = value.find(key);
  return it != value.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace qv
