// The client build as the shell embeds it: the QR decoder's WebAssembly file
// and every script loaded on use travel inside the executable and are served
// from the own origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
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

// The page areas load on first use; the window has no network to fall back on.
TEST(EmbeddedClient, ServesEveryScriptTheStartUpScriptLoadsOnUse) {
  const AssetTable& table = embeddedAssetTable();
  std::string startUp;
  for (const auto& entry : table.entries)
    if (entry.path.starts_with("/assets/index-") && entry.path.ends_with(".js")) startUp = decodeEntry(entry);
  ASSERT_FALSE(startUp.empty()) << "no start-up script in the embedded client";

  const std::regex named(R"re(["'`]\./([\w.-]+\.js)["'`])re");
  std::set<std::string> scripts;
  for (auto it = std::sregex_iterator(startUp.begin(), startUp.end(), named); it != std::sregex_iterator(); ++it)
    scripts.insert((*it)[1].str());
  EXPECT_TRUE(std::ranges::any_of(scripts, [](const std::string& name) { return name.starts_with("tasks-"); }))
      << "the task pages are a script of their own";

  for (const auto& name : scripts) {
    const HttpAnswer answer = serveEmbeddedFile(table, std::string(kOwnOrigin) + "/assets/" + name, kOwnOrigin);
    EXPECT_EQ(answer.status, 200) << name;
    EXPECT_EQ(answer.header("Content-Type"), "text/javascript") << name;
    // A missing path would be answered with the page shell, typed by the ".js" asked for.
    EXPECT_FALSE(answer.body.starts_with("<!doctype")) << name << " is not in the table";
  }
}

}  // namespace
}  // namespace qv
