#pragma once
// Helpers shared by the build steps that turn files into generated C++.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace qv::codegen {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The bytes as the body of a C++ array initialiser: "1,2,3,".
inline std::string byteArrayBody(const std::string& bytes) {
  std::ostringstream out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
    if (i % 32 == 31) out << '\n';
  }
  return out.str();
}

// Writes the file only when its content changes, so unchanged inputs cost no rebuild.
inline void writeIfChanged(const std::filesystem::path& path, const std::string& content) {
  if (std::filesystem::exists(path) && readFile(path) == content) return;
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace qv::codegen
