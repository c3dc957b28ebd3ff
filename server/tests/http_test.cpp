/*
 * Exercises the API by building HttpRequest values and passing them to api->handle or
 * api->beforeBody inside the test process, then checking statuses, bodies and headers. ApiFixture
 * brings up api, hub and repo; its token() signs an address in through the two sign-in routes, and
 * the result travels back as an authorization header. Storage faults come from SQL triggers that
 * abort a chosen write, and a second Hub loaded from the same repo shows what was stored rather
 * than what the first holds in memory. The first two tests need no service and call the path and
 * query helpers directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "api/api.hpp"
#include "api/static_files.hpp"
#include "core/secrets.hpp"
#include "fixture.hpp"
#include "mistyped.hpp"
#include "service_parts.hpp"

namespace qv {
namespace {

// Escapes are decoded before the path is judged: "/%61ssets/x.css" becomes assets/x.css and is
// found, while "/%2e%2e/etc/passwd" is refused just like its plain form. A hidden name, an empty
// segment, a backslash or a NUL byte refuses the whole path instead of being cleaned up.
TEST(StaticFiles, PathsStayInsideTheClientFolder) {
  const std::filesystem::path root = "/srv/client";
  struct Case {
    const char* path;
    const char* file;  // nullptr: refused
  } cases[] = {
      {"/", "/srv/client/index.html"},
      {"/assets/app.js", "/srv/client/assets/app.js"},
      {"/%61ssets/x.css", "/srv/client/assets/x.css"},
      {"/../etc/passwd", nullptr},
      {"/%2e%2e/etc/passwd", nullptr},
      {"/assets/..%2f..%2fetc", nullptr},
      {"/.env", nullptr},
      {"/a//b", nullptr},
      {"/a\\b", nullptr},
      {"/a%00b", nullptr},
  };
  for (const auto& c : cases) {
    // An empty result is a refusal. It compares unequal to a path, so a row refused by mistake
    // fails its check without a missing value being read.
    auto got = clientFilePath(root, c.path);
    if (c.file)
      EXPECT_EQ(got, std::filesystem::path(c.file)) << c.path;
    else
      EXPECT_FALSE(got) << c.path;
  }
}

TEST(HttpTypes, QueryTokensAreReadButNeverLogged) {
  EXPECT_EQ(queryParam("dev=ab&token=a%2Bb%3D", "token"), "a+b=");
  // Parameter names match whole, so "tokenx" does not answer for "token", and an absent parameter
  // reads as an empty string.
  EXPECT_EQ(queryParam("tokenx=1", "token"), "");
  // An RSVP route keeps its event id and masks the token after it, while an invite route has its
  // code masked straight away. A route without a secret passes through unchanged.
  EXPECT_EQ(loggableRoute("/api/rsvp/ev1/secretToken"), "/api/rsvp/ev1/…");
  EXPECT_EQ(loggableRoute("/api/invite/code123"), "/api/invite/…");
  EXPECT_EQ(loggableRoute("/api/overview"), "/api/overview");
}

struct ApiFixture : ::testing::Test, test::ServiceParts {
  void SetUp() override {
    std::filesystem::create_directories(dir / "client" / "assets");
    // The temporary stream closes at the end of this statement, so the page is fully written
    // before the service is assembled. It is the one client file, which is why /assets/missing.js
    // can expect a 404.
    std::ofstream(dir / "client" / "index.html") << "<!doctype html>";
    ApiConfig config;
    // The origins test counts on this entry to see a configured origin admitted.
    config.extraOrigins = {"http://localhost:5173"};
    config.clientDir = dir / "client";
    assemble(config);
  }
  // The query stays empty and the body flag follows whether body holds text, so a test that needs
  // a query string, or a head without its body, builds the HttpRequest itself.
  HttpResponse call(const std::string& method, const std::string& path, const std::string& body = "",
                    std::map<std::string, std::string> headers = {}) {
    HttpRequest r{method, path, "", std::move(headers), body, !body.empty(), "127.0.0.1", ""};
    return api->handle(r);
  }
  // Signs in as a browser would: the first answer carries the code as devCode, and the second
  // trades it for a session token. Each call opens a new session, even for the same address, which
  // the allowance test relies on. A failed sign-in throws on the missing JSON field rather than
  // returning an empty token.
  std::string token(const std::string& email = "a@b.c") {
    // The address is spliced into the JSON unescaped, so it must hold no quotes or backslashes.
    std::string code = json::parse(call("POST", "/api/auth/code", R"({"email":")" + email + R"("})").body)["devCode"];
    return json::parse(
        call("POST", "/api/auth/verify", R"({"email":")" + email + R"(","code":")" + code + R"("})").body)["token"];
  }
};

// Neighbouring rows separate similar refusals: an unknown path is 404, but a known path with the
// wrong method is 405. The oversized bodies are one byte over their limit and consist of spaces,
// which are not valid JSON either, so a 413 shows that size is judged before the text is parsed.
TEST_F(ApiFixture, StatusCodesFollowTheContract) {
  const std::string bearer = "Bearer " + token();
  struct Case {
    std::string method, path, body;
    bool signedIn;
    int status;
  } cases[] = {
      {"GET", "/api/me", "", false, 401},
      {"GET", "/api/me", "", true, 200},
      {"GET", "/api/nothing", "", true, 404},
      {"PUT", "/api/me", "", true, 405},
      {"POST", "/api/events", "{oops", true, 400},
      {"POST", "/api/events", R"({"title":"","start":1,"end":2})", true, 400},
      {"POST", "/api/events", R"({"title":"A","start":5,"end":2})", true, 400},
      {"POST", "/api/events", std::string(kMaxJsonBody + 1, ' '), true, 413},
      {"POST", "/api/auth/code", std::string(kSignInBody + 1, ' '), false, 413},
      {"POST", "/api/events", R"({"title":"A","start":1,"end":2})", true, 200},
      {"DELETE", "/api/events/..", "", true, 404},
      {"POST", "/api/auth/verify", R"({"email":"a@b.c","code":"x"})", true, 400},
      {"GET", "/assets/missing.js", "", false, 404},
      {"GET", "/some/route", "", false, 200},
  };
  for (const auto& c : cases) {
    // The headers start empty for each row, so a signed-in row cannot lend its session to the next
    // one.
    std::map<std::string, std::string> h;
    if (c.signedIn) h["authorization"] = bearer;
    HttpResponse r = call(c.method, c.path, c.body, h);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << r.body;
    // Searching backwards from position 0 makes this a test for the prefix. Only API refusals must
    // be JSON with an "error" field; the missing asset also answers 404 but is left out.
    if (r.status >= 400 && c.path.rfind("/api/", 0) == 0) {
      EXPECT_TRUE(json::parse(r.body).contains("error"));
    }
  }
}

TEST_F(ApiFixture, TheDownloadKeyOpensFilesAndExportsOnlyAndEndsWithTheSession) {
  const std::string code = json::parse(call("POST", "/api/auth/code", R"({"email":"k@b.c"})").body)["devCode"];
  // The steps of token() are repeated here because the session token and the download key must
  // come from the same sign-in answer.
  const json signedIn =
      json::parse(call("POST", "/api/auth/verify", R"({"email":"k@b.c","code":")" + code + R"("})").body);
  const std::string session = signedIn["token"], key = signedIn["downloadKey"];
  const std::map<std::string, std::string> bearer = {{"authorization", "Bearer " + session}};
  // The key belongs to the session and stays the same: asking for the profile later returns the
  // one given at sign-in.
  EXPECT_EQ(json::parse(call("GET", "/api/me", "", bearer).body)["downloadKey"], key);
  const std::string eventId =
      json::parse(call("POST", "/api/events", R"({"title":"A","start":1,"end":2})", bearer).body)["id"];
  // The upload takes its file name from the query, which call() cannot set, so the request is
  // built by hand.
  HttpRequest up{"POST", "/api/events/" + eventId + "/upload", "name=a.txt", bearer, "hello", true, "127.0.0.1", ""};
  up.headers["content-type"] = "text/plain";
  const std::string fileId = json::parse(api->handle(up).body)["id"];

  std::string forged = key;
  // Swapping the last character for '0', or for '1' when it already is '0', yields a key of the
  // same length that is certain to differ.
  forged.back() = forged.back() == '0' ? '1' : '0';
  const std::string file = "/api/events/" + eventId + "/files/" + fileId,
                    exportPath = "/api/events/" + eventId + "/export";
  struct Case {
    std::string method, path, token;
    int status;
  } cases[] = {
      {"GET", file, key, 200},
      {"GET", exportPath, key, 200},
      {"GET", file, session, 401},  // the session token never travels in a link
      {"GET", file, forged, 401},
      {"GET", file, "", 401},
      {"GET", "/api/me", key, 401},
      {"GET", "/api/overview", key, 401},
      {"POST", "/api/events/" + eventId + "/upload", key, 401},
  };
  for (const auto& c : cases) {
    // There are no headers, so the token in the query is the only credential and each status tells
    // what that token alone can open.
    HttpRequest r{c.method,    c.path, "token=" + c.token, {}, c.method == "POST" ? "x" : "", c.method == "POST",
                  "127.0.0.1", ""};
    EXPECT_EQ(api->handle(r).status, c.status) << c.method << " " << c.path << " " << c.token;
  }
  // The key is refused in the header as well, so it cannot stand in for the session token on
  // ordinary routes.
  EXPECT_EQ(call("GET", "/api/me", "", {{"authorization", "Bearer " + key}}).status, 401);

  call("POST", "/api/auth/signout", "{}", bearer);
  // This repeats the first row of the table, which answered 200; the sign-out in between is the
  // only reason for the 401.
  EXPECT_EQ(api->handle({"GET", file, "token=" + key, {}, "", false, "127.0.0.1", ""}).status, 401);
}

TEST_F(ApiFixture, OriginsAllowedAreTheShellTheServiceAndConfiguredOnes) {
  EXPECT_TRUE(api->originAllowed("quorvel://localhost", "127.0.0.1:8787"));
  EXPECT_TRUE(api->originAllowed("http://127.0.0.1:8787", "127.0.0.1:8787"));
  EXPECT_TRUE(api->originAllowed("http://localhost:5173", "127.0.0.1:8787"));
  EXPECT_FALSE(api->originAllowed("https://evil.example", "127.0.0.1:8787"));
  EXPECT_FALSE(api->originAllowed("http://127.0.0.1:9999", "127.0.0.1:8787"));
  EXPECT_TRUE(api->originAllowed("http://localhost:8787", "127.0.0.1:8787"));
  EXPECT_FALSE(api->originAllowed("http://localhost:8787", "192.168.1.5:8787"));
  EXPECT_TRUE(api->originAllowed("http://[::1]:8787", "[::1]:8787"));
  // A preflight from a refused origin gets 403, and one from an admitted origin gets 204. Neither
  // carries a session, so preflights are answered before any sign-in check.
  HttpResponse pre = call("OPTIONS", "/api/me", "", {{"origin", "https://evil.example"}, {"host", "h"}});
  EXPECT_EQ(pre.status, 403);
  HttpResponse ok = call("OPTIONS", "/api/me", "", {{"origin", "quorvel://localhost"}, {"host", "h"}});
  EXPECT_EQ(ok.status, 204);
}

// A name that resolves to the service (DNS rebinding) carries its own Host:
// only the address the connection reached makes an origin the service's own.
TEST_F(ApiFixture, TheHostHeaderAdmitsNoOrigin) {
  // The origin and the Host header agree with each other but not with the reached address in the
  // last field. A preflight must fail with 403; for a plain GET the test asks only that no header
  // grants the origin access, whatever the status.
  for (const std::string method : {"OPTIONS", "GET"}) {
    HttpRequest r{
        method, "/api/me", "",          {{"origin", "http://rebound.example:8787"}, {"host", "rebound.example:8787"}},
        "",     false,     "127.0.0.1", "127.0.0.1:8787"};
    HttpResponse res = api->handle(r);
    for (const auto& [name, value] : res.headers) EXPECT_NE(name, "Access-Control-Allow-Origin") << method;
    if (method == "OPTIONS") {
      EXPECT_EQ(res.status, 403);
    }
  }
  // The same kind of request with an origin that matches the reached address succeeds, which ties
  // the refusal above to the origin and not to the request's form.
  HttpRequest own{"OPTIONS", "/api/me", "",          {{"origin", "http://127.0.0.1:8787"}, {"host", "127.0.0.1:8787"}},
                  "",        false,     "127.0.0.1", "127.0.0.1:8787"};
  EXPECT_EQ(api->handle(own).status, 204);
}

TEST_F(ApiFixture, EachSessionGetsItsOwnRequestAllowancePerMinute) {
  // Two sign-ins with one address give two sessions of the same person.
  const std::string first = "Bearer " + token(), second = "Bearer " + token();
  int ok = 0;
  for (int i = 0; i < kRequestsPerSessionMinute; ++i)
    ok += call("GET", "/api/me", "", {{"authorization", first}}).status == 200;
  // Every request up to the allowance succeeds, so signing in has used up none of it; the very
  // next one is refused.
  EXPECT_EQ(ok, kRequestsPerSessionMinute);
  HttpResponse refused = call("GET", "/api/me", "", {{"authorization", first}});
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(json::parse(refused.body), json({{"error", "Too many requests. Try again in a minute."}}));
  // Another session (here of the same person) is counted apart, and a
  // refused session is still told apart from a signed-out one.
  EXPECT_EQ(call("GET", "/api/me", "", {{"authorization", second}}).status, 200);
  EXPECT_EQ(call("GET", "/api/me", "", {{"authorization", "Bearer nope"}}).status, 401);
}

// Sessions by the ten thousand, each making a request a minute, leave every
// other session its own allowance: none is refused for others' requests.
TEST_F(ApiFixture, ManyBusySessionsRefuseNoOtherSession) {
  // The sessions are written straight to the repo under one user, which skips thousands of sign-in
  // calls.
  const User flooder = repo->createUser("flood@b.c", "Flood");
  constexpr int kSessions = 12'000;
  std::vector<std::string> tokens;
  {
    // One transaction covers all the inserts, so they share a single commit. The block ends it
    // before the first request is made.
    Transaction tx(repo->db());
    for (int i = 0; i < kSessions; ++i) {
      tokens.push_back(newSecret());
      // The store holds the SHA-256 of the token, and the clear token is kept in the list because
      // the requests must present it.
      repo->createSession(sha256Hex(tokens.back()), flooder.id, nowMs());
    }
    tx.commit();
  }
  int refused = 0;
  for (const std::string& t : tokens)
    refused += call("GET", "/api/me", "", {{"authorization", "Bearer " + t}}).status != 200;
  EXPECT_EQ(refused, 0);
  // A session opened after all that traffic is served too.
  EXPECT_EQ(call("GET", "/api/me", "", {{"authorization", "Bearer " + token()}}).status, 200);
}

// A body is read only once its head may lead somewhere: an upload is refused
// from its head, by the same checks its handler makes, before any byte of
// it is held; every body is read up to its route's limit.
TEST_F(ApiFixture, UploadsAreRefusedFromTheirHeadBeforeTheirBytesAreRead) {
  const std::map<std::string, std::string> lead = {{"authorization", "Bearer " + token()}},
                                           guest = {{"authorization", "Bearer " + token("g@b.c")}};
  const std::string eventId =
      json::parse(call("POST", "/api/events", R"({"title":"A","start":1,"end":2})", lead).body)["id"];
  // The guest joins through an invite so that the rows below can tell a member lacking a right
  // (403) from a caller who is not signed in (401).
  const std::string code = json::parse(
      call("POST", "/api/events/" + eventId + "/invites", R"({"role":"guest","label":"G","days":7,"maxUses":1})", lead)
          .body)["code"];
  // The guest rows mean nothing without the membership, so the test stops here if joining fails.
  ASSERT_EQ(call("POST", "/api/join", R"({"code":")" + code + R"("})", guest).status, 200);
  const std::string upload = "/api/events/" + eventId + "/upload";
  const uint64_t limit = kDefaultUploadLimit;
  // Each limit is tried at its exact value and one byte above. The 24 MiB upload without a session
  // fits the size limit and still gets 401, and a guest may upload only with a message attachment.
  // An unsigned event creation is not refused from its head: its body may be read up to the JSON
  // limit.
  struct Case {
    std::string path, query;
    std::map<std::string, std::string> headers;
    std::optional<uint64_t> length;  // none: chunked
    int refusal;                     // 0: read the body
    // Compared only when refusal is 0; the refused rows just carry 0 here.
    size_t bodyLimit;
  } cases[] = {
      {upload, "name=a.jpg", lead, limit, 0, limit},
      {upload, "name=a.jpg", lead, std::nullopt, 0, limit},
      {upload, "name=a.jpg", lead, limit + 1, 413, 0},
      {upload, "name=a.jpg", {}, 24u << 20, 401, 0},
      {upload, "name=a.jpg", {}, std::nullopt, 401, 0},
      {"/api/events/evNone/upload", "name=a.jpg", lead, 10, 404, 0},
      {upload, "name=a.jpg", guest, std::nullopt, 403, 0},
      {upload, "name=a.jpg&attach=message%3A", guest, std::nullopt, 0, limit},
      {upload, "name=a.jpg&attach=vendor%3A1", lead, 10, 400, 0},
      {"/api/events", "", lead, kMaxJsonBody, 0, kMaxJsonBody},
      {"/api/events", "", {}, std::nullopt, 0, kMaxJsonBody},
      {"/api/events", "", lead, kMaxJsonBody + 1, 413, 0},
      // Anyone may call these: they read no more than their input needs.
      {"/api/auth/code", "", {}, kSignInBody, 0, kSignInBody},
      {"/api/auth/code", "", {}, kSignInBody + 1, 413, 0},
      {"/api/auth/code", "", {}, std::nullopt, 0, kSignInBody},
      {"/api/auth/verify", "", {}, kSignInBody + 1, 413, 0},
      {"/api/auth/verify", "", {}, std::nullopt, 0, kSignInBody},
      {"/api/rsvp/" + eventId + "/gtAny", "", {}, kGuestReplyBody, 0, kGuestReplyBody},
      {"/api/rsvp/" + eventId + "/gtAny", "", {}, kGuestReplyBody + 1, 413, 0},
  };
  for (const auto& c : cases) {
    // The body is empty while the flag says one follows, which is the state of a request whose
    // head alone has arrived.
    HttpRequest head{"POST", c.path, c.query, c.headers, "", true, "127.0.0.1", ""};
    Api::BodyCheck check = api->beforeBody(head, c.length);
    const std::string label = c.path + "?" + c.query + " " + (c.length ? std::to_string(*c.length) : "chunked");
    if (c.refusal == 0) {
      // The streamed text is evaluated only when the check fails, so a missing refusal is never
      // dereferenced on the passing path.
      EXPECT_FALSE(check.refusal) << label << " " << check.refusal->body;
      EXPECT_EQ(check.limit, c.bodyLimit) << label;
    } else {
      // The next line reads through the refusal, so this has to stop the test when there is none.
      ASSERT_TRUE(check.refusal) << label;
      EXPECT_EQ(check.refusal->status, c.refusal) << label;
    }
  }
  // The query names no file, yet the size is what gets reported, and the message states the limit
  // to the person uploading.
  HttpRequest big{"POST", upload, "", lead, "", true, "127.0.0.1", ""};
  EXPECT_EQ(json::parse(api->beforeBody(big, limit + 1).refusal->body)["error"],
            "The file is too large (limit 25 MB).");
  EXPECT_GE(api->largestBody(), limit);
}

// A new name reaches the person's member records before the answer: when
// storing them fails the answer says so, and sending the name again mends it.
// Every field of every JSON body, in turn of each type: refused or taken as
// absent like any invalid value, never a fault (500).
TEST_F(ApiFixture, AFieldOfAnyTypeInARequestBodyIsRefusedOrIgnoredNeverAFault) {
  const std::string bearer = "Bearer " + token("ada@b.c");
  const std::map<std::string, std::string> ada = {{"authorization", bearer}};
  const std::string eventId =
      json::parse(call("POST", "/api/events", R"({"title":"A","start":1,"end":2})", ada).body)["id"];
  const std::string invite =
      json::parse(call("POST", "/api/events/" + eventId + "/invites", R"({"role":"member","days":7,"maxUses":5})", ada)
                      .body)["code"];
  const std::string templateId =
      json::parse(call("POST", "/api/events/" + eventId + "/template", R"({"name":"Mine"})", ada).body)["id"];
  std::string guestToken;
  const std::string owner = json::parse(call("GET", "/api/me", "", ada).body)["id"];
  // The guest record is put through the hub with a name only; its token is filled in while the
  // operation is applied and read back from the event below, since the RSVP route needs a real
  // one.
  hub->change(eventId, [&](EventDoc& doc, OpsOutcome& out) {
    applyOps(doc, json::array({test::op("put", "guest", "guA", {{"name", "Rosa"}})}), owner, 1, out);
  });
  hub->read(eventId, [&](const EventDoc& doc) { guestToken = doc.state["guest"]["guA"]["token"]; });
  const std::string key = "BNcRdreALRFXTkOOUHK1EtK2wtaz5Ry4YfYCA_0QTpQtUbVlUls0VJXg7A8u-Ts1XbjhazAkj7I99e8QcYP7DkM";
  // The bodies are complete and name records created above, so that with one field altered the
  // rest of the request can still get past its checks and reach the code that uses that field.
  struct Route {
    std::string method, path;
    json body;
  } routes[] = {
      {"POST", "/api/auth/code", {{"email", "new@b.c"}}},
      {"POST", "/api/auth/verify", {{"email", "ada@b.c"}, {"code", "000000"}, {"name", "Ada"}}},
      {"PATCH",
       "/api/me",
       {{"name", "Ada"}, {"phone", "123"}, {"tz", "Europe/Paris"}, {"prefs", {{"quiet", nullptr}}}}},
      {"POST",
       "/api/events",
       {{"title", "B"},
        {"start", 1},
        {"end", 2},
        {"tz", "UTC"},
        {"currency", "eur"},
        {"budgetTotal", 10},
        {"type", "Party"},
        {"venue", "Hall"},
        {"template", "wedding"}}},
      {"POST", "/api/events", {{"title", "C"}, {"start", 1}, {"end", 2}, {"myTemplate", templateId}}},
      {"POST",
       "/api/events",
       {{"title", "D"},
        {"start", 1},
        {"end", 2},
        {"fromEvent", eventId},
        {"copy", {{"budget", true}, {"risks", false}}}}},
      {"POST",
       "/api/events/" + eventId + "/invites",
       {{"role", "member"}, {"days", 7}, {"maxUses", 5}, {"label", "x"}}},
      {"POST", "/api/join", {{"code", invite}}},
      {"POST", "/api/events/" + eventId + "/template", {{"name", "Again"}}},
      {"POST",
       "/api/push",
       {{"sub",
         {{"endpoint", "https://push.example.org/send/abc"},
          {"expirationTime", nullptr},
          {"keys", {{"p256dh", key}, {"auth", "AAAAAAAAAAAAAAAAAAAAAA"}}}}}}},
      {"POST",
       "/api/rsvp/" + eventId + "/" + guestToken,
       {{"rsvp", "accepted"}, {"adults", 2}, {"children", 1}, {"meal", "Fish"}, {"dietary", "None"}}},
      {"DELETE", "/api/events/" + eventId + "/invites", {{"code", invite}}},
      {"POST", "/api/auth/signout", {{"everywhere", false}}},
  };
  int sessions = 0;
  for (const auto& route : routes)
    for (const auto& [what, body] : test::eachFieldMistyped(route.body)) {
      // Signing out ends the session it was sent with.
      const bool signsOut = route.path == "/api/auth/signout";
      const std::string who = signsOut ? "Bearer " + token("out" + std::to_string(++sessions) + "@b.c") : bearer;
      const HttpResponse r = call(route.method, route.path, body.dump(), {{"authorization", who}});
      // Both success and a 4xx refusal pass, because a mistyped optional field may simply be
      // ignored.
      EXPECT_TRUE(r.status < 500) << route.method << " " << route.path << " with " << what << ": " << r.status << " "
                                  << r.body;
    }
}

TEST_F(ApiFixture, ANameChangeIsAnsweredOnlyOnceTheEventsHoldIt) {
  const std::map<std::string, std::string> bearer = {{"authorization", "Bearer " + token()}};
  const std::string eventId =
      json::parse(call("POST", "/api/events", R"({"title":"A","start":1,"end":2})", bearer).body)["id"];
  const std::string me = json::parse(call("GET", "/api/me", "", bearer).body)["id"];
  // Takes the hub as a parameter so the same lookup can compare the running hub with one loaded
  // afresh.
  auto memberName = [&](Hub& h) {
    json name;
    h.read(eventId, [&](const EventDoc& doc) { name = doc.member(me)->at("name"); });
    return name;
  };
  // The trigger aborts every update of a record, so the new name cannot reach the event and the
  // request must answer 500.
  repo->db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON records BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_EQ(call("PATCH", "/api/me", R"({"name":"Ann"})", bearer).status, 500);
  EXPECT_EQ(memberName(*hub), "a");
  repo->db().exec("DROP TRIGGER refuse");
  EXPECT_EQ(call("PATCH", "/api/me", R"({"name":"Ann"})", bearer).status, 200);
  // A fresh hub knows only what is stored, so the two checks below prove the name is both in
  // memory and on disk.
  Hub restarted(*repo);
  restarted.loadAll();
  EXPECT_EQ(memberName(*hub), "Ann");
  EXPECT_EQ(memberName(restarted), "Ann");
}

// Ann leads one event with Bob and one alone, and keeps a saved template.
struct AccountDeletion : ApiFixture {
  std::string bearer, shared, alone;
  User bob;
  void SetUp() override {
    // The base set-up comes first because token() needs the assembled service, and the bearer must
    // be set before create() sends it.
    ApiFixture::SetUp();
    bearer = "Bearer " + token();
    shared = create("Gala");
    alone = create("Retreat");
    bob = repo->createUser("bob@x.org", "Bob");
    // Bob is added through the hub and never signs in; the tests look only at his role.
    test::join(*hub, shared, bob, "member");
    EXPECT_EQ(call("POST", "/api/events/" + shared + "/template", R"({"name":"Mine"})", signedIn()).status, 200);
  }
  std::map<std::string, std::string> signedIn() const { return {{"authorization", bearer}}; }
  std::string create(const std::string& title) {
    HttpResponse r = call("POST", "/api/events", R"({"title":")" + title + R"(","start":1,"end":2})", signedIn());
    return json::parse(r.body)["id"];
  }
  // What the account holds, as this hub and as a service started afresh on the same data see it.
  void expectWhole(const std::string& annId) {
    EXPECT_EQ(call("GET", "/api/me", "", signedIn()).status, 200);
    EXPECT_EQ(json::parse(call("GET", "/api/templates/mine", "", signedIn()).body).size(), 1u);
    // Loading a second hub from the repo catches a deletion that was undone in memory but not in
    // storage, or the other way round.
    Hub restarted(*repo);
    restarted.loadAll();
    for (Hub* h : {hub.get(), &restarted}) {
      EXPECT_EQ(h->roleOf(shared, annId), "admin");
      EXPECT_EQ(h->roleOf(shared, bob.id), "member");
      EXPECT_EQ(h->roleOf(alone, annId), "admin");
    }
  }
};

TEST_F(AccountDeletion, AFailureOnTheWayLeavesTheAccountWholeAndASecondTryRemovesItAll) {
  // The id is read up front, since the profile can no longer be asked for once the account is
  // gone.
  const std::string annId = json::parse(call("GET", "/api/me", "", signedIn()).body)["id"];
  // Refusing to delete the user row makes the whole request fail, and everything else the account
  // holds has to survive with it.
  repo->db().exec("CREATE TRIGGER refuse BEFORE DELETE ON users BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_EQ(call("DELETE", "/api/me", "", signedIn()).status, 500);
  expectWhole(annId);

  repo->db().exec("DROP TRIGGER refuse");
  // The same bearer works for the second try because the failed one left the session in place.
  EXPECT_EQ(call("DELETE", "/api/me", "", signedIn()).status, 200);
  EXPECT_EQ(call("GET", "/api/me", "", signedIn()).status, 401);
  EXPECT_FALSE(repo->userById(annId));
  // Counting the whole table is enough, because the set-up saved the only template.
  auto saved = repo->db().prepare("SELECT count(*) FROM saved_templates");
  ASSERT_TRUE(saved.step());
  EXPECT_EQ(saved.integer(0), 0);
  Hub restarted(*repo);
  restarted.loadAll();
  // Both hubs must agree: an empty role means no longer a member, and null metadata means the
  // event itself is gone.
  for (Hub* h : {hub.get(), &restarted}) {
    EXPECT_EQ(h->roleOf(shared, annId), "");
    EXPECT_EQ(h->roleOf(shared, bob.id), "admin") << "the last admin hands the event on";
    EXPECT_TRUE(h->metaOf(alone).is_null()) << "an event nobody is left in goes with its last member";
  }
}

}  // namespace
}  // namespace qv
