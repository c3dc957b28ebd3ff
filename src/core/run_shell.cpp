/*
 * Starts the app: makes a random key, renders it into the page script, builds the context and runs
 * the event loop until the process exits. The same key goes into the script and into the bridge,
 * so the page's calls carry the key the bridge was given.
 */
#include "core/run_shell.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "core/bridge_script.hpp"
#include "core/open_url_facility.hpp"
#include "core/z85.hpp"
#include "platform/platform.hpp"

namespace qv {

namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

AppContext buildContextOnThread(const AssetTable& assets) {
  std::optional<AppContext> context;
  try {
    platform::runOnThread("app-context", kContextStackBytes, [&] {
      try {
        context = buildAppContext(assets);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "application context: %s\n", error.what());
        std::fprintf(stderr, "the generated application context failed during its creation\n");
        std::exit(kStartupFailureExit);
      }
    });
  } catch (const std::system_error& error) {
    throw StartupError(std::string("unable to create thread with 8MiB stack: ") + error.what());
  }
  // Reading the context here relies on runOnThread coming back only after the lambda has finished.
  return std::move(*context);
}

}  // namespace

void runShell() {
  // The size must be a multiple of four for z85Encode; 16 bytes become a key of 20 characters.
  std::array<std::uint8_t, 16> random{};
  platform::fillRandom(random);
  std::string bridgeKey = z85Encode(random);
  // The script is rendered before the key is moved into build.
  std::string bridgeScript = renderBridgeScript(bridgeKey, platform::osName());

  ShellBuilder builder;
  builder.plugin(openUrlFacility(platform::openWithSystemHandler));

  AppContext context = buildContextOnThread(embeddedAssetTable());
  try {
    auto app = std::move(builder).build(std::move(context), std::move(bridgeKey), std::move(bridgeScript));
    // std::exit does not unwind the stack, so the app is not destroyed here.
    std::exit(platform::runApplication(*app));
  } catch (const platform::ShellBuildError& error) {
    throw StartupError(std::string("error while running Quorvel: ") + error.what());
  }
}

}  // namespace qv
