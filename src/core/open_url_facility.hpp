#pragma once
#include <functional>
#include <string>

#include "core/shell.hpp"

namespace qv {

inline constexpr std::string_view kOpenUrlCommand = "url|open";

// Opens http, https, mailto and tel addresses (the context's scope) with the
// system's handler, and adds a click script that routes such links to it.
ShellPlugin openUrlFacility(std::function<void(const std::string& url)> openWithSystem);

}  // namespace qv
