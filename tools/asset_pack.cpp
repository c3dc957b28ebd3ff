#include "asset_pack.h"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace quorvel::pack {

namespace {

constexpr std::size_t kPathsPerBucket = 3;

std::string compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("brotli compression failed");
  out.resize(size);
  return out;
}

std::string decompress(const std::string& compressed, std::size_t size) {
  std::string out(size, '\0');
  std::size_t got = size;
  if (BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()), &got,
                              reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      got != size)
    throw std::runtime_error("brotli stream does not decode");
  return out;
}

bool isScript(const std::string& path) { return path.ends_with(".js") || path.ends_with(".mjs"); }

// Tries one key; fills the displacements and slots when every bucket fits.
bool tryKey(std::uint64_t key, const std::vector<std::string>& paths, HashIndex& index) {
  const std::size_t n = paths.size();
  const std::size_t bucketCount = (n + kPathsPerBucket - 1) / kPathsPerBucket;
  std::vector<PathHashes> hashes;
  std::vector<std::vector<std::size_t>> buckets(bucketCount);
  for (std::size_t i = 0; i < n; ++i) {
    hashes.push_back(hashPath(key, paths[i]));
    buckets[hashes[i].bucket % bucketCount].push_back(i);
  }
  std::vector<std::size_t> order(bucketCount);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return buckets[a].size() > buckets[b].size(); });

  std::vector<bool> taken(n, false);
  index = {key, std::vector<Displacement>(bucketCount), std::vector<std::size_t>(n)};
  for (std::size_t bucket : order) {
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        std::set<std::size_t> slots;
        for (std::size_t path : buckets[bucket]) {
          const std::size_t slot = slotOf(hashes[path], {d1, d2}, n);
          if (taken[slot] || !slots.insert(slot).second) break;
        }
        if (slots.size() != buckets[bucket].size()) continue;
        index.displacements[bucket] = {d1, d2};
        for (std::size_t path : buckets[bucket]) {
          index.slotOfPath[path] = slotOf(hashes[path], {d1, d2}, n);
          taken[index.slotOfPath[path]] = true;
        }
        placed = true;
      }
    }
    if (!placed) return false;
  }
  return true;
}

std::string byteArray(const std::string& bytes) {
  std::ostringstream out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
    if (i % 32 == 31) out << '\n';
  }
  return out.str();
}

}  // namespace

HashIndex buildHashIndex(const std::vector<std::string>& paths) {
  if (std::set<std::string>(paths.begin(), paths.end()).size() != paths.size())
    throw std::invalid_argument("paths are not distinct");
  HashIndex index{0, {}, {}};
  if (paths.empty()) return index;
  for (std::uint64_t attempt = 1; attempt < 100000; ++attempt)
    if (tryKey(mix64(attempt), paths, index)) return index;
  throw std::runtime_error("no perfect hash found");
}

std::string scriptHash(const std::string& script) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(script.data()), script.size(), digest);
  unsigned char base64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64), length) + "'";
}

PackedTable packFiles(std::vector<SourceFile> files) {
  std::vector<std::string> paths;
  for (const auto& file : files) paths.push_back(file.path);
  const HashIndex index = buildHashIndex(paths);

  PackedTable table{index.hashKey, index.displacements, std::vector<PackedEntry>(files.size()), {}};
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto& file = files[i];
    PackedEntry entry{file.path, compress(file.bytes), file.bytes.size()};
    if (decompress(entry.compressed, entry.decodedSize) != file.bytes)
      throw std::runtime_error("round trip differs for " + file.path);
    if (isScript(file.path)) table.scriptHashes.push_back(scriptHash(file.bytes));
    table.entries[index.slotOfPath[i]] = std::move(entry);
  }
  return table;
}

std::string emitTableSource(const PackedTable& table) {
  std::ostringstream out;
  out << "// Generated by the asset packer from the client build; do not edit.\n"
      << "#include \"core/asset_table.h\"\n\nnamespace quorvel {\n\nnamespace {\n";
  for (std::size_t i = 0; i < table.entries.size(); ++i)
    out << "const std::uint8_t kFile" << i << "[] = {\n" << byteArray(table.entries[i].compressed) << "};\n";
  out << "const Displacement kDisplacements[] = {";
  for (const auto& d : table.displacements) out << "{" << d.d1 << "u, " << d.d2 << "u}, ";
  out << "{0, 0}};\nconst AssetEntry kEntries[] = {\n";
  for (std::size_t i = 0; i < table.entries.size(); ++i)
    out << "  {" << nlohmann::json(table.entries[i].path).dump() << ", kFile" << i << ", "
        << table.entries[i].decodedSize << "},\n";
  out << "  {\"\", {}, 0}};\nconst std::string_view kScriptHashes[] = {";
  for (const auto& hash : table.scriptHashes) out << nlohmann::json(hash).dump() << ", ";
  out << "\"\"};\n}  // namespace\n\n"
      << "const AssetTable& embeddedAssetTable() {\n"
      << "  static const AssetTable table{" << table.hashKey << "ull,\n"
      << "      std::span(kDisplacements, " << table.displacements.size() << "),\n"
      << "      std::span(kEntries, " << table.entries.size() << "),\n"
      << "      std::span(kScriptHashes, " << table.scriptHashes.size() << ")};\n"
      << "  return table;\n}\n\n}  // namespace quorvel\n";
  return out.str();
}

}  // namespace quorvel::pack
