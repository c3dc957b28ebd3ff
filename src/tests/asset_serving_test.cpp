/*
 * Packs small sets of files in memory and checks how addresses are turned into answers from them.
 * Most serving checks go through one shared table, where a request is decoded, normalised, looked
 * up and given a content type; the remaining tests take those steps one at a time, with the hash
 * index and the script hashes of the packer. Expected bodies are the original texts, so a served
 * file has to survive packing and unpacking unchanged. Nothing is read from disk, and the random
 * paths come from a fixed seed, so each run sees the same input.
 */
#include <gtest/gtest.h>

#include <random>

#include "asset_pack.hpp"
#include "core/asset_serving.hpp"

namespace qv {
namespace {

const std::string kPage = "<!DOCTYPE html>\n<html><head><script type=\"module\" src=\"./assets/index-a1.js\"></script>";
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\x07');
// The explicit length is needed because the signature starts with a zero byte: built from the bare
// literal, the string would end before its first character. The filler after it only gives the
// file some bulk.
const std::string kWasm = std::string("\0asm\x01\0\0\0", 8) + std::string(32, '\x01');

// A packed table and the run-time view over it, as the generated code makes.
struct Table {
  // The rows are made from raw pointers into the compressed buffers of packed, so packed must stay
  // unchanged for as long as entries and view are used. The view is set last, once entries has all
  // its rows and will no longer reallocate.
  explicit Table(std::vector<pack::SourceFile> files) : packed(pack::packFiles(std::move(files))) {
    for (const auto& entry : packed.entries)
      entries.push_back({entry.path,
                         {reinterpret_cast<const std::uint8_t*>(entry.compressed.data()), entry.compressed.size()},
                         entry.decodedSize});
    view = AssetTable{packed.hashKey, packed.displacements, entries, {}};
  }
  pack::PackedTable packed;
  std::vector<AssetEntry> entries;
  AssetTable view{};
};

const Table& clientTable() {
  // Built on the first call and kept until the process ends, so the reference and the view inside
  // it stay valid for every test that asks.
  static const Table table(std::vector<pack::SourceFile>{
      {"/index.html", kPage},
      {"/assets/index-a1.js", "export const x = 1;"},
      {"/assets/index-b2.css", "body{color:red}"},
      {"/assets/zxing_reader-c3.wasm", kWasm},
      {"/icon-192.png", kPng},
      {"/quorvel-mark.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"/manifest.webmanifest", R"({"name":"Quorvel"})"},
      {"/sw.js", "self.addEventListener('fetch', () => {});"},
      {"/notes.txt", "plain"},
  });
  return table;
}

constexpr std::string_view kOrigin = "quorvel://localhost";

TEST(ServeEmbeddedFile, AnswersEachAddressWithItsFileAndType) {
  struct Case {
    std::string address;
    std::string body;
    std::string type;
  };
  // A path that names no file is answered with the page and status 200, so client-side routes such
  // as /e/ev123/tasks load the app. A foreign host gets the page even when its path names a packed
  // file, as with /sw.js on localhost:8080. In /%69ndex.html the escape stands for the letter i.
  // The manifest is found, but its suffix is not a known one, so it goes out as text/html.
  const std::vector<Case> cases{
      {"quorvel://localhost/", kPage, "text/html"},
      {"quorvel://localhost", kPage, "text/html"},
      {"quorvel://localhost/index.html?x=1#top", kPage, "text/html"},
      {"quorvel://localhost/#/e/ev123/tasks", kPage, "text/html"},
      {"quorvel://localhost/e/ev123/tasks", kPage, "text/html"},
      {"quorvel://localhost/favicon.ico", kPage, "text/html"},
      {"quorvel://localhost/assets/", kPage, "text/html"},
      {"quorvel://localhost/index", kPage, "text/html"},
      {"quorvel://localhost/%69ndex.html", kPage, "text/html"},
      {"quorvel://localhost//./index.html", kPage, "text/html"},
      {"quorvel://localhost/assets\\index-a1.js", "export const x = 1;", "text/javascript"},
      {"quorvel://localhost/assets/index-a1.js", "export const x = 1;", "text/javascript"},
      {"quorvel://localhost/sw.js", "self.addEventListener('fetch', () => {});", "text/javascript"},
      {"quorvel://localhost/assets/index-b2.css", "body{color:red}", "text/css"},
      // Compiled only when served as application/wasm; anything else costs the decoder a slower start.
      {"quorvel://localhost/assets/zxing_reader-c3.wasm", kWasm, "application/wasm"},
      {"quorvel://localhost/icon-192.png", kPng, "image/png"},
      {"quorvel://localhost/quorvel-mark.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
      {"quorvel://localhost/manifest.webmanifest", R"({"name":"Quorvel"})", "text/html"},
      {"quorvel://localhost/notes.txt", "plain", "text/plain"},
      {"quorvel://elsewhere/icon-192.png", kPage, "text/html"},
      // Another host that only begins like the own one is not the own origin.
      {"quorvel://localhosts/sw.js", kPage, "text/html"},
      {"quorvel://localhost.evil/sw.js", kPage, "text/html"},
      {"quorvel://localhost:8080/sw.js", kPage, "text/html"},
      {"quorvel://localhost/%FF%FE", kPage, "text/html"},
  };
  for (const auto& c : cases) {
    const HttpAnswer answer = serveEmbeddedFile(clientTable().view, c.address, kOrigin);
    EXPECT_EQ(answer.status, 200) << c.address;
    EXPECT_EQ(answer.body, c.body) << c.address;
    EXPECT_EQ(answer.header("Content-Type"), c.type) << c.address;
    // The allowed origin is the one passed in, not one taken from the address, so rows with a
    // foreign host expect the same value.
    EXPECT_EQ(answer.header("Access-Control-Allow-Origin"), kOrigin) << c.address;
  }
}

TEST(ServeEmbeddedFile, AnswersPlainTextErrorWithoutAPageShell) {
  const Table table(std::vector<pack::SourceFile>{{"/app.js", "1"}});
  // Without an index.html there is nothing to fall back on, which makes a miss a real error. The
  // message shows the path decoded, without its leading slash and query: /missing%20file?q becomes
  // "missing file".
  const HttpAnswer answer = serveEmbeddedFile(table.view, "quorvel://localhost/missing%20file?q", kOrigin);
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.body, "asset not found: missing file");
  EXPECT_EQ(answer.header("Content-Type"), "text/plain");
  EXPECT_EQ(answer.header("Access-Control-Allow-Origin"), kOrigin);

  // A table with no files must still pack and answer. The bare root is reported as index.html, the
  // name it stands for.
  const Table empty(std::vector<pack::SourceFile>{});
  EXPECT_EQ(serveEmbeddedFile(empty.view, "quorvel://localhost/", kOrigin).body, "asset not found: index.html");
}

// Bytes that do not form UTF-8 become U+FFFD, written EF BF BD. A lone C3 lacks its second byte
// and gives one replacement; ED A0 80 gives three, because A0 may not follow ED and neither A0 nor
// 80 can start a character. Escapes that are not two hex digits stay as typed.
TEST(PercentDecode, ReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(percentDecode("/a%20b"), "/a b");
  EXPECT_EQ(percentDecode("/%C3%A9"), "/\xC3\xA9");
  EXPECT_EQ(percentDecode("/%FF"), "/\xEF\xBF\xBD");
  EXPECT_EQ(percentDecode("/%C3"), "/\xEF\xBF\xBD");
  EXPECT_EQ(percentDecode("/%ED%A0%80"), "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a UTF-16 surrogate
  EXPECT_EQ(percentDecode("/%zz%4"), "/%zz%4");
}

TEST(NormaliseLookupKey, FollowsWindowsPathRules) {
  EXPECT_EQ(normaliseLookupKey("index.html"), "/index.html");
  EXPECT_EQ(normaliseLookupKey("assets//./a.js"), "/assets/a.js");
  EXPECT_EQ(normaliseLookupKey("assets\\a.js"), "/assets/a.js");
  // A parent segment is kept as it is, not resolved, so this key does not turn into /b.
  EXPECT_EQ(normaliseLookupKey("a/../b"), "/a/../b");
  EXPECT_EQ(normaliseLookupKey(""), "/");
}

TEST(MimeTypeFor, TakesSuffixThenSignatureThenSuffixAgain) {
  const std::string html = "  <html lang=\"en\">";
  struct Case {
    std::string path;
    std::string body;
    std::string type;
  };
  // A decisive suffix such as .css wins over the content, whatever its case. Weaker ones such as
  // .ico, .rtf and .bin yield to a recognised signature and count only when there is none: old.ico
  // is an icon with unknown content but text/html with markup inside. An unknown or absent suffix
  // with no signature ends as text/html. The mp4 literal is split because \x18 followed by f would
  // be read as one longer hex escape; its length is 4 + 8 = 12.
  const std::vector<Case> cases{
      {"STYLE.CSS", kPng, "text/css"},
      {"data.json", kPng, "application/json"},
      {"page.jsonld", "", "application/ld+json"},
      {"a.mjs", "", "text/javascript"},
      {"t.csv", "", "text/csv"},
      {"icon.png", kPng, "image/png"},
      {"photo", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"font.bin", "wOF2xxxx", "font/woff2"},
      {"blob.bin", "nothing known", "application/octet-stream"},
      {"old.ico", "nothing known", "image/vnd.microsoft.icon"},
      {"old.ico", html, "text/html"},
      {"clip.mp4",
       std::string("\0\0\0\x18"
                   "ftypisom",
                   12),
       "video/mp4"},
      {"doc.rtf", "{\\rtf1", "application/rtf"},
      {"run.rtf", "#!/bin/sh", "text/x-shellscript"},
      {"feed.xml", "<?xml version", "text/xml"},
      {"manifest.webmanifest", "{}", "text/html"},
      {"no-suffix", "", "text/html"},
      {"archive.zip", "PK\x03\x04", "application/zip"},
  };
  for (const auto& c : cases) EXPECT_EQ(mimeTypeFor(c.path, c.body), c.type) << c.path;
}

TEST(HashIndex, FindsEveryPathAndNothingElse) {
  std::mt19937 random(7);
  std::vector<pack::SourceFile> files;
  for (int i = 0; i < 300; ++i) files.push_back({"/assets/file-" + std::to_string(random()) + ".js", "x"});
  const Table table(files);
  // Scripts are hashed per file and not merged by content: all 300 bodies are the same "x", yet
  // 300 hashes are expected.
  EXPECT_EQ(table.packed.scriptHashes.size(), 300u);
  for (const auto& file : files) {
    const AssetEntry* entry = table.view.find(file.path);
    ASSERT_NE(entry, nullptr) << file.path;
    EXPECT_EQ(entry->path, file.path);
  }
  EXPECT_EQ(table.view.find("/assets/file-0.js"), nullptr);
  EXPECT_EQ(table.view.find(""), nullptr);
  // Two equal paths could never be told apart by a lookup, so building the index fails instead of
  // keeping one of them.
  EXPECT_THROW(pack::buildHashIndex({"/a", "/a"}), std::invalid_argument);
}

TEST(ScriptHash, IsTheContentPolicySourceForm) {
  // SHA-256 of the empty text.
  EXPECT_EQ(pack::scriptHash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // The opening quote and sha256- take 8 characters, the Base64 form of 32 bytes takes 44 and the
  // closing quote 1, which makes 53.
  EXPECT_EQ(pack::scriptHash("alert(1)").size(), 53u);
}

}  // namespace
}  // namespace qv
