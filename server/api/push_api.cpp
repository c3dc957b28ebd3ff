/*
 * Checks and stores push subscriptions and sends a test notification. A subscription passes
 * through validPushSubscription first, and subscribe relies on that check when it indexes the body
 * directly. The test goes out over the hub to open sockets and, when there is a sender, through
 * its queue as a push.
 */
#include "api/push_api.hpp"

#include <algorithm>
#include <cctype>

#include "core/secrets.hpp"
#include "event/rights.hpp"
#include "push/address_policy.hpp"

namespace qv {

namespace {

constexpr size_t kMaxEndpoint = 2048;
constexpr size_t kMaxSubscriptions = 10;

// base64url text of exactly `bytes` bytes.
bool base64urlBytes(const json& v, size_t bytes) {
  if (!v.is_string()) return false;
  const auto decoded = fromBase64url(v.get_ref<const std::string&>());
  return decoded && decoded->size() == bytes;
}

// The length is checked before the bytes are read as a key; fromRaw reports bytes it cannot use by
// throwing, which becomes a plain false here.
bool curvePoint(const json& v) {
  if (!base64urlBytes(v, 65)) return false;
  try {
    push::EcKey::fromRaw(*fromBase64url(v.get_ref<const std::string&>()));
    return true;
  } catch (const push::CryptoError&) {
    return false;
  }
}

// An endpoint on an address the service may not send to; a name that
// resolves inside is caught when sending.
bool knownUnreachable(const push::Endpoint& endpoint) {
  // No kind means the host cannot be judged yet, so it passes here.
  const auto kind = push::knownKindOf(endpoint.host);
  return kind && !push::mayReceivePush(*kind, endpoint.loopbackAllowed);
}

}  // namespace

bool validPushSubscription(const json& body, bool allowLoopbackHttp) {
  // The body must be a JSON object, since value() throws on other types. Below that, a missing
  // field becomes null and fails the same type check as a wrong one.
  const json sub = body.value("sub", json());
  if (!sub.is_object()) return false;
  const json endpoint = sub.value("endpoint", json());
  if (!endpoint.is_string()) return false;
  const std::string& url = endpoint.get_ref<const std::string&>();
  if (url.size() > kMaxEndpoint) return false;
  const auto parsed = push::Endpoint::parse(url, allowLoopbackHttp);
  if (!parsed || knownUnreachable(*parsed)) return false;
  // Leaves only visible ASCII: spaces, control characters and bytes from 0x7F up are refused.
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c >= 0x7F; })) return false;
  const json keys = sub.value("keys", json());
  return keys.is_object() && curvePoint(keys.value("p256dh", json())) && base64urlBytes(keys.value("auth", json()), 16);
}

Answer PushApi::subscribe(const User& user, const json& body) {
  // Without a sender, loopback http endpoints are refused.
  if (!validPushSubscription(body, sender_ && sender_->allowsLoopbackHttp()))
    return Answer::error(400, "Invalid push subscription.");
  const json& sub = body["sub"];
  // Rebuilt from the known fields, so extra ones a client sends are not stored.
  json kept = {{"endpoint", sub["endpoint"]},
               {"expirationTime", sub.value("expirationTime", json())},
               {"keys", {{"p256dh", sub["keys"]["p256dh"]}, {"auth", sub["keys"]["auth"]}}}};
  store_.savePushSubscription(user.id, sub["endpoint"], kept, kMaxSubscriptions);
  return Answer::ok({{"ok", true}});
}

Answer PushApi::test(const User& user, int64_t now) {
  json n = {{"id", newId("nt", 12)},
            {"type", "system"},
            {"title", "Test notification"},
            {"body", "Notifications reach this device."},
            {"ctx", ""},
            {"link", "myday"},
            {"prio", "normal"},
            {"ts", now}};
  hub_.sendToUser(user.id, [&](const EventDoc& doc) {
    // Copied for each event document, so n keeps its empty ctx for the push below while both carry
    // the same id.
    json inEvent = n;
    inEvent["ctx"] = textField(doc.meta(), "title");
    return json{{"t", "notif"}, {"n", inEvent}};
  });
  if (sender_) sender_->queue({user.id, json::object(), true, true, push::pushPayload(n, ""), now, ""});
  return Answer::ok({{"ok", true}});
}

}  // namespace qv
