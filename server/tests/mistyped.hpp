#pragma once
// Variants of a message a peer may send with any field of the wrong type.
#include <string>
#include <utility>
#include <vector>

#include "core/json.hpp"

namespace qv::test {

// One value of each JSON type.
inline std::vector<json> eachType() {
  return {nullptr, true, 1.5, "x", json::array({1, "x"}), json{{"x", 1}}};
}

// `message` with one field in turn (at any depth, array items included)
// replaced by a value of each type, each named by its path and value.
inline std::vector<std::pair<std::string, json>> eachFieldMistyped(const json& message) {
  std::vector<json::json_pointer> paths;
  auto walk = [&](auto& self, const json& node, const json::json_pointer& at) -> void {
    if (node.is_object())
      for (auto& [key, value] : node.items()) {
        paths.push_back(at / key);
        self(self, value, at / key);
      }
    else if (node.is_array())
      for (size_t i = 0; i < node.size(); ++i) {
        paths.push_back(at / i);
        self(self, node[i], at / i);
      }
  };
  walk(walk, message, json::json_pointer());
  std::vector<std::pair<std::string, json>> out;
  for (const auto& path : paths)
    for (const json& value : eachType()) {
      json variant = message;
      variant[path] = value;
      out.emplace_back(path.to_string() + " = " + value.dump(), std::move(variant));
    }
  return out;
}

}  // namespace qv::test
