#pragma once
// Push: the configured public key, stored subscriptions, and a test
// notification on the person's open sockets (no push service is reached).
#include <string>

#include "auth/auth.hpp"
#include "event/hub.hpp"
#include "store/account_store.hpp"

namespace qv {

class PushApi {
 public:
  PushApi(std::string publicKey, AccountStore& store, Hub& hub)
      : key_(std::move(publicKey)), store_(store), hub_(hub) {}
  Answer key() const { return Answer::ok({{"key", key_}}); }
  Answer subscribe(const User& user, const json& body);
  Answer test(const User& user, int64_t now);

 private:
  std::string key_;
  AccountStore& store_;
  Hub& hub_;
};

// Whether a body is {sub: {endpoint: https URL, keys: {p256dh, auth}}}.
bool validPushSubscription(const json& body);

}  // namespace qv
