/*
 * Checks web push from the encrypted message up to the delivery queue. The first tests cover the
 * parts: encryption, the signed VAPID header, endpoint parsing, address rules and the key file.
 * PushSender is then run against a fake post function in SenderRig, which answers by endpoint, and
 * finally against real sockets on loopback that refuse, stall or drip. The sender posts from
 * threads of its own, so tests wait for it to be idle or for a receiver's counter before they
 * judge, and what those threads use must outlive the sender.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>

#include "api/push_api.hpp"
#include "core/secrets.hpp"
#include "push/address_policy.hpp"
#include "push/push_sender.hpp"
#include "push/vapid_key_file.hpp"
#include "push/web_push.hpp"
#include "store/account_store.hpp"
#include "store/repo.hpp"

namespace qv {
namespace {

using push::EcKey;

// A bad literal is reported as a test failure and yields an empty string, so the caller goes on
// instead of reading an empty optional.
std::string bytesOf(std::string_view b64) {
  auto out = fromBase64url(b64);
  EXPECT_TRUE(out.has_value()) << b64;
  return out.value_or("");
}

// A random name per instance keeps tests apart, and the directory is deleted with all its content
// when the object goes out of scope.
struct TempDir {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-push-" + newId("", 8));
  TempDir() { std::filesystem::create_directories(dir); }
  ~TempDir() { std::filesystem::remove_all(dir); }
};

// The worked example of the Web Push encryption standard (its appendix A).
namespace example {
const char* plaintext = "When I grow up, I want to be a watermelon";
const char* asPublic = "BP4z9KsN6nGRTbVYI_c7VJSPQTBtkgcy27mlmlMoZIIgDll6e3vCYLocInmYWAmS6TlzAC8wEqKK6PBru3jl7A8";
const char* asPrivate = "yfWPiYE-n46HLnH0KqZOF1fJJU3MYrct3AELtAQ-oRw";
const char* uaPublic = "BCVxsr7N_eNgVRqvHtD0zTZsEc6-VV-JvLexhqUzORcxaOzi6-AYWXvTBHm4bjyPjs7Vd8pZGH6SRpkNtoIAiw4";
const char* salt = "DGv6ra1nlYgDCS1FRnbzlw";
const char* auth = "BTBZMqHH6r4Tts7J_aSIgg";
const char* body =
    "DGv6ra1nlYgDCS1FRnbzlwAAEABBBP4z9KsN6nGRTbVYI_c7VJSPQTBtkgcy27mlmlMoZIIgDll6e3vCYLocInmYWAmS6TlzAC8wEqKK6PBru3jl"
    "7A_yl95bQpu6cVPTpK4Mqgkf1CXztLVBSt2Ks3oZwbuwXPXLWyouBWLVWGNWQexSgSxsj_Qulcy4a-fN";
}  // namespace example

TEST(WebPush, EncryptsTheStandardsWorkedExampleByteForByte) {
  // A fixed sender key and salt take the place of the random ones, which makes the output
  // repeatable and comparable with the published body.
  const EcKey sender = EcKey::fromRaw(bytesOf(example::asPublic), bytesOf(example::asPrivate));
  EXPECT_EQ(base64url(sender.publicRaw()), example::asPublic);
  const push::Recipient ua{bytesOf(example::uaPublic), bytesOf(example::auth)};
  EXPECT_EQ(base64url(push::encryptMessage(example::plaintext, ua, sender, bytesOf(example::salt))), example::body);
}

TEST(WebPush, EachMessageHasItsOwnSaltAndKeyAndOneRecordTooLongIsRefused) {
  const push::Recipient ua{bytesOf(example::uaPublic), bytesOf(example::auth)};
  const std::string a = push::encryptMessage("hello", ua), b = push::encryptMessage("hello", ua);
  // salt 16, record size 4, key id length 1, key 65, then "hello" + delimiter + tag.
  ASSERT_EQ(a.size(), 16u + 4 + 1 + 65 + 5 + 1 + 16);
  // The explicit length of 5 is needed because the literal starts with zero bytes, at which a
  // plain C string would end. The bytes are the record size, 0x1000 = 4096, and the key length,
  // 0x41 = 65.
  EXPECT_EQ(a.substr(16, 5), std::string("\x00\x00\x10\x00\x41", 5));
  // A key and salt used twice would give the same encryption key and nonce for two messages, so
  // both must be new even for the same text and recipient.
  EXPECT_NE(a.substr(0, 16), b.substr(0, 16));
  EXPECT_NE(a.substr(21, 65), b.substr(21, 65));
  EXPECT_THROW(push::encryptMessage(std::string(push::kMaxPlaintext + 1, 'x'), ua), push::CryptoError);
}

TEST(WebPush, KeysOffTheCurveOrOfTheWrongSizeAreRefused) {
  std::string offCurve = bytesOf(example::uaPublic);
  // After the format byte and the 32 bytes of x, byte 40 lies in y. The length and the format stay
  // right, so only the check against the curve equation can refuse the key.
  offCurve[40] ^= 1;
  EXPECT_THROW(EcKey::fromRaw(offCurve), push::CryptoError);
  // One byte short of the 65 that an uncompressed point takes.
  EXPECT_THROW(EcKey::fromRaw(bytesOf(example::uaPublic).substr(0, 64)), push::CryptoError);
  EXPECT_THROW(EcKey::fromRaw(bytesOf(example::auth)), push::CryptoError);
}

// Splits "vapid t=H.C.S, k=K" and checks S over "H.C" with K, as a push service would.
struct Token {
  json header, claims;
  std::string key;
  bool verifies = false;
};

// Returns early with verifies still false when the header is not in the expected form. With
// `tamperedClaims`, the signature is checked over those claims instead, while t.claims still shows
// what was really sent.
Token readVapid(const std::string& value, const std::string& tamperedClaims = "") {
  Token t;
  const size_t tAt = value.find("t="), kAt = value.find(", k=");
  EXPECT_EQ(value.rfind("vapid ", 0), 0u);
  if (tAt == std::string::npos || kAt == std::string::npos) return t;
  // Skips the two characters of "t=" and stops before ", k=", whose four characters are skipped
  // for the key below.
  const std::string jwt = value.substr(tAt + 2, kAt - tAt - 2);
  t.key = value.substr(kAt + 4);
  const size_t d1 = jwt.find('.'), d2 = jwt.rfind('.');
  std::string claims = jwt.substr(d1 + 1, d2 - d1 - 1);
  t.header = json::parse(bytesOf(jwt.substr(0, d1)));
  t.claims = json::parse(bytesOf(claims));
  // Replaced only after the real claims were parsed, so header and signature stay those of the
  // original token.
  if (!tamperedClaims.empty()) claims = base64url(tamperedClaims);
  const std::string raw = bytesOf(jwt.substr(d2 + 1));
  // An ES256 signature in a JWT is r and s of 32 bytes each, joined without any framing.
  if (raw.size() != 64) return t;
  ECDSA_SIG* sig = ECDSA_SIG_new();
  // OpenSSL verifies the DER form, so r and s are put into an ECDSA_SIG first. It takes ownership
  // of both numbers, and ECDSA_SIG_free releases them with it.
  ECDSA_SIG_set0(sig, BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()), 32, nullptr),
                 BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()) + 32, 32, nullptr));
  // A null pointer makes i2d_ECDSA_SIG allocate the buffer, which is why OPENSSL_free must release
  // it.
  unsigned char* der = nullptr;
  const int derLen = i2d_ECDSA_SIG(sig, &der);
  const EcKey pub = EcKey::fromRaw(bytesOf(t.key));
  const std::string signedPart = jwt.substr(0, d1) + "." + claims;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Both calls must return exactly 1: a mismatch gives 0 and some errors give a negative value,
  // which would count as true in a plain test.
  t.verifies = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, pub.get()) == 1 &&
               EVP_DigestVerify(ctx, der, derLen, reinterpret_cast<const unsigned char*>(signedPart.data()),
                                signedPart.size()) == 1;
  EVP_MD_CTX_free(ctx);
  OPENSSL_free(der);
  ECDSA_SIG_free(sig);
  return t;
}

TEST(WebPush, TheVapidTokenIsAnEs256JwtThatVerifiesWithThePublicKeyOnly) {
  const EcKey key = EcKey::generate();
  const std::string value = push::vapidAuthorization(key, "https://push.example.net", "mailto:ops@example.org", 1700);
  const Token t = readVapid(value);
  EXPECT_TRUE(t.verifies);
  EXPECT_EQ(t.key, base64url(key.publicRaw()));
  EXPECT_EQ(t.header, json::parse(R"({"typ":"JWT","alg":"ES256"})"));
  EXPECT_EQ(t.claims, json::parse(R"({"aud":"https://push.example.net","exp":1700,"sub":"mailto:ops@example.org"})"));
  // Another audience under the same signature does not verify.
  EXPECT_FALSE(
      readVapid(value, R"({"aud":"https://evil.example","exp":1700,"sub":"mailto:ops@example.org"})").verifies);
}

TEST(WebPush, EndpointAddresses) {
  struct Case {
    const char* url;
    bool loopbackHttp;
    // The origin becomes the audience of the VAPID token, so a default port is left out of it:
    // port 443 with https gives the same origin as no port.
    const char* origin;  // nullptr: refused
    const char* target;
  };
  const Case cases[] = {
      {"https://push.example.net/wpush/v2/abc?x=1", false, "https://push.example.net", "/wpush/v2/abc?x=1"},
      {"https://push.example.net:8443", false, "https://push.example.net:8443", "/"},
      {"https://push.example.net:443/a", false, "https://push.example.net", "/a"},
      {"http://127.0.0.1:9000/sub/1", true, "http://127.0.0.1:9000", "/sub/1"},
      {"http://[::1]:9000/s", true, "http://[::1]:9000", "/s"},
      {"http://127.0.0.1:9000/sub/1", false, nullptr, ""},  // http only in the trial mode
      {"http://push.example.net/sub", true, nullptr, ""},   // and only on loopback
      {"http://127.0.0.1.example.net/sub", true, nullptr, ""},
      {"https://user:pw@push.example.net/", false, nullptr, ""},
      {"https://push.example.net:0/", false, nullptr, ""},
      {"https://push.example.net:99999/", false, nullptr, ""},
      {"https:///nohost", false, nullptr, ""},
      {"ftp://push.example.net/", true, nullptr, ""},
      {"https://push.example.net/a#frag", false, nullptr, ""},
  };
  for (const auto& c : cases) {
    const auto e = push::Endpoint::parse(c.url, c.loopbackHttp);
    if (!c.origin) {
      EXPECT_FALSE(e.has_value()) << c.url;
      // Nothing was parsed, so the checks below must not read `e`.
      continue;
    }
    ASSERT_TRUE(e.has_value()) << c.url;
    EXPECT_EQ(e->origin(), c.origin) << c.url;
    EXPECT_EQ(e->target, c.target) << c.url;
  }
}

TEST(WebPush, SubscriptionBodies) {
  auto body = [](const std::string& endpoint, const std::string& p256dh, const std::string& auth) {
    return json{
        {"sub", {{"endpoint", endpoint}, {"expirationTime", nullptr}, {"keys", {{"p256dh", p256dh}, {"auth", auth}}}}}};
  };
  const std::string good = example::uaPublic, secret = example::auth;
  EXPECT_TRUE(validPushSubscription(body("https://push.example.net/x", good, secret), false));
  EXPECT_TRUE(validPushSubscription(body("http://127.0.0.1:4000/x", good, secret), true));
  EXPECT_FALSE(validPushSubscription(body("http://127.0.0.1:4000/x", good, secret), false));
  // The whole endpoint is 2073 characters long, 25 for scheme, host and slash plus 2048.
  EXPECT_FALSE(validPushSubscription(body("https://push.example.net/" + std::string(2048, 'a'), good, secret), false));
  EXPECT_FALSE(validPushSubscription(body("https://push.example.net/x", "BExampleKey_-1", secret), false));
  // Seven base64url characters hold five bytes, where the good secret has 16.
  EXPECT_FALSE(validPushSubscription(body("https://push.example.net/x", good, "c2hvcnQ"), false));
  // The exclamation mark is outside the base64url alphabet; it must be refused, not skipped over.
  EXPECT_FALSE(validPushSubscription(body("https://push.example.net/x", good, secret + "!"), false));
  EXPECT_FALSE(validPushSubscription(json{{"sub", "https://push.example.net/x"}}, false));
}

TEST(PushAddresses, OnlyPublicUnicastPassesWithLoopbackApart) {
  using K = push::AddressKind;
  const std::pair<const char*, std::optional<K>> cases[] = {
      // IPv4 ranges and the public addresses at their edges.
      {"1.1.1.1", K::Public},
      {"8.8.8.8", K::Public},
      {"0.0.0.0", K::Internal},
      {"0.255.255.255", K::Internal},
      {"9.255.255.255", K::Public},
      {"10.0.0.1", K::Internal},
      {"10.255.255.255", K::Internal},
      {"11.0.0.0", K::Public},
      {"100.63.255.255", K::Public},
      {"100.64.0.1", K::Internal},
      {"100.127.255.255", K::Internal},
      {"100.128.0.0", K::Public},
      {"126.255.255.255", K::Public},
      {"127.0.0.1", K::Loopback},
      {"127.255.255.254", K::Loopback},
      {"128.0.0.0", K::Public},
      {"169.254.169.254", K::Internal},
      {"169.255.0.1", K::Public},
      {"172.15.255.255", K::Public},
      {"172.16.0.1", K::Internal},
      {"172.31.255.255", K::Internal},
      {"172.32.0.0", K::Public},
      {"192.0.2.1", K::Internal},
      {"192.167.255.255", K::Public},
      {"192.168.1.1", K::Internal},
      {"192.169.0.0", K::Public},
      {"198.18.0.1", K::Internal},
      {"223.255.255.255", K::Public},
      {"224.0.0.1", K::Internal},
      {"239.255.255.255", K::Internal},
      {"240.0.0.1", K::Internal},
      {"255.255.255.255", K::Internal},
      // Shorthand the resolver reads as numbers.
      {"127.1", K::Loopback},
      {"0x7f000001", K::Loopback},
      {"2130706433", K::Loopback},
      {"0177.0.0.1", K::Loopback},
      {"0", K::Internal},
      // IPv6, and IPv4 carried inside it.
      {"::", K::Internal},
      {"::1", K::Loopback},
      {"fe80::1", K::Internal},
      {"febf:ffff::1", K::Internal},
      {"fc00::1", K::Internal},
      {"fdff:ffff::1", K::Internal},
      {"ff02::1", K::Internal},
      {"::ffff:127.0.0.1", K::Loopback},
      {"::ffff:7f00:1", K::Loopback},
      {"::ffff:10.0.0.1", K::Internal},
      {"::ffff:169.254.169.254", K::Internal},
      {"::ffff:8.8.8.8", K::Public},
      {"::127.0.0.1", K::Internal},
      {"64:ff9b::a9fe:a9fe", K::Internal},
      {"64:ff9b::808:808", K::Public},
      {"2001:db8::1", K::Internal},
      {"2002:a00:1::1", K::Internal},
      {"2606:4700:4700::1111", K::Public},
      {"2a00:1450:4001:80b::200a", K::Public},
      {"4000::1", K::Internal},
      // Names: this machine's are known, others wait for their lookup.
      {"localhost", K::Loopback},
      {"LocalHost.", K::Loopback},
      {"push.localhost", K::Loopback},
      {"localhost.example.net", std::nullopt},
      {"push.example.net", std::nullopt},
      {"1.2.3.4.example.net", std::nullopt},
  };
  for (const auto& [host, kind] : cases) EXPECT_EQ(push::knownKindOf(host), kind) << host;
  // The second argument is the trial mode. It opens loopback and nothing else: internal addresses
  // stay refused with it on.
  EXPECT_TRUE(push::mayReceivePush(K::Public, false));
  EXPECT_FALSE(push::mayReceivePush(K::Loopback, false));
  EXPECT_TRUE(push::mayReceivePush(K::Loopback, true));
  EXPECT_FALSE(push::mayReceivePush(K::Internal, true));
}

TEST(WebPush, SubscriptionEndpointsInsideTheNetworkAreRefused) {
  // Judges the endpoint when the subscription is handed in. Names other than localhost and those
  // under it pass here, because what they resolve to is known only when sending; the address check
  // is needed again then.
  struct Case {
    const char* endpoint;
    bool accepted, acceptedInTrial;
  };
  const Case cases[] = {
      {"https://push.example.net/x", true, true},
      {"https://8.8.8.8/x", true, true},
      {"https://[2606:4700:4700::1111]/x", true, true},
      {"https://localhost.example.net/x", true, true},  // a name: judged when sending
      {"https://127.0.0.1/x", false, true},
      {"https://127.1:8443/x", false, true},
      {"https://2130706433/x", false, true},
      {"https://[::1]/x", false, true},
      {"https://[::ffff:127.0.0.1]/x", false, true},
      {"https://localhost/x", false, true},
      {"https://push.LOCALHOST./x", false, true},
      {"http://localhost:9000/x", false, true},
      {"https://10.0.0.1/x", false, false},
      {"https://172.20.1.1/x", false, false},
      {"https://192.168.0.10/x", false, false},
      {"https://169.254.169.254/latest/meta-data", false, false},
      {"https://100.100.100.200/x", false, false},
      {"https://0.0.0.0/x", false, false},
      {"https://[fd12:3456::1]/x", false, false},
      {"https://[fe80::1]/x", false, false},
      {"https://[::ffff:192.168.0.1]/x", false, false},
      {"https://[ff02::1]/x", false, false},
  };
  for (const auto& c : cases) {
    const json body = {
        {"sub", {{"endpoint", c.endpoint}, {"keys", {{"p256dh", example::uaPublic}, {"auth", example::auth}}}}}};
    EXPECT_EQ(validPushSubscription(body, false), c.accepted) << c.endpoint;
    EXPECT_EQ(validPushSubscription(body, true), c.acceptedInTrial) << c.endpoint << " (trial)";
  }
}

TEST(VapidKeyFile, MadeOnceReadableByItsOwnerOnlyAndKeptAcrossStarts) {
  TempDir tmp;
  const auto file = tmp.dir / "push-key.pem";
  const std::string first = EcKey(push::loadOrCreateVapidKey(file)).publicRaw();
  // The `struct` keyword is needed because the function stat hides the type of the same name.
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask removes the file-type bits from st_mode and leaves the permissions: read and write
  // for the owner, nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A new key would make the service a stranger to existing subscriptions, which are bound to the
  // public key they were made with.
  EXPECT_EQ(push::loadOrCreateVapidKey(file).publicRaw(), first);
  EXPECT_EQ(first.size(), 65u);
}

TEST(VapidKeyFile, AnUnreadableKeyStopsTheStartAndIsNotReplaced) {
  TempDir tmp;
  const auto file = tmp.dir / "push-key.pem";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // key is loaded.
  std::ofstream(file) << "not a key";
  EXPECT_THROW(push::loadOrCreateVapidKey(file), std::runtime_error);
  std::ifstream in(file);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "not a key");
}

// A person with two subscriptions, and a fake push service answering by endpoint.
struct SenderRig {
  TempDir tmp;
  Repo repo{(tmp.dir / "quorvel.db").string()};
  AccountStore subs{repo.db()};
  User user = repo.createUser("mia@example.org", "Mia");
  std::map<std::string, int> answers;  // endpoint → status
  std::vector<std::pair<std::string, push::Headers>> posts;
  std::mutex mu;
  push::PushSender sender{
      repo, EcKey::generate(), false,
      [this](const push::Endpoint& e, const push::Headers& h, std::string_view, const push::StopFlag&) {
        // Posts to several subscriptions may run at the same time, so the lock covers both the
        // record of the post and the lookup of its answer.
        std::lock_guard lock(mu);
        const std::string url = e.origin() + e.target;
        posts.emplace_back(url, h);
        // An endpoint without an entry in `answers` is accepted with 201.
        return push::PostOutcome{answers.count(url) ? answers[url] : 201, ""};
      }};

  // Saves directly to the store without the checks on a new subscription, so tests can also store
  // endpoints that those would refuse.
  void subscribe(const std::string& endpoint, const std::string& userId = "") {
    json sub = {{"endpoint", endpoint}, {"keys", {{"p256dh", example::uaPublic}, {"auth", example::auth}}}};
    subs.savePushSubscription(userId.empty() ? user.id : userId, endpoint, sub, 10);
  }
  std::vector<std::string> endpoints() {
    std::vector<std::string> out;
    for (const auto& s : subs.pushSubscriptionsOf(user.id)) out.push_back(s["endpoint"]);
    return out;
  }
  void send(const std::string& prio, json prefs = json::object()) {
    json p = json{{"delivery", {{"inApp", true}, {"push", true}, {"email", false}}}, {"quiet", nullptr}};
    // update replaces top-level keys whole: passing {"delivery": {"push": false}} leaves a
    // delivery object with only push in it.
    p.update(prefs);
    sender.queue({user.id, p, true, false, json{{"title", "Hello"}, {"prio", prio}}, 0, ""});
    // Waits for the queue to be worked off, so that tests can then read `posts` without the lock.
    sender.waitIdle();
  }
};

TEST(PushSender, SendsToEverySubscriptionWithVapidTtlAndEncoding) {
  SenderRig rig;
  rig.subscribe("https://a.example.net/1");
  rig.subscribe("https://b.example.net/2");
  rig.send("normal");
  ASSERT_EQ(rig.posts.size(), 2u);
  // Posted at once, so in no set order.
  std::sort(rig.posts.begin(), rig.posts.end());
  EXPECT_EQ(rig.posts[0].first, "https://a.example.net/1");
  EXPECT_EQ(rig.posts[1].first, "https://b.example.net/2");
  // Made into a map for lookup by name; the headers arrive as a list of pairs.
  std::map<std::string, std::string> headers(rig.posts[1].second.begin(), rig.posts[1].second.end());
  EXPECT_EQ(headers["Content-Encoding"], "aes128gcm");
  EXPECT_EQ(headers["TTL"], "86400");
  const Token t = readVapid(headers["Authorization"]);
  EXPECT_TRUE(t.verifies);
  // The audience is the origin of this endpoint, so subscriptions at different push services need
  // different tokens, all signed with the sender's one key.
  EXPECT_EQ(t.claims["aud"], "https://b.example.net");
  EXPECT_EQ(t.key, rig.sender.publicKey());
}

TEST(PushSender, WhatThePreferencesHoldBackIsNotSent) {
  SenderRig rig;
  rig.subscribe("https://a.example.net/1");
  rig.send("low");
  // Critical gets through quiet hours, as the last case shows, but not past a person who has
  // switched push off.
  rig.send("critical", {{"delivery", {{"push", false}}}});
  // Quiet all day long but for one minute: only critical passes.
  rig.send("high", {{"quiet", {{"from", "00:00"}, {"to", "23:59"}}}});
  EXPECT_TRUE(rig.posts.empty());
  rig.send("critical", {{"quiet", {{"from", "00:00"}, {"to", "23:59"}}}});
  EXPECT_EQ(rig.posts.size(), 1u);
}

TEST(PushSender, QuietHoursReadTheAccountsZoneElseTheEvents) {
  SenderRig rig;
  rig.subscribe("https://a.example.net/1");
  const json quiet = {{"quiet", {{"from", "22:30"}, {"to", "07:00"}}}};
  // 14:00 UTC lies outside the quiet hours from 22:30 to 07:00, while the same moment in Tokyo,
  // nine hours ahead, lies inside them. The zone alone therefore decides whether the push goes
  // out.
  const int64_t utc14 = 14 * 3600 * 1000;  // 23:00 in Tokyo
  auto notice = [&] {
    return push::PushNotice{rig.user.id, quiet, true, false, json{{"prio", "normal"}}, utc14, "Asia/Tokyo"};
  };
  rig.sender.queue(notice());
  rig.sender.waitIdle();
  EXPECT_TRUE(rig.posts.empty());
  // The notice still names Tokyo; once the account has a zone of its own, that one counts instead.
  rig.user.tz = "UTC";
  rig.repo.saveUser(rig.user);
  rig.sender.queue(notice());
  rig.sender.waitIdle();
  EXPECT_EQ(rig.posts.size(), 1u);
}

TEST(PushSender, ASubscriptionItsServiceNoLongerKnowsIsDroppedOthersStay) {
  SenderRig rig;
  // 404 and 410 say that the subscription is gone for good. 503 may pass, so that subscription
  // must survive.
  for (auto [url, status] : {std::pair{"https://gone.example.net/1", 410},
                             {"https://unknown.example.net/2", 404},
                             {"https://busy.example.net/3", 503},
                             {"https://fine.example.net/4", 201}}) {
    rig.subscribe(url);
    rig.answers[url] = status;
  }
  rig.send("normal");
  EXPECT_EQ(rig.posts.size(), 4u);
  EXPECT_EQ(rig.endpoints(), (std::vector<std::string>{"https://busy.example.net/3", "https://fine.example.net/4"}));
  // Not retried: the next notification is one post per remaining subscription.
  rig.send("normal");
  // Four posts from the first notification plus two from the second; a retry of the 503 would make
  // it more.
  EXPECT_EQ(rig.posts.size(), 6u);
}

TEST(PushSender, StopsWithWorkStillQueued) {
  SenderRig rig;
  rig.subscribe("https://a.example.net/1");
  // Nothing is checked after the loop: the test passes if the rig's destructor returns with
  // notices still waiting.
  for (int i = 0; i < 50; ++i)
    rig.sender.queue({rig.user.id, json::object(), true, true, json{{"title", "x"}, {"prio", "normal"}}, 0, ""});
  // Leaving the scope joins the worker without waiting for the whole queue.
}

TEST(PushSender, APushServiceThatNeverAnswersHoldsUpNeitherOtherPeopleNorTheStop) {
  SenderRig rig;
  const User noor = rig.repo.createUser("noor@example.org", "Noor");
  rig.subscribe("https://slow.example.net/1");
  rig.subscribe("https://fine.example.net/2", noor.id);
  // Declared outside the inner scope, because the post function uses these until the sender's
  // destructor has joined its threads.
  std::mutex mu;
  std::condition_variable posted;
  int slowPosts = 0, abandonedAtTheStop = 0;
  bool noorReached = false;
  {
    push::PushSender sender(
        rig.repo, EcKey::generate(), false,
        [&](const push::Endpoint& e, const push::Headers&, std::string_view, const push::StopFlag& stop) {
          std::unique_lock lock(mu);
          if (e.host == "fine.example.net") {
            noorReached = true;
            posted.notify_all();
            return push::PostOutcome{201, ""};
          }
          ++slowPosts;
          // Released while waiting, or the post to the other person would block on this mutex and
          // the test would fail for a reason of its own.
          lock.unlock();
          // The stop flag's descriptor becomes readable when the flag is raised, which ends the
          // wait at once. The 30 s limit keeps a stop that never comes from hanging the test.
          pollfd p{stop.fd(), POLLIN, 0};
          (void)poll(&p, 1, 30'000);
          lock.lock();
          if (stop.raised()) ++abandonedAtTheStop;
          return push::PostOutcome{0, "stopped"};
        });
    // More of Mia's notifications than the whole queue holds pile up behind her push service.
    auto notice = [](const std::string& userId) {
      return push::PushNotice{userId, json::object(), true, true, json{{"prio", "normal"}}, 0, ""};
    };
    for (int i = 0; i < 2000; ++i) sender.queue(notice(rig.user.id));
    // Queued last, behind more notices than fit. It must still be accepted, so one person's
    // surplus may not use up the room of others.
    sender.queue(notice(noor.id));
    // Declared after the sender and so released before the sender's destructor runs. The stalled
    // post needs this mutex to finish, and joining it while the lock is held would never end.
    std::unique_lock lock(mu);
    // The predicate also covers a post made before the wait begins, whose notification would
    // otherwise be missed.
    EXPECT_TRUE(posted.wait_for(lock, std::chrono::seconds(20), [&] { return noorReached; }));
    // One person's pushes go out one at a time: hers hold one sender, not all.
    EXPECT_EQ(slowPosts, 1);
  }
  // Leaving the scope abandoned her push in flight and dropped her queued ones.
  EXPECT_EQ(abandonedAtTheStop, 1);
  // Still one: her remaining notices were not started during the shutdown. The threads are joined
  // by now, so no lock is needed.
  EXPECT_EQ(slowPosts, 1);
}

TEST(PushSender, PayloadCarriesWhatTheWorkerShows) {
  json n = {{"id", "nt1"},   {"type", "task"},     {"title", "Book the band"}, {"body", "Ada gave you this task."},
            {"ctx", "Gala"}, {"link", "task/ta1"}, {"prio", "high"},           {"count", 3},
            {"ts", 5}};
  // type, ctx and ts are left out and the event id is added as eid. Parsed objects are compared,
  // so the order of keys does not matter.
  EXPECT_EQ(push::pushPayload(n, "evGala"),
            json::parse(R"({"title":"Book the band","body":"Ada gave you this task.","id":"nt1","count":3,
                            "prio":"high","link":"task/ta1","eid":"evGala"})"));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A listening socket on 127.0.0.1 at a free port, which `port` is set to.
int listenOnLoopback(std::string& port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in `addr` is still 0, which lets the system choose a free one; getsockname then tells
  // which it was.
  bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(listener, 16);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  port = std::to_string(ntohs(addr.sin_port));
  return listener;
}

// A TLS listener on loopback with a self-signed certificate for "localhost":
// no trusted authority signed it, so a careful client hangs up in the handshake.
struct UntrustedTlsServer {
  int listener = -1;
  std::string port;
  std::atomic<bool> requestSeen{false};
  std::thread thread;

  // Key and certificate are made in memory, and the certificate is valid for an hour. Subject and
  // issuer are the same name, signed with its own key. It matches the host the client asks for and
  // its dates are in order, so the missing authority is the reason left to refuse it.
  UntrustedTlsServer() {
    EVP_PKEY* key = EVP_EC_gen("prime256v1");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    // The context holds its own references to certificate and key, so these can be released here.
    X509_free(cert);
    EVP_PKEY_free(key);

    listener = listenOnLoopback(port);
    // Serves exactly one connection and then frees the context it was given. A test has to connect
    // once, or the join in the destructor waits for ever in accept.
    thread = std::thread([this, ctx] {
      const int fd = accept(listener, nullptr, nullptr);
      if (fd >= 0) {
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        char buf[64];
        // Set only if the handshake succeeds and application data follows; a client that hangs up
        // during the handshake leaves it false.
        if (SSL_accept(ssl) == 1 && SSL_read(ssl, buf, sizeof buf) > 0) requestSeen = true;
        SSL_free(ssl);
        close(fd);
      }
      SSL_CTX_free(ctx);
    });
  }
  // Whether an HTTP request came through, once the one connection is over.
  bool sawRequest() {
    // The join comes first, so the flag is read after the connection has ended and not while a
    // request could still arrive.
    if (thread.joinable()) thread.join();
    return requestSeen;
  }
  ~UntrustedTlsServer() {
    if (thread.joinable()) thread.join();
    close(listener);
  }
};

TEST(WebPush, AnEndpointWhoseCertificateIsNotTrustedGetsNothing) {
  UntrustedTlsServer server;
  const auto endpoint = push::Endpoint::parse("https://localhost:" + server.port + "/sub", true);
  ASSERT_TRUE(endpoint.has_value());
  // Status 0 means that no HTTP answer was received. The default stop flag is not raised by anyone
  // here, so only the refused handshake or the 5 s limit can end the post.
  const push::PostOutcome out = push::postTo(*endpoint, {}, "secret body", std::chrono::seconds(5), push::StopFlag());
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.problem, "TLS handshake failed");
  EXPECT_FALSE(server.sawRequest());
}

// A plain TCP receiver on loopback that counts connections and answers each
// "201 Created", TLS or not, so a client reaching it never waits.
struct LoopbackReceiver {
  std::string port;
  // Must stay below `port`: members are initialised in order of declaration, and this call writes
  // the port into that string.
  int listener = listenOnLoopback(port);
  std::atomic<int> connections{0};
  std::atomic<bool> stopping{false};
  std::thread thread;

  LoopbackReceiver() {
    thread = std::thread([this] {
      while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        // The 50 ms limit lets the loop see `stopping` even when nobody connects, so the
        // destructor's join ends soon.
        if (poll(&p, 1, 50) != 1) continue;
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        // Counted before the answer is sent. A client that has its answer, or sees the hang-up,
        // has therefore been counted already.
        ++connections;
        char buf[4096];
        (void)recv(fd, buf, sizeof buf, 0);
        const std::string answer = "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n";
        (void)send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(fd);
      }
    });
  }
  ~LoopbackReceiver() {
    stopping = true;
    thread.join();
    close(listener);
  }
};

TEST(PushSender, NamesAndShorthandsThatResolveToLoopbackGetNoRequestOutsideTheTrialMode) {
  LoopbackReceiver receiver;
  SenderRig rig;
  // Stored as they are: a name that resolves inside passes the subscription check.
  const std::vector<std::string> endpoints = {"https://localhost:" + receiver.port + "/a",
                                              "https://127.1:" + receiver.port + "/b",
                                              "https://[::ffff:127.0.0.1]:" + receiver.port + "/c"};
  for (const auto& url : endpoints) rig.subscribe(url);
  auto sendWith = [&](bool trialMode) {
    // Without a post function of its own this sender uses the real network path, lookup and
    // address check included.
    push::PushSender sender(rig.repo, EcKey::generate(), trialMode);
    sender.queue({rig.user.id, json::object(), true, true, json{{"title", "x"}, {"prio", "normal"}}, 0, ""});
    sender.waitIdle();
  };
  sendWith(false);
  // Counts connections, not requests: the address must be refused before connecting, since even an
  // opened connection would reach a service on this machine.
  EXPECT_EQ(receiver.connections, 0);
  // Kept, as when a push service cannot be reached: the name may resolve to a public address later.
  EXPECT_EQ(rig.endpoints(), endpoints);
  // The same subscriptions do reach the receiver where loopback is allowed.
  sendWith(true);
  // One connection per endpoint, three in all. The receiver speaks no TLS, so these posts fail,
  // but having connected is what counts here.
  EXPECT_EQ(receiver.connections, static_cast<int>(endpoints.size()));
}

// A receiver on loopback that answers each connection with `opening`, then one
// byte of `drip` every 100 ms and never more: the answer never completes.
struct DrippingReceiver {
  std::string port;
  // Must stay below `port`, which this initialiser fills.
  int listener = listenOnLoopback(port);
  std::string opening, drip;
  std::atomic<int> connections{0};
  std::atomic<bool> stopping{false};
  std::thread thread;

  DrippingReceiver(std::string opening, std::string drip) : opening(std::move(opening)), drip(std::move(drip)) {
    // Started in the constructor's body, when all members, the thread included, have been
    // constructed; serve reads them from its first step.
    thread = std::thread([this] { serve(); });
  }
  void serve() {
    std::vector<int> open;
    while (!stopping) {
      pollfd p{listener, POLLIN, 0};
      // The timeout also sets the pace: a round without a new connection takes 100 ms and then
      // sends one byte to every open one.
      if (poll(&p, 1, 100) == 1) {
        const int fd = accept(listener, nullptr, nullptr);
        // With an empty opening, send returns 0, which still counts as success, so a silent
        // receiver keeps its connection too. MSG_NOSIGNAL keeps a client that has hung up from
        // ending the test process with SIGPIPE.
        if (fd >= 0 && send(fd, opening.data(), opening.size(), MSG_NOSIGNAL) >= 0) {
          open.push_back(fd);
          ++connections;
        }
      }
      for (int fd : open)
        if (!drip.empty()) (void)send(fd, drip.data(), 1, MSG_NOSIGNAL);
    }
    for (int fd : open) close(fd);
  }
  // Hangs up every connection, which ends any wait for it.
  void stop() {
    // The sockets are closed at the end of serve, after the join request; calling this twice is
    // fine, as the destructor does after outcomeWithin.
    stopping = true;
    if (thread.joinable()) thread.join();
  }
  ~DrippingReceiver() {
    stop();
    close(listener);
  }
};

// The outcome of a post to `receiver`, or nullopt when none came within a
// generous bound (the receiver then hangs up, so the post does end).
std::optional<push::PostOutcome> outcomeWithin(std::chrono::seconds bound, DrippingReceiver& receiver,
                                               std::future<push::PostOutcome>& post) {
  if (post.wait_for(bound) == std::future_status::ready) return post.get();
  receiver.stop();
  // Collected and thrown away: the receiver has hung up, so the post comes to an end, and the
  // caller learns from nullopt that it was too late.
  post.get();
  return std::nullopt;
}

TEST(WebPush, AReceiverThatStallsOrDripsGetsNoMoreThanTheWholeRequestsTime) {
  struct Case {
    const char* name;
    const char* scheme;
    std::string opening, drip;
  };
  // A byte every 100 ms would keep a limit on each single read from ever running out; only a limit
  // on the whole request ends these. The strings with zero bytes are built with explicit lengths,
  // as a plain literal would be cut at the first zero.
  const Case cases[] = {
      {"silent", "http", "", ""},
      {"status line a digit at a time", "http", "HTTP/1.1 2", "0"},
      // A TLS record header announcing 16 KiB, then its body a byte at a time.
      {"TLS handshake a byte at a time", "https", std::string("\x16\x03\x03\x40\x00", 5), std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    for (const bool stopped : {false, true}) {
      const std::string name = std::string(c.name) + (stopped ? ", then the stop" : "");
      DrippingReceiver receiver(c.opening, c.drip);
      const auto endpoint = push::Endpoint::parse(std::string(c.scheme) + "://localhost:" + receiver.port + "/s", true);
      ASSERT_TRUE(endpoint.has_value());
      push::StopFlag stop;
      auto post = std::async(std::launch::async, [&] {
        // With the stop, the limit is 600 s, far beyond the 20 s allowed below, so only the stop
        // can end the post in time. Without it, the 1 s limit has to.
        return push::postTo(*endpoint, {}, "body", std::chrono::seconds(stopped ? 600 : 1), stop);
      });
      if (stopped) {
        // Waits up to 10 s (200 times 50 ms) for the connection, so that the stop meets a request
        // in progress and not one that has yet to begin.
        for (int i = 0; i < 200 && receiver.connections == 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.raise();
      }
      const auto out = outcomeWithin(std::chrono::seconds(20), receiver, post);
      if (!out) {
        ADD_FAILURE() << name << ": still waiting after 20 s";
        // There is no outcome to read, and the remaining cases are still worth running.
        continue;
      }
      EXPECT_EQ(out->status, 0) << name;
      EXPECT_EQ(out->problem, stopped ? "stopped" : "timed out") << name;
    }
  }
}

// More accounts than there are senders, each with ten subscriptions at a
// receiver that takes the connection and never answers, and three notices each
// queued before another person's: that person's push goes out after one
// request's time at most, not behind every stalled one.
TEST(PushSender, ManyAccountsOfStalledReceiversHoldUpNoOneElsesPush) {
  // Empty opening and drip: connections are accepted and held open without a single byte in
  // answer.
  DrippingReceiver stalled("", "");
  LoopbackReceiver answering;
  SenderRig rig;
  std::vector<std::string> stalling;
  for (int a = 0; a < 10; ++a) {
    const std::string id = rig.repo.createUser("stall" + std::to_string(a) + "@example.org", "S").id;
    // Ten accounts with ten subscriptions and three notices each make 300 stalled requests.
    // Handled strictly in turn at 10 s each, they would take 50 minutes.
    for (int s = 0; s < 10; ++s)
      rig.subscribe("http://127.0.0.1:" + stalled.port + "/" + std::to_string(a) + "-" + std::to_string(s), id);
    stalling.push_back(id);
  }
  rig.subscribe("http://127.0.0.1:" + answering.port + "/mia");
  auto notice = [](const std::string& userId) {
    return push::PushNotice{userId, json::object(), true, true, json{{"prio", "normal"}}, 0, ""};
  };
  // Trial mode is needed for plain http to loopback. Declared after the receivers and the rig,
  // this sender is destroyed first and gives up its stalled requests while what they use still
  // exists.
  push::PushSender sender(rig.repo, EcKey::generate(), true);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i)
    for (const auto& id : stalling) sender.queue(notice(id));
  sender.queue(notice(rig.user.id));
  // One request may take 10 s; waiting behind each stalled one took minutes.
  const auto bound = std::chrono::seconds(60);
  // Polls the receiver instead of calling waitIdle, which would also wait for the stalled
  // requests.
  while (answering.connections == 0 && std::chrono::steady_clock::now() - start < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(answering.connections, 1);
}

}  // namespace
}  // namespace qv
