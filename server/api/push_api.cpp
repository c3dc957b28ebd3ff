#include "api/push_api.hpp"

#include <algorithm>
#include <cctype>

#include "core/secrets.hpp"
#include "event/rights.hpp"

namespace qv {

namespace {

constexpr size_t kMaxEndpoint = 2048;
constexpr size_t kMaxSubscriptions = 10;

bool base64urlText(const json& v) {
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  return !s.empty() && s.size() <= 512 && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '=';
  });
}

}  // namespace

bool validPushSubscription(const json& body) {
  const json sub = body.value("sub", json());
  if (!sub.is_object()) return false;
  const json endpoint = sub.value("endpoint", json());
  if (!endpoint.is_string()) return false;
  const std::string& url = endpoint.get_ref<const std::string&>();
  if (url.rfind("https://", 0) != 0 || url.size() <= 8 || url.size() > kMaxEndpoint) return false;
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; })) return false;
  const json keys = sub.value("keys", json());
  return keys.is_object() && base64urlText(keys.value("p256dh", json())) && base64urlText(keys.value("auth", json()));
}

Answer PushApi::subscribe(const User& user, const json& body) {
  if (!validPushSubscription(body)) return Answer::error(400, "Invalid push subscription.");
  const json& sub = body["sub"];
  json kept = {{"endpoint", sub["endpoint"]},
               {"expirationTime", sub.value("expirationTime", json())},
               {"keys", {{"p256dh", sub["keys"]["p256dh"]}, {"auth", sub["keys"]["auth"]}}}};
  store_.savePushSubscription(user.id, sub["endpoint"], kept, kMaxSubscriptions);
  return Answer::ok({{"ok", true}});
}

Answer PushApi::test(const User& user, int64_t now) {
  const std::string id = newId("nt", 12);
  hub_.sendToUser(user.id, [&](const EventDoc& doc) {
    json n = {{"id", id},
              {"type", "system"},
              {"title", "Test notification"},
              {"body", "Notifications reach this device."},
              {"ctx", textField(doc.meta(), "title")},
              {"link", "myday"},
              {"prio", "normal"},
              {"ts", now}};
    return json{{"t", "notif"}, {"n", n}};
  });
  return Answer::ok({{"ok", true}});
}

}  // namespace qv
