/*
 * Gathers the startup context from the generated configuration: the window icon, the command
 * allow-list, the URL scope and a pointer to the asset table, which must outlive the context.
 */
#include "core/app_context.hpp"

#include "platform/platform.hpp"

namespace qv {

std::optional<RgbaImage> loadDefaultWindowIcon(std::span<const IconPng> icons) {
  if (icons.empty()) return std::nullopt;
  int wanted = platform::systemIconSize();
  if (wanted <= 0) wanted = 32;
  try {
    return platform::decodePng(icons[nearestIcon(icons, wanted)].png);
  } catch (const std::exception&) {
    return std::nullopt;  // the window simply has no icon of its own
  }
}

AppContext buildAppContext(const AssetTable& assets) {
  ManifestConfig config = generatedManifest();
  // The icon, allow-list and scope are built before config is moved from.
  std::optional<RgbaImage> icon = loadDefaultWindowIcon(config.icons);
  CommandAllowList allowList = CommandAllowList::resolve(config.capability);
  UrlScope scope(config.openUrlScope);
  return AppContext{std::move(config), &assets, std::move(icon), std::move(allowList), std::move(scope)};
}

}  // namespace qv
