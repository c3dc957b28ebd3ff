/*
 * Sends calls to the command bridge and checks which are carried out and which are refused. Each
 * test gets a new app whose address opener only records what it is given, so an empty record shows
 * that a refused call had no effect. Calls arrive in two ways: send fills in a call directly, as
 * the request channel would, while callFromMessage parses the text of the message channel. Both
 * end in the same handle function, which must answer with a reply and not let an exception out.
 */
#include <gtest/gtest.h>

#include "core/bridge_message.hpp"
#include "core/open_url_facility.hpp"

namespace qv {
namespace {

constexpr const char* kKey = "0123456789abcdefghij";

// The opener captures this fixture and writes to opened. Members are destroyed in reverse order,
// so app goes before the list its callback refers to; keep opened declared first.
struct BridgeFixture : ::testing::Test {
  std::vector<std::string> opened;
  std::unique_ptr<ShellApp> app;

  void SetUp() override {
    // Static, so the empty table outlives every app built on it.
    static const AssetTable noFiles{};
    ShellBuilder builder;
    builder.plugin(openUrlFacility([this](const std::string& url) { opened.push_back(url); }));
    app = std::move(builder).build(buildAppContext(noFiles), kKey, "bridge script");
  }

  // The defaults describe a call that passes the checks on its sender, so a test overrides just
  // the part it wants refused.
  BridgeReply send(const std::string& command, const std::string& body,
                   std::optional<std::string> key = std::string(kKey),
                   std::string page = "quorvel://localhost/index.html", std::string window = "main",
                   std::string type = "application/json") {
    // The call is filled by position and nearly all its parts are strings, so a swapped pair would
    // still compile. The body is the second parameter here but the last field of the call.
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
  // A row spoils one thing about the sender or the command. The wrong key has the right length and
  // differs only in its last character; an empty key is a separate case from none at all. The
  // look-alike host and url|open-path both begin with an accepted value, so comparing prefixes
  // would let them through. Even the harmless version query is refused when the page is unknown.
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
    // The refusal has to quote the address, so that the page can tell which one was turned down.
    EXPECT_NE(reply.value.get<std::string>().find(url), std::string::npos);
  }
  // Comparing the whole list shows that the four accepted addresses arrived unchanged and in
  // order, and that none of the refused ones reached the opener.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/x", "http://example.org/", "mailto:ann@example.org",
                                              "tel:+15550100"}));
}

TEST_F(BridgeFixture, RefusesAChosenProgramAndMalformedArguments) {
  // The first body has an acceptable address and is refused for its extra "with" member alone. The
  // others are cut-off JSON, an address that is a number, an array in place of an object, and a
  // body that is not declared as JSON.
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

TEST_F(BridgeFixture, RefusesMalformedChannelMessagesLikeCallsWithoutTheKey) {
  // Dumping the key as JSON adds its quotes, so it can be pasted into the messages below as a
  // complete value.
  const std::string key = nlohmann::json(kKey).dump();
  const std::string url = R"({"url":"https://example.org/"})";
  // This filler alone is as long as a whole call may be, so any message wrapped around it is over
  // the limit. The long command is the narrower case, one byte above its own limit.
  const std::string huge(kMaxCallBytes, 'x');
  struct Case {
    const char* name;
    std::string message;
  };
  const std::vector<Case> cases{
      {"not JSON", R"({"command":"url|open","key":)" + key},
      {"empty", ""},
      {"text", R"("url|open")"},
      {"number", "5"},
      {"array", R"(["url|open"])"},
      {"null", "null"},
      {"no command", R"({"key":)" + key + R"(,"args":)" + url + "}"},
      {"command in an array", R"({"command":["url|open"],"key":)" + key + R"(,"args":)" + url + "}"},
      {"command a number", R"({"command":5,"key":)" + key + "}"},
      {"command null", R"({"command":null,"key":)" + key + "}"},
      {"key a number", R"({"command":"url|open","key":5,"args":)" + url + "}"},
      {"key in an array", R"({"command":"url|open","key":[)" + key + R"(],"args":)" + url + "}"},
      {"arguments as text", R"({"command":"url|open","key":)" + key + R"(,"args":"https://example.org/"})"},
      {"arguments in an array", R"({"command":"url|open","key":)" + key + R"(,"args":["https://example.org/"]})"},
      {"arguments null", R"({"command":"app|version","key":)" + key + R"(,"args":null})"},
      {"huge command", R"({"command":"url|open)" + huge + R"(","key":)" + key + "}"},
      {"long command", R"({"command":")" + std::string(kMaxCommandBytes + 1, 'u') + R"(","key":)" + key + "}"},
      {"huge arguments",
       R"({"command":"url|open","key":)" + key + R"(,"args":{"url":"https://example.org/)" + huge + R"("}})"},
  };
  for (const auto& c : cases) {
    // Parsing must not throw, even on an empty message; a malformed one becomes a call that handle
    // refuses. The page address and window label are set by the receiver, since the message has no
    // say in them.
    BridgeCall call = callFromMessage(c.message);
    call.pageAddress = "quorvel://localhost/index.html";
    call.windowLabel = "main";
    const BridgeReply reply = app->bridge.handle(call);
    EXPECT_FALSE(reply.ok) << c.name;
    EXPECT_TRUE(reply.value.is_string()) << c.name;
  }
  EXPECT_TRUE(opened.empty());

  // The same message, well formed, is carried out.
  BridgeCall call = callFromMessage(R"({"command":"url|open","key":)" + key + R"(,"args":)" + url + "}");
  call.pageAddress = "quorvel://localhost/index.html";
  call.windowLabel = "main";
  EXPECT_TRUE(app->bridge.handle(call).ok);
  // One entry in total: the well-formed call was opened once and none of the malformed ones before
  // it left a trace.
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/"});
}

TEST_F(BridgeFixture, RefusesOversizedCallsOnTheRequestChannel) {
  const std::string url = R"({"url":"https://example.org/"})";
  EXPECT_FALSE(send("url|open" + std::string(kMaxCommandBytes, 'x'), url).ok);
  // Key, page, command and address scheme are all acceptable here, which leaves size as the reason
  // to refuse. The text is as long as the limit before the JSON around it is counted.
  const std::string big = nlohmann::json{{"url", "https://example.org/" + std::string(kMaxCallBytes, 'x')}}.dump();
  EXPECT_FALSE(send("url|open", big).ok);
  EXPECT_TRUE(opened.empty());
}

TEST_F(BridgeFixture, ReportsAFailingSystemHandlerAsAnError) {
  ShellBuilder builder;
  // An opener that throws stands for a system without a handler. The bridge has to catch the
  // CommandError and pass its text on unchanged as the reply value.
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
