#pragma once
// Build-time packing of the client's files: brotli streams, the perfect-hash
// index over their paths and the script hashes, emitted as C++.
#include <cstdint>
#include <string>
#include <vector>

#include "core/asset_index.hpp"

namespace qv::pack {

struct SourceFile {
  std::string path;  // "/index.html", "/assets/index-abc.js"
  std::string bytes;
};

struct PackedEntry {
  std::string path;
  std::string compressed;
  std::size_t decodedSize;
};

struct PackedTable {
  std::uint64_t hashKey = 0;
  std::vector<Displacement> displacements;
  std::vector<PackedEntry> entries;  // in index order
  std::vector<std::string> scriptHashes;
};

struct HashIndex {
  std::uint64_t hashKey;
  std::vector<Displacement> displacements;
  std::vector<std::size_t> slotOfPath;  // slot of each given path
};

// Hash and displace: searches a key and displacements placing every path in
// its own slot. Throws when the paths are not distinct.
HashIndex buildHashIndex(const std::vector<std::string>& paths);

// Compresses every file, indexes the paths, checks that every stream decodes
// back to its file and computes the script hashes. Throws on any mismatch.
PackedTable packFiles(std::vector<SourceFile> files);

// "'sha256-" + Base64 of the SHA-256 digest + "'".
std::string scriptHash(const std::string& script);

std::string emitTableSource(const PackedTable& table);

}  // namespace qv::pack
