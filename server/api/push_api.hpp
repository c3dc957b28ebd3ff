#pragma once
// Push: the service's public key, stored subscriptions, and a test
// notification on the person's open sockets and as a push.
#include <string>

#include "auth/auth.hpp"
#include "event/hub.hpp"
#include "push/push_sender.hpp"
#include "store/account_store.hpp"

namespace qv {

class PushApi {
 public:
  // Without a sender (tests of other routes) the key is empty and nothing is pushed.
  PushApi(push::PushSender* sender, AccountStore& store, Hub& hub) : sender_(sender), store_(store), hub_(hub) {}
  Answer key() const { return Answer::ok({{"key", sender_ ? sender_->publicKey() : ""}}); }
  Answer subscribe(const User& user, const json& body);
  Answer test(const User& user, int64_t now);

 private:
  push::PushSender* sender_;
  AccountStore& store_;
  Hub& hub_;
};

// Whether a body is {sub: {endpoint: https URL, keys: {p256dh, auth}}}, the
// keys a P-256 point and a 16-byte secret; an http endpoint on a loopback
// address passes only with `allowLoopbackHttp` (the local trial mode).
bool validPushSubscription(const json& body, bool allowLoopbackHttp);

}  // namespace qv
