// The client build as the shell embeds it: the QR decoder's WebAssembly file
// travels inside the executable and is served from the own origin.
#include <gtest/gtest.h>

#include <string>

#include "core/asset_serving.hpp"
#include "core/asset_table.hpp"
#include "core/shell.hpp"

namespace qv {
namespace {

TEST(EmbeddedClient, HoldsTheQrDecodersWasmAndServesItAsWasm) {
  const AssetTable& table = embeddedAssetTable();
  const AssetEntry* wasm = nullptr;
  for (const auto& entry : table.entries)
    if (entry.path.starts_with("/assets/") && entry.path.ends_with(".wasm")) wasm = &entry;
  ASSERT_NE(wasm, nullptr) << "no .wasm file in the embedded client";

  const HttpAnswer answer = serveEmbeddedFile(table, std::string(kOwnOrigin) + std::string(wasm->path), kOwnOrigin);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.header("Content-Type"), "application/wasm");
  EXPECT_TRUE(answer.body.starts_with(std::string("\0asm", 4)));
  EXPECT_EQ(answer.body.size(), wasm->decodedSize);

  // Exactly one script names it: the reader, which the page loads only when a decoder is first needed.
  const std::string name(wasm->path.substr(wasm->path.rfind('/') + 1));
  int naming = 0;
  for (const auto& entry : table.entries) {
    if (!entry.path.ends_with(".js")) continue;
    if (decodeEntry(entry).find(name) == std::string::npos) continue;
    ++naming;
    EXPECT_FALSE(entry.path.starts_with("/assets/index-")) << entry.path << " is the start-up script";
  }
  EXPECT_EQ(naming, 1);
}

}  // namespace
}  // namespace qv
