#pragma once
#include <string>
#include <string_view>

namespace qv {

// The script injected at the start of every page: defines the bridge global
// whose call operation carries this run's key to the shell.
std::string renderBridgeScript(std::string_view bridgeKey, std::string_view osName);

}  // namespace qv
