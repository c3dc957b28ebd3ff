// Build step: turns the application's configuration file, the product version
// and the icon files into the C++ that builds the manifest at start-up.
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "codegen.hpp"

namespace {

std::string literal(const std::string& text) {
  return nlohmann::json(text).dump();
}

std::string stringList(const nlohmann::json& list) {
  std::string out = "{";
  for (const auto& item : list) out += literal(item.get<std::string>()) + ", ";
  return out + "}";
}

int iconSize(const std::string& png) {
  // Width from the PNG header's IHDR chunk; the icons are square.
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) throw std::runtime_error("icon is not a PNG");
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(png[i]); };
  return (byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: generate_manifest CONFIG.json VERSION OUTPUT.cpp\n";
    return 2;
  }
  try {
    const std::filesystem::path configPath = argv[1];
    const auto config = nlohmann::json::parse(qv::codegen::readFile(configPath));
    const std::string version = argv[2];

    std::ostringstream out;
    out << "// Generated from " << configPath.filename().string() << "; do not edit.\n"
        << "#include \"core/app_context.hpp\"\n\nnamespace qv {\n\nnamespace {\n";
    const auto& icons = config.at("icons");
    std::ostringstream iconList;
    for (std::size_t i = 0; i < icons.size(); ++i) {
      const std::string png = qv::codegen::readFile(configPath.parent_path() / icons[i].get<std::string>());
      out << "const std::uint8_t kIcon" << i << "[] = {\n" << qv::codegen::byteArrayBody(png) << "};\n";
      iconList << "      IconPng{" << iconSize(png) << ", kIcon" << i << "},\n";
    }
    const auto& identity = config.at("identity");
    const auto& package = config.at("package");
    const auto& capability = config.at("capability");
    out << "}  // namespace\n\nManifestConfig generatedManifest() {\n  return ManifestConfig{\n"
        << "    Identity{" << literal(identity.at("productName")) << ", " << literal(version) << ", "
        << literal(identity.at("identifier")) << "},\n    {\n";
    for (const auto& w : config.at("windows"))
      out << "      WindowConfig{" << literal(w.at("label")) << ", " << literal(w.at("page")) << ", "
          << literal(w.at("title")) << ", " << w.at("width") << ", " << w.at("height") << ", " << w.at("minWidth")
          << ", " << w.at("minHeight") << ", " << (w.at("resizable").get<bool>() ? "true" : "false") << "},\n";
    out << "    },\n    PackageInfo{" << literal(package.at("name")) << ", " << literal(version) << ", "
        << literal(package.at("authors")) << ", " << literal(package.at("description")) << ", "
        << literal(package.at("packageName")) << "},\n"
        << "    Capability{" << stringList(capability.at("windows")) << ", "
        << (capability.at("local").get<bool>() ? "true" : "false") << ", " << stringList(capability.at("commands"))
        << "},\n    " << stringList(config.at("openUrlScope")) << ",\n    {\n"
        << iconList.str() << "    },\n  };\n}\n\n}  // namespace qv\n";

    qv::codegen::writeIfChanged(argv[3], out.str());
  } catch (const std::exception& error) {
    std::cerr << "generate_manifest: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
