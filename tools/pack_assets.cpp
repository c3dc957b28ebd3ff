// Build step: packs every file of a client build into generated C++. Writes
// the output only when it changed, so unchanged client files cost no rebuild.
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "asset_pack.hpp"
#include "codegen.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pack_assets CLIENT_DIST OUTPUT.cpp\n";
    return 2;
  }
  try {
    const fs::path root = argv[1];
    std::vector<qv::pack::SourceFile> files;
    if (fs::is_directory(root)) {
      for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) continue;
        files.push_back({"/" + fs::relative(item.path(), root).generic_string(), qv::codegen::readFile(item.path())});
      }
    } else {
      std::cerr << "pack_assets: warning: " << root << " does not exist; the table is empty\n";
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    const std::string source = qv::pack::emitTableSource(qv::pack::packFiles(std::move(files)));
    qv::codegen::writeIfChanged(argv[2], source);
  } catch (const std::exception& error) {
    std::cerr << "pack_assets: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
