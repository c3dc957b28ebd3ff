#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/asset_index.hpp"

namespace qv {

struct AssetEntry {
  std::string_view path;                     // absolute within the scheme, e.g. "/index.html"
  std::span<const std::uint8_t> compressed;  // one complete brotli stream
  std::size_t decodedSize;
};

// The client's files, compressed into the executable at build time.
struct AssetTable {
  std::uint64_t hashKey;
  std::span<const Displacement> displacements;
  std::span<const AssetEntry> entries;             // in index order
  std::span<const std::string_view> scriptHashes;  // CSP source form; no policy uses them

  const AssetEntry* find(std::string_view path) const;
};

// Decodes an entry's brotli stream; throws std::runtime_error on a damaged stream.
std::string decodeEntry(const AssetEntry& entry);

const AssetTable& embeddedAssetTable();

}  // namespace qv
