#include "push/push_sender.hpp"

#include "core/log_line.hpp"
#include "core/secrets.hpp"
#include "core/text.hpp"
#include "event/rights.hpp"
#include "rules.hpp"

namespace qv::push {

namespace {

// A push service keeps an undelivered message this long (seconds).
constexpr int kTimeToLive = 24 * 3600;
// How far ahead a VAPID token may expire (RFC 8292: at most a day).
constexpr int64_t kTokenLifetime = 12 * 3600;
// Notices waiting beyond these are dropped: a dead push service must not grow
// memory, and one person's flood must not crowd out everyone else's.
constexpr size_t kMaxQueued = 1000;
constexpr size_t kMaxQueuedPerPerson = 50;
// People served at once; each of them may have every subscription's request in flight.
constexpr int kSenders = 8;
// One whole request, lookup to answer.
constexpr auto kPostTimeout = std::chrono::seconds(10);
constexpr const char* kVapidSubject = "mailto:push@localhost";

std::optional<Recipient> recipientOf(const json& sub) {
  const json keys = sub.value("keys", json::object());
  auto pub = fromBase64url(keys.value("p256dh", ""));
  auto auth = fromBase64url(keys.value("auth", ""));
  if (!pub || !auth || pub->size() != 65 || auth->size() != 16) return std::nullopt;
  return Recipient{*pub, *auth};
}

}  // namespace

json pushPayload(const json& n, const std::string& eventId) {
  json p = {{"title", firstChars(textField(n, "title"), 200)},
            {"body", firstChars(textField(n, "body"), 300)},
            {"id", n.value("id", json())}};
  if (n.contains("count")) p["count"] = n["count"];
  p["prio"] = n.value("prio", json("normal"));
  p["link"] = textField(n, "link");
  if (!eventId.empty()) p["eid"] = eventId;
  return p;
}

PushSender::PushSender(Repo& repo, EcKey key, bool allowLoopbackHttp, Post post)
    : repo_(repo),
      subs_(repo.db()),
      key_(std::move(key)),
      publicKey_(base64url(key_.publicRaw())),
      allowLoopbackHttp_(allowLoopbackHttp),
      post_(std::move(post)) {
  for (int i = 0; i < kSenders; ++i) workers_.emplace_back([this] { run(); });
}

PushSender::~PushSender() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  stop_.raise();
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

PostOutcome PushSender::defaultPost(const Endpoint& to, const Headers& headers, std::string_view body,
                                    const StopFlag& stop) {
  return postTo(to, headers, body, kPostTimeout, stop);
}

void PushSender::queueNotices(const EventDoc& doc, const std::vector<std::pair<std::string, json>>& notifs) {
  if (notifs.empty()) return;
  for (const auto& [owner, n] : notifs) {
    const json* member = doc.member(owner);
    if (!member) continue;
    auto [prefs, bypass] = rules::pushPrefs(doc.state, *member);
    queue({owner, std::move(prefs), bypass, false, pushPayload(n, doc.id), nowMs(), textField(doc.meta(), "tz")});
  }
}

void PushSender::queue(PushNotice notice) {
  {
    std::lock_guard lock(mu_);
    auto& mine = queuedOf_[notice.userId];
    if (queued_ >= kMaxQueued || mine.size() >= kMaxQueuedPerPerson) {
      if (mine.empty()) queuedOf_.erase(notice.userId);
      logLine("push: queue full, a notification is not pushed");
      return;
    }
    if (mine.empty() && !sending_.count(notice.userId)) turns_.push_back(notice.userId);
    mine.push_back(std::move(notice));
    ++queued_;
  }
  wake_.notify_one();
}

void PushSender::waitIdle() {
  std::unique_lock lock(mu_);
  idle_.wait(lock, [&] { return queued_ == 0 && sending_.empty(); });
}

PushNotice PushSender::takeNext() {
  const std::string userId = std::move(turns_.front());
  turns_.pop_front();
  const auto mine = queuedOf_.find(userId);
  PushNotice notice = std::move(mine->second.front());
  mine->second.pop_front();
  if (mine->second.empty()) queuedOf_.erase(mine);
  --queued_;
  sending_.insert(userId);
  return notice;
}

void PushSender::run() {
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !turns_.empty(); });
    if (stopping_) return;
    const PushNotice notice = takeNext();
    lock.unlock();
    try {
      deliver(notice);
    } catch (const std::exception& e) {
      logLine(std::string("push: ") + e.what());
    }
    lock.lock();
    sending_.erase(notice.userId);
    // The person's next notice waits behind everyone already waiting. No
    // other sender needs waking: this one takes the next turn itself.
    if (queuedOf_.count(notice.userId)) turns_.push_back(notice.userId);
    if (queued_ == 0 && sending_.empty()) idle_.notify_all();
  }
}

void PushSender::deliver(const PushNotice& notice) {
  const auto subs = subs_.pushSubscriptionsOf(notice.userId);
  if (subs.empty()) return;
  if (!notice.always) {
    const auto user = repo_.userById(notice.userId);
    const std::string tz = user && !user->tz.empty() ? user->tz : notice.eventZone;
    if (!rules::shouldPush(notice.prefs, textField(notice.payload, "prio"), notice.bypass, notice.at, tz)) return;
  }
  const std::string plaintext = notice.payload.dump();
  // All at once: a subscription whose service stalls costs the notice one
  // request's time, not one per subscription. Leaving joins them.
  std::vector<std::jthread> others;
  for (size_t i = 1; i < subs.size(); ++i) others.emplace_back([&, i] { sendTo(notice.userId, subs[i], plaintext); });
  sendTo(notice.userId, subs.front(), plaintext);
}

void PushSender::sendTo(const std::string& userId, const json& sub, const std::string& plaintext) try {
  if (stop_.raised()) return;
  const std::string url = sub.value("endpoint", "");
  const auto endpoint = Endpoint::parse(url, allowLoopbackHttp_);
  const auto to = recipientOf(sub);
  if (!endpoint || !to) return;
  const Headers headers = {
      {"Authorization", vapidAuthorization(key_, endpoint->origin(), kVapidSubject, nowMs() / 1000 + kTokenLifetime)},
      {"Content-Encoding", "aes128gcm"},
      {"Content-Type", "application/octet-stream"},
      {"TTL", std::to_string(kTimeToLive)}};
  const PostOutcome out = post_(*endpoint, headers, encryptMessage(plaintext, *to), stop_);
  // The push service no longer knows this subscription: it will never deliver again.
  if (out.status == 404 || out.status == 410) {
    subs_.deletePushSubscription(userId, url);
  } else if (out.status < 200 || out.status > 299) {
    logLine("push to " + endpoint->host + ": " + (out.status ? std::to_string(out.status) : out.problem));
  }
} catch (const std::exception& e) {
  logLine(std::string("push: ") + e.what());
}

}  // namespace qv::push
