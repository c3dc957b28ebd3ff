#pragma once
// What clients may write into a record: service-owned fields are dropped
// silently, typed fields and enumerations are checked.
#include <optional>
#include <string>

#include "core/json.hpp"

namespace qv {

// Removes the fields only the service sets from a put or patch body.
void dropServiceFields(const std::string& kind, json& data);
// Removes the fields set only when a record is made from a change of a live one.
void dropFieldsSetAtCreation(const std::string& kind, json& data);
// "Invalid value for {field}." (or another refusal text) for the first bad field.
std::optional<std::string> validateFields(const std::string& kind, const json& data);

inline constexpr size_t kMaxText = 10000;
inline constexpr size_t kMaxRecordBytes = 64 * 1024;

}  // namespace qv
