#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app_context.hpp"
#include "core/bridge.hpp"

namespace qv {

// The own scheme's origin: every served page and every allowed caller.
inline constexpr std::string_view kOwnOrigin = "quorvel://localhost";

using PluginCommand = std::function<nlohmann::json(const nlohmann::json& args, const AppContext& context)>;

struct ShellPlugin {
  std::string name;
  std::string pageScript;  // runs at the start of every page
  std::map<std::string, PluginCommand, std::less<>> commands;
};

// Everything the platform needs to open the window and answer its page.
struct ShellApp {
  AppContext context;
  std::vector<std::string> pageScripts;
  CommandBridge bridge;
};

class ShellBuilder {
 public:
  ShellBuilder& plugin(ShellPlugin plugin);
  std::unique_ptr<ShellApp> build(AppContext context, std::string bridgeKey, std::string bridgeScript) &&;

 private:
  std::vector<ShellPlugin> plugins_;
};

}  // namespace qv
