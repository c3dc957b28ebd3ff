#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/asset_table.hpp"
#include "core/icon.hpp"
#include "core/permissions.hpp"

namespace qv {

struct Identity {
  std::string productName;
  std::string version;
  std::string identifier;
};

struct WindowConfig {
  std::string label;
  std::string page;
  std::string title;
  int width;
  int height;
  int minWidth;
  int minHeight;
  bool resizable;
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string packageName;
};

// What the application's configuration file says, as generated at build time.
struct ManifestConfig {
  Identity identity;
  std::vector<WindowConfig> windows;
  PackageInfo package;
  Capability capability;
  std::vector<std::string> openUrlScope;
  std::vector<IconPng> icons;
};

ManifestConfig generatedManifest();

struct AppContext {
  ManifestConfig config;
  const AssetTable* assets;
  std::optional<RgbaImage> windowIcon;
  CommandAllowList allowList;
  UrlScope openUrlScope;
};

AppContext buildAppContext(const AssetTable& assets);

// The icon nearest the system's icon size, decoded; none when that fails.
std::optional<RgbaImage> loadDefaultWindowIcon(std::span<const IconPng> icons);

}  // namespace qv
