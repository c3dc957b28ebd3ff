#pragma once
// Sends each notification a person's preferences allow to push to that
// person's subscriptions, on a few threads of its own: the event that made the
// notification only queues it and never waits for a push service. One
// person's notifications go out one at a time, each to all of the person's
// subscriptions at once, so a notice takes one request's time however many
// of them stall; people take turns, so those whose pushes stall wait behind
// everyone else rather than ahead. The stop abandons what is in flight and
// drops what is queued.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "doc/event_doc.hpp"
#include "push/push_endpoint.hpp"
#include "push/stop_flag.hpp"
#include "push/web_push.hpp"
#include "store/account_store.hpp"
#include "store/repo.hpp"

namespace qv::push {

// One notification for one person, with what decides whether it goes out.
struct PushNotice {
  std::string userId;
  json prefs;           // the member's preferences over the defaults
  bool bypass = true;   // the event lets critical notifications through quiet hours
  bool always = false;  // asked for by the person (the test notification)
  json payload;         // what the service worker shows
  int64_t at = 0;
  std::string eventZone;  // quiet hours' clock when the account names no zone
};

class PushSender {
 public:
  using Post = std::function<PostOutcome(const Endpoint&, const Headers&, std::string_view body, const StopFlag&)>;
  PushSender(Repo& repo, EcKey key, bool allowLoopbackHttp, Post post = defaultPost);
  ~PushSender();
  PushSender(const PushSender&) = delete;
  PushSender& operator=(const PushSender&) = delete;

  // The VAPID public key, base64url: what subscriptions are made against.
  std::string publicKey() const { return publicKey_; }
  bool allowsLoopbackHttp() const { return allowLoopbackHttp_; }

  // Called under the event's lock with the notifications of one change.
  void queueNotices(const EventDoc& doc, const std::vector<std::pair<std::string, json>>& notifs);
  void queue(PushNotice notice);
  // Returns once everything queued so far has been handled (tests).
  void waitIdle();

  static PostOutcome defaultPost(const Endpoint& to, const Headers& headers, std::string_view body,
                                 const StopFlag& stop);

 private:
  void run();
  // The next notice of the person whose turn it is; the lock is held.
  PushNotice takeNext();
  void deliver(const PushNotice& notice);
  void sendTo(const std::string& userId, const json& sub, const std::string& plaintext);

  Repo& repo_;
  AccountStore subs_;
  EcKey key_;
  std::string publicKey_;
  bool allowLoopbackHttp_;
  Post post_;

  StopFlag stop_;
  std::mutex mu_;
  std::condition_variable wake_, idle_;
  std::unordered_map<std::string, std::deque<PushNotice>> queuedOf_;  // person → notices, oldest first
  size_t queued_ = 0;                                                 // notices in queuedOf_
  std::deque<std::string> turns_;            // people with a notice queued and none in flight, in turn
  std::unordered_set<std::string> sending_;  // people a sender holds a notice of
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// The message the service worker reads (title, body, id, count, prio, link, eid).
json pushPayload(const json& notification, const std::string& eventId);

}  // namespace qv::push
