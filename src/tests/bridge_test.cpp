#include <gtest/gtest.h>

#include "core/open_url_facility.hpp"

namespace qv {
namespace {

constexpr const char* kKey = "0123456789abcdefghij";

struct BridgeFixture : ::testing::Test {
  std::vector<std::string> opened;
  std::unique_ptr<ShellApp> app;

  void SetUp() override {
    static const AssetTable noFiles{};
    ShellBuilder builder;
    builder.plugin(openUrlFacility([this](const std::string& url) { opened.push_back(url); }));
    app = std::move(builder).build(buildAppContext(noFiles), kKey, "bridge script");
  }

  BridgeReply send(const std::string& command, const std::string& body,
                   std::optional<std::string> key = std::string(kKey),
                   std::string page = "quorvel://localhost/index.html", std::string window = "main",
                   std::string type = "application/json") {
    return app->bridge.handle({command, std::move(key), std::move(page), std::move(window), std::move(type), body});
  }
};

TEST_F(BridgeFixture, AnswersTheVersionQueryFromTheManifest) {
  const BridgeReply reply = send("app|version", "{}");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.value, QUORVEL_VERSION);
}

TEST_F(BridgeFixture, RefusesCallsBeforeRunningAnything) {
  struct Case {
    const char* name;
    std::optional<std::string> key;
    std::string page;
    std::string window;
    std::string command;
  };
  const std::string url = R"({"url":"https://example.org/"})";
  const std::vector<Case> cases{
      {"no key", std::nullopt, "quorvel://localhost/index.html", "main", "url|open"},
      {"empty key", "", "quorvel://localhost/index.html", "main", "url|open"},
      {"key of another run", "0123456789abcdefghiX", "quorvel://localhost/index.html", "main", "url|open"},
      {"remote page", kKey, "https://evil.example/", "main", "url|open"},
      {"look-alike host", kKey, "quorvel://localhost.evil/", "main", "url|open"},
      {"no page", kKey, "", "main", "app|version"},
      {"another window", kKey, "quorvel://localhost/", "second", "url|open"},
      {"command not granted", kKey, "quorvel://localhost/", "main", "url|open-path"},
      {"unknown command", kKey, "quorvel://localhost/", "main", "window|close"},
  };
  for (const auto& c : cases) {
    const BridgeReply reply = send(c.command, url, c.key, c.page, c.window);
    EXPECT_FALSE(reply.ok) << c.name;
    EXPECT_TRUE(reply.value.is_string()) << c.name;
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(BridgeFixture, OpensAddressesInsideTheScopeOnly) {
  for (const char* url : {"https://example.org/x", "http://example.org/", "mailto:ann@example.org", "tel:+15550100"})
    EXPECT_TRUE(send("url|open", nlohmann::json{{"url", url}}.dump()).ok) << url;
  for (const char* url : {"file:///etc/passwd", "ftp://example.org/", "javascript:alert(1)", "webcal://example.org/"}) {
    const BridgeReply reply = send("url|open", nlohmann::json{{"url", url}}.dump());
    EXPECT_FALSE(reply.ok) << url;
    EXPECT_NE(reply.value.get<std::string>().find(url), std::string::npos);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/x", "http://example.org/", "mailto:ann@example.org",
                                              "tel:+15550100"}));
}

TEST_F(BridgeFixture, RefusesAChosenProgramAndMalformedArguments) {
  const std::vector<std::pair<std::string, std::string>> bodies{
      {R"({"url":"https://example.org/","with":"firefox"})", "application/json"},
      {R"({"url":"https://exa)", "application/json"},
      {R"({"url":42})", "application/json"},
      {R"(["https://example.org/"])", "application/json"},
      {"\x01\x02", "application/octet-stream"},
  };
  for (const auto& [body, type] : bodies)
    EXPECT_FALSE(send("url|open", body, kKey, "quorvel://localhost/", "main", type).ok) << body;
  EXPECT_TRUE(opened.empty());
}

TEST_F(BridgeFixture, ReportsAFailingSystemHandlerAsAnError) {
  ShellBuilder builder;
  builder.plugin(openUrlFacility([](const std::string&) { throw CommandError("no handler"); }));
  static const AssetTable noFiles{};
  auto failing = std::move(builder).build(buildAppContext(noFiles), kKey, "");
  const BridgeReply reply = failing->bridge.handle(
      {"url|open", std::string(kKey), "quorvel://localhost/", "main", "application/json", R"({"url":"https://a.b/"})"});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, "no handler");
}

}  // namespace
}  // namespace qv
