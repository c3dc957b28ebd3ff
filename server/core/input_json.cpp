#include "core/input_json.hpp"

namespace qv {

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
  return json::parse(text, nullptr, false);
}

bool isTrue(const json& value, const char* key) {
  if (!value.is_object()) return false;
  auto it = value.find(key);
  return it != value.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace qv
