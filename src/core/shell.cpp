#include "core/shell.hpp"

#include <memory>

namespace qv {

ShellBuilder& ShellBuilder::plugin(ShellPlugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

std::unique_ptr<ShellApp> ShellBuilder::build(AppContext context, std::string bridgeKey, std::string bridgeScript) && {
  // The handlers read the context that moves into the app; they reach it
  // through a pointer set once the app has its final address.
  auto shared = std::make_shared<const AppContext*>(nullptr);
  std::map<std::string, CommandHandler, std::less<>> handlers;
  handlers.emplace("app|version", [shared](const nlohmann::json&) { return (*shared)->config.package.version; });
  std::vector<std::string> scripts{std::move(bridgeScript)};
  for (auto& plugin : plugins_) {
    scripts.push_back(std::move(plugin.pageScript));
    for (auto& [name, command] : plugin.commands)
      handlers.emplace(
          name, [shared, command = std::move(command)](const nlohmann::json& args) { return command(args, **shared); });
  }
  CommandAllowList allowList = context.allowList;
  auto app = std::make_unique<ShellApp>(ShellApp{
      std::move(context), std::move(scripts),
      CommandBridge(std::move(bridgeKey), std::string(kOwnOrigin), std::move(allowList), std::move(handlers))});
  *shared = &app->context;
  return app;
}

}  // namespace qv
