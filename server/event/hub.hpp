#pragma once
// Every open event and its sockets. One mutex per event keeps that event's
// changes in arrival order; a change is stored before it is acknowledged and
// then sent, filtered, to every socket of the event. "ops" messages, of any
// event, that arrive while a group is storing wait in one queue and are then
// applied and committed together: one disk sync for the whole group.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/json.hpp"
#include "core/rate_limit.hpp"
#include "doc/event_doc.hpp"
#include "event/ops.hpp"
#include "mail/mail_drop.hpp"
#include "push/push_sender.hpp"
#include "store/repo.hpp"

namespace qv {

// One accepted socket, as the event logic sees it. send() and close() only
// queue work and never block.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void send(std::string text) = 0;
  // A whole snapshot of the event, made for this socket.
  virtual void sendSnapshot(std::string text) { send(std::move(text)); }
  // The answer to this socket's own message: it reaches the peer even when
  // frames meant for it are dropped because it fell behind.
  virtual void sendAck(std::string text) { send(std::move(text)); }
  // False while a snapshot for this socket still waits to be written (the
  // frames queued after it bring it up to date) or the socket is closing:
  // a "hello" then gets nothing new.
  virtual bool needsSnapshot() const { return true; }
  virtual void close(int code, std::string reason) = 0;
  std::string userId;
  std::string sessionHash;
};
using PeerPtr = std::shared_ptr<Peer>;

inline constexpr int kCloseNoAccess = 4003;
inline constexpr int kCloseNoEvent = 4004;
inline constexpr int kCloseStoreFailed = 1011;
inline constexpr int kCloseBadData = 1007;
inline constexpr int kCloseTooMany = 1008;

// One person's open sockets on one event (devices and tabs).
inline constexpr size_t kMaxSocketsPerUser = 10;
// Presence goes out in rounds, at most this often, and only when the online
// list changed: sockets coming and going in bursts cost one frame each.
inline constexpr std::chrono::milliseconds kPresenceEvery{250};

class Hub {
 public:
  explicit Hub(Repo& repo);
  void loadAll();
  // Where e-mail copies of notifications go; none when unset.
  void setMailDrop(MailDrop* mail) { mail_ = mail; }
  // Where new notifications go to be pushed; none when unset.
  void setPushSender(push::PushSender* sender) { push_ = sender; }
  // Runs a task on another thread. Once the first group of a group commit is
  // stored, the rest of the queue is committed there: the thread that read the
  // first message goes back to its socket, which may then send the next one.
  // Unset, one thread commits the whole queue. A lone message never waits:
  // it is committed at once, and a group is what queued during the last commit.
  void setElsewhere(std::function<void(std::function<void()>)> run) { elsewhere_ = std::move(run); }

  // `records` ({kind: {id: record}}) is the starting plan, made before anyone sees the event.
  std::string createEvent(const User& creator, json meta, const json& records = json::object());
  enum class Outcome { Ok, NotFound, Forbidden };
  Outcome deleteEvent(const std::string& eventId, const std::string& userId);
  json overview(const User& user, int64_t now);
  // The live member's role in the event ("" when none or no such event).
  std::string roleOf(const std::string& eventId, const std::string& userId);
  json metaOf(const std::string& eventId);
  // A new name or phone reaches every member record of the user; false when
  // storing it failed in some event (which then keeps the old one).
  bool copyAccountToMembers(const User& user);
  // Account deletion: leaves every event (promoting a successor admin; an
  // event left empty goes) and runs `forgetUser` in the same transaction.
  // False when storing failed: then nothing changed, in memory or on disk.
  bool removeAccount(const std::string& userId, const std::function<void()>& forgetUser);
  // Sign-out: close the sockets of one session, or of every session of a user.
  void closeSessions(const std::string& userId, const std::string& sessionHash = "");

  // A change the service makes itself (upload, guest reply, sweep...): `apply`
  // runs under the event's lock; what it notes in the outcome is stored, then
  // sent. False when the event is unknown or deleted, or storing failed.
  bool change(const std::string& eventId, const std::function<void(EventDoc&, OpsOutcome&)>& apply);
  // Reads a live event under its lock; false when it is unknown or deleted.
  bool read(const std::string& eventId, const std::function<void(const EventDoc&)>& look);
  std::vector<std::string> eventIds();
  // Sends a frame, made per event, to the user's open sockets of every event.
  void sendToUser(const std::string& userId, const std::function<json(const EventDoc&)>& frame);

  // 0 when accepted, else the close code to send.
  int connect(const std::string& eventId, const PeerPtr& peer);
  // Sends "presence" to every socket of each event whose online list changed
  // since the last round (run every kPresenceEvery).
  void flushPresence();
  void disconnect(const std::string& eventId, const PeerPtr& peer);
  // `done` runs once the frame is handled (for "ops": acknowledged or
  // refused), possibly on another thread; the socket reads its next frame
  // only then, so each socket's messages keep their order.
  void handleFrame(
      const std::string& eventId, const PeerPtr& peer, std::string_view text, std::function<void()> done = [] {});
  // At the stop, once no thread runs the network: the "ops" messages still
  // queued are dropped unanswered (their senders send them again after
  // reconnecting), and the sockets they hold go with them.
  void dropQueued();

 private:
  struct Room {
    explicit Room(std::string eventId) : id(std::move(eventId)) {}
    // Never changes, so the lock order can be read without the lock.
    const std::string id;
    std::mutex mu;
    EventDoc doc;
    std::vector<PeerPtr> peers;
    // By sender (a member) alone: one relay a second. Rooms are texts the
    // sender names, so counted per room a sender could add keys without end.
    RateLimit typing = RateLimit::ofKnownKeys(1, 1000);
    bool presenceDue = false;         // sockets came or went since the last round
    json onlineSent = json::array();  // the online list last sent to everyone
    bool deleted = false;
  };
  using RoomPtr = std::shared_ptr<Room>;
  struct QueuedOps {
    RoomPtr room;
    PeerPtr peer;
    json msg;
    std::function<void()> done;
  };
  // One event's part of a group: its outcome, and who waits for an ack.
  struct EventPart;

  RoomPtr room(const std::string& id);
  std::vector<RoomPtr> allRooms();
  // False when nothing was kept: a storage failure closes every socket of
  // the event (1011); a change that cannot be written closes its senders only.
  bool store(Room& r, const EventCommit& commit, const std::vector<PeerPtr>& senders = {});
  // Stores every part in one transaction, each in a savepoint of its own;
  // marks the parts that were not kept and forgets them.
  void storeAll(std::vector<EventPart>& parts);
  // After a failed write: the stored state is the truth again, and the
  // sockets that wait for an answer (all of them when storage failed) close.
  void forgetUnstored(Room& r, bool storageFailed, const std::vector<PeerPtr>& senders);
  void publish(Room& r, const OpsOutcome& out);
  void sendSnap(Room& r, const PeerPtr& peer);
  // Who has a socket open, each person once.
  static json online(const Room& r);
  void dropUserSockets(Room& r, const std::string& userId, bool sayRemoved);
  void queueOps(QueuedOps item);
  // Commits group after group until the queue is empty.
  void drain();
  // The next group to commit; empty when the queue is empty.
  std::vector<QueuedOps> nextGroup();
  // Never throws: a fault that escaped would stop every later commit.
  void commitGroup(const std::vector<QueuedOps>& group);
  void commitLocked(const std::vector<QueuedOps>& group, const std::vector<Room*>& rooms);
  void onRead(Room& r, const PeerPtr& peer, const json& msg);
  void onTyping(Room& r, const PeerPtr& peer, const json& msg);
  void dropRoom(const RoomPtr& r);
  void placeEarlierChatFilesOnce();

  Repo& repo_;
  MailDrop* mail_ = nullptr;
  push::PushSender* push_ = nullptr;
  std::function<void(std::function<void()>)> elsewhere_;
  std::mutex queueMu_;  // guards only the queue: queueing never waits for the disk
  std::vector<QueuedOps> queued_;
  bool draining_ = false;
  std::mutex mu_;
  std::unordered_map<std::string, RoomPtr> rooms_;
  std::unordered_set<std::string> deleted_;
};

}  // namespace qv
