/*
 * Looks up embedded files by path and unpacks them. A lookup computes a single slot from the
 * path's hash and its bucket's displacement, without probing further.
 */
#include "core/asset_table.hpp"

#include <brotli/decode.h>

#include <stdexcept>

namespace qv {

const AssetEntry* AssetTable::find(std::string_view path) const {
  if (entries.empty() || displacements.empty()) return nullptr;
  const PathHashes h = hashPath(hashKey, path);
  const Displacement d = displacements[h.bucket % displacements.size()];
  const AssetEntry& entry = entries[slotOf(h, d, entries.size())];
  // An unknown path also lands on some slot, so the stored path decides.
  return entry.path == path ? &entry : nullptr;
}

std::string decodeEntry(const AssetEntry& entry) {
  std::string out(entry.decodedSize, '\0');
  // Goes in as the capacity and comes back as the bytes written.
  std::size_t size = out.size();
  const auto result = BrotliDecoderDecompress(entry.compressed.size(), entry.compressed.data(), &size,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.decodedSize)
    throw std::runtime_error("damaged embedded file: " + std::string(entry.path));
  return out;
}

}  // namespace qv
