/*
 * Holds the live events in memory, each as a room with its document and open sockets, and carries
 * changes through them. A change is applied to the document under the room's lock, stored, and
 * only then sent to the sockets, filtered for each reader; after a failed write the document is
 * read back from the store. "ops" frames pass through a queue that one thread at a time commits in
 * groups, while other frames are handled at once. A room's lock may be held when mu_ is taken,
 * never the other way round, and several rooms are locked in the order of their ids.
 */
#include "event/hub.hpp"

#include <algorithm>

#include "core/input_json.hpp"
#include "core/log_line.hpp"
#include "core/secrets.hpp"
#include "event/membership.hpp"
#include "event/notices.hpp"
#include "event/rights.hpp"
#include "event/visibility.hpp"
#include "rules.hpp"

namespace qv {

namespace {

const char* kColors[] = {"#E2C27C", "#2BD9D0", "#7CC4FF", "#5FD39A", "#F2B84B", "#FF7A7A", "#C79BFF"};

// The colour depends on the id alone, so the same event gets the same one each time. The unsigned
// multiplication wraps by design, and the remainder keeps the index inside kColors.
std::string colorFor(const std::string& eventId) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : eventId) h = (h ^ c) * 16777619u;
  return kColors[h % std::size(kColors)];
}

}  // namespace

// Only a reference is kept, so the Repo must outlive the Hub.
Hub::Hub(Repo& repo) : repo_(repo) {}

// Fills the documents without taking any room's lock, so it must finish before other threads use
// the rooms. mu_ stays held through the last call, which walks rooms_ and must not lock mu_ again.
void Hub::loadAll() {
  std::lock_guard lock(mu_);
  for (const auto& id : repo_.liveEventIds()) {
    auto doc = repo_.loadEvent(id);
    if (!doc) continue;
    auto r = std::make_shared<Room>(id);
    r->doc = std::move(*doc);
    rooms_[id] = r;
  }
  for (auto& id : repo_.deletedEventIds()) deleted_.insert(id);
  placeEarlierChatFilesOnce();
}

// Chat files attached before attachments recorded their message were seen by
// their uploader alone: at the first start they get their message, all events
// in one transaction.
void Hub::placeEarlierChatFilesOnce() {
  const char* step = "chatFilesPlaced";
  if (repo_.upgradeDone(step)) return;
  Transaction tx(repo_.db());
  const int64_t now = nowMs();
  for (auto& [id, r] : rooms_) {
    OpsOutcome out;
    placeEarlierChatFiles(r->doc, out, now);
    if (out.anyChange()) repo_.commit(r->doc, out.commit);
  }
  // The mark is part of the same transaction as the messages: if anything fails before the commit,
  // neither is stored and the next start does the step again.
  repo_.markUpgradeDone(step);
  tx.commit();
}

// mu_ is let go before the caller locks the room, so the event may be deleted in between. The
// shared pointer keeps the room alive, and callers must check `deleted` once they hold its lock.
Hub::RoomPtr Hub::room(const std::string& id) {
  std::lock_guard lock(mu_);
  auto it = rooms_.find(id);
  return it == rooms_.end() ? nullptr : it->second;
}

std::vector<Hub::RoomPtr> Hub::allRooms() {
  std::lock_guard lock(mu_);
  std::vector<RoomPtr> out;
  for (auto& [id, r] : rooms_) out.push_back(r);
  return out;
}

// Builds the document in a room no other thread can reach yet, so it needs no lock until the end.
// Plan entries of an unknown kind are skipped, and "by" and "ts" are overwritten with the creator
// and the present time.
std::string Hub::createEvent(const User& creator, json meta, const json& records) {
  std::string id = newId("ev", 12);
  const int64_t now = nowMs();
  meta["color"] = colorFor(id);
  auto r = std::make_shared<Room>(id);
  r->doc = EventDoc::fresh(id, json::object());
  seedRecord(r->doc, {"meta", "main"}, std::move(meta), now);
  for (auto& [kind, recs] : records.items()) {
    if (!isCollection(kind) || !recs.is_object()) continue;
    for (auto& [rid, rec] : recs.items()) {
      json made = rec;
      made["by"] = creator.id;
      made["ts"] = now;
      seedRecord(r->doc, {kind, rid}, std::move(made), now);
    }
  }
  json member = memberRecord(creator, "admin");
  member["by"] = creator.id;
  member["ts"] = now;
  seedRecord(r->doc, {"member", creator.id}, std::move(member), now);
  // Stored before it enters rooms_: if this throws, no room exists in memory that the store does
  // not know.
  repo_.createEvent(r->doc);
  std::lock_guard lock(mu_);
  rooms_[id] = r;
  return id;
}

// The flag is for threads that fetched the room before it left rooms_ and still wait for its lock:
// they find it set and give up. mu_ is taken here while r->mu is held, which fixes the order of
// these two locks.
void Hub::dropRoom(const RoomPtr& r) {
  // The caller holds r->mu.
  r->deleted = true;
  for (auto& p : r->peers) p->close(kCloseNoEvent, "Event deleted");
  r->peers.clear();
  std::lock_guard lock(mu_);
  rooms_.erase(r->doc.id);
  deleted_.insert(r->doc.id);
}

// An unknown event, a deleted one and one the user does not belong to give the same NotFound; only
// a member who is not an admin learns Forbidden. The store goes first, so if it throws the room
// stays in service.
Hub::Outcome Hub::deleteEvent(const std::string& eventId, const std::string& userId) {
  RoomPtr r = room(eventId);
  if (!r) return Outcome::NotFound;
  std::lock_guard lock(r->mu);
  if (r->deleted) return Outcome::NotFound;
  const json* m = r->doc.member(userId);
  if (!m) return Outcome::NotFound;
  if (textField(*m, "role") != "admin") return Outcome::Forbidden;
  repo_.deleteEvent(r->doc.id);
  dropRoom(r);
  return Outcome::Ok;
}

json Hub::overview(const User& user, int64_t now) {
  json list = json::array();
  for (auto& r : allRooms()) {
    std::lock_guard lock(r->mu);
    if (r->deleted || !r->doc.member(user.id)) continue;
    json card = {{"id", r->doc.id}};
    json figures = rules::overviewFigures(r->doc.state, user.id, now, user.tz);
    // The card's id is already set from the document, so an "id" among the figures must not
    // replace it.
    for (auto& [k, v] : figures.items())
      if (k != "id") card[k] = v;
    card["unread"] = r->doc.unreadFor(user.id);
    list.push_back(std::move(card));
  }
  return list;
}

std::string Hub::roleOf(const std::string& eventId, const std::string& userId) {
  RoomPtr r = room(eventId);
  if (!r) return "";
  std::lock_guard lock(r->mu);
  const json* m = r->deleted ? nullptr : r->doc.member(userId);
  return m ? textField(*m, "role") : "";
}

json Hub::metaOf(const std::string& eventId) {
  RoomPtr r = room(eventId);
  if (!r) return nullptr;
  std::lock_guard lock(r->mu);
  return r->deleted ? json() : r->doc.meta();
}

namespace {

// With nothing to write, store() reports success without touching the database, and storeAll()
// leaves the part marked as kept, so its messages are still acknowledged.
bool nothingToWrite(const EventCommit& commit) {
  return commit.records.empty() && commit.results.empty() && commit.feed.empty() && commit.notifs.empty();
}

}  // namespace

// The caller holds the room's lock and has already changed r.doc. On false the document was handed
// to forgetUnstored, so nothing from the failed commit may be sent.
bool Hub::store(Room& r, const EventCommit& commit, const std::vector<PeerPtr>& senders) {
  if (nothingToWrite(commit)) return true;
  bool storageFailed = false;
  try {
    repo_.commit(r.doc, commit);
    return true;
  } catch (const DbError&) {
    storageFailed = true;
  } catch (const std::exception&) {
    // The change itself could not be written (the edges check texts for
    // this): it is dropped; only its senders wait for an answer, so only
    // they are closed, to send again.
  }
  forgetUnstored(r, storageFailed, senders);
  return false;
}

void Hub::forgetUnstored(Room& r, bool storageFailed, const std::vector<PeerPtr>& senders) {
  try {
    if (auto doc = repo_.loadEvent(r.id)) r.doc = std::move(*doc);
  } catch (const std::exception& e) {
    // The store cannot be read either: everyone reconnects, to what it holds then.
    logLine("event " + r.id + " could not be read back: " + e.what());
    storageFailed = true;
  }
  // With no senders given and storage working, nobody is closed and only the document goes back.
  // `closing` may refer to r.peers itself, so closing must finish before the erase below.
  const std::vector<PeerPtr>& closing = storageFailed ? r.peers : senders;
  for (auto& p : closing) p->close(kCloseStoreFailed, "Could not store the change");
  std::erase_if(r.peers, [&](const PeerPtr& p) {
    return storageFailed || std::find(senders.begin(), senders.end(), p) != senders.end();
  });
}

// Runs under the room's lock, once the change is stored. Order matters: deltas go first, then
// notifications, then a fresh snapshot for anyone whose role changed, and removed users last,
// because that step takes their sockets out of r.peers.
void Hub::publish(Room& r, const OpsOutcome& out) {
  if (out.anyChange()) {
    std::vector<json> changes;
    for (const auto& key : out.changed) changes.push_back(changeFor(r.doc, key));
    // What a delta shows depends on its reader only: one text per person.
    std::unordered_map<std::string, std::string> textByUser;
    for (auto& p : r.peers) {
      const json* viewer = r.doc.member(p->userId);
      // Someone just removed has no member record left and gets no delta; the last loop sends such
      // sockets "removed" and closes them.
      if (!viewer) continue;
      // try_emplace reports whether the entry is new, so a person with three open tabs has the
      // text built once and sent three times.
      auto [text, fresh] = textByUser.try_emplace(p->userId);
      if (fresh) {
        json visible = json::array(), log = json::array();
        for (const auto& c : changes)
          if (auto seen = changeForViewer(r.doc, c, viewer)) visible.push_back(std::move(*seen));
        for (const auto& e : out.commit.feed)
          if (feedVisible(r.doc, e, viewer)) log.push_back(e);
        // Sent even when both lists end up empty, so each member's socket still learns the current
        // seq.
        text->second = json{{"t", "delta"}, {"changes", visible}, {"seq", r.doc.seq}, {"log", log}}.dump();
      }
      p->send(text->second);
    }
  }
  // Outside the anyChange() test, since an outcome can carry notifications without a changed
  // record.
  for (const auto& [owner, n] : out.commit.notifs)
    for (auto& p : r.peers)
      if (p->userId == owner) p->send(json{{"t", "notif"}, {"n", n}}.dump());
  if (mail_) mailCopies(r.doc, out.commit.notifs, *mail_);
  if (push_) push_->queueNotices(r.doc, out.commit.notifs);
  // A new role can alter what the person may see of records that did not change, which a delta
  // would not carry, so the whole state is sent.
  for (const auto& userId : out.roleChanged)
    for (auto& p : r.peers)
      if (p->userId == userId) sendSnap(r, p);
  for (const auto& userId : out.removedUsers) dropUserSockets(r, userId, true);
}

// State, feed and seq are read under one hold of the room's lock, so they describe the same moment
// and later deltas follow on from it.
void Hub::sendSnap(Room& r, const PeerPtr& peer) {
  const json* viewer = r.doc.member(peer->userId);
  json snap = {{"t", "snap"},
               {"state", stateFor(r.doc, viewer)},
               {"seq", r.doc.seq},
               {"feed", feedFor(r.doc, viewer)},
               {"notifs", notifsFor(r.doc, peer->userId)},
               {"me", peer->userId},
               {"online", online(r)}};
  peer->sendSnapshot(snap.dump());
}

// People appear in the order of their first socket. flushPresence compares these lists as they
// stand, so a changed order counts as a change.
json Hub::online(const Room& r) {
  json people = json::array();
  for (auto& p : r.peers)
    if (std::find(people.begin(), people.end(), json(p->userId)) == people.end()) people.push_back(p->userId);
  return people;
}

void Hub::flushPresence() {
  for (auto& r : allRooms()) {
    std::lock_guard lock(r->mu);
    if (!r->presenceDue) continue;
    r->presenceDue = false;
    json people = online(*r);
    // A tab that closed and reopened between two rounds set the flag but left the list the same,
    // so nothing is sent.
    if (people == r->onlineSent) continue;
    r->onlineSent = people;
    const std::string text = json{{"t", "presence"}, {"online", std::move(people)}}.dump();
    for (auto& p : r->peers) p->send(text);
  }
}

// "removed" is queued before the close so that it goes out first. The sockets are erased after the
// loop, as erasing inside it would break the iteration.
void Hub::dropUserSockets(Room& r, const std::string& userId, bool sayRemoved) {
  bool any = false;
  for (auto& p : r.peers) {
    if (p->userId != userId) continue;
    if (sayRemoved) p->send(R"({"t":"removed"})");
    p->close(kCloseNoAccess, "No access");
    any = true;
  }
  std::erase_if(r.peers, [&](const PeerPtr& p) { return p->userId == userId; });
  if (any) r.presenceDue = true;
}

int Hub::connect(const std::string& eventId, const PeerPtr& peer) {
  RoomPtr r = room(eventId);
  if (!r) return kCloseNoEvent;
  std::lock_guard lock(r->mu);
  if (r->deleted) return kCloseNoEvent;
  if (!r->doc.member(peer->userId)) return kCloseNoAccess;
  const auto mine =
      std::count_if(r->peers.begin(), r->peers.end(), [&](const PeerPtr& p) { return p->userId == peer->userId; });
  // Counts this person's sockets on this event only: with ten open, the eleventh is refused.
  if (static_cast<size_t>(mine) >= kMaxSocketsPerUser) return kCloseTooMany;
  // Added before online(*r) is read, so the list sent below includes the newcomer. No snapshot
  // goes out here; the socket asks for it with "hello".
  r->peers.push_back(peer);
  // The new socket hears who is online at once; the others with the next round.
  peer->send(json{{"t", "presence"}, {"online", online(*r)}}.dump());
  r->presenceDue = true;
  return 0;
}

void Hub::disconnect(const std::string& eventId, const PeerPtr& peer) {
  RoomPtr r = room(eventId);
  if (!r) return;
  std::lock_guard lock(r->mu);
  auto before = r->peers.size();
  std::erase(r->peers, peer);
  // A socket the hub closed itself has already left the list, so its disconnect changes nothing
  // and calls for no presence round.
  if (r->peers.size() != before) r->presenceDue = true;
}

void Hub::handleFrame(const std::string& eventId, const PeerPtr& peer, std::string_view text,
                      std::function<void()> done) {
  bool tooDeep = false;
  json msg = parseInput(text, &tooDeep);
  if (tooDeep) {
    peer->close(kCloseBadData, "Nested too deeply");
    return done();
  }
  // A frame that is no object, has no string "t" or names an unknown event gets no answer, but
  // `done` still runs: the socket reads its next frame only after that.
  RoomPtr r = msg.is_object() && msg.contains("t") && msg["t"].is_string() ? room(eventId) : nullptr;
  if (!r) return done();
  const std::string t = msg["t"];
  if (t == "ops") return queueOps({r, peer, std::move(msg), std::move(done)});
  {
    // Held only inside this block, so `done` runs with the lock free. A socket already taken out
    // of the room, for example by a sign-out, has its frame ignored.
    std::lock_guard lock(r->mu);
    if (!r->deleted && std::find(r->peers.begin(), r->peers.end(), peer) != r->peers.end()) {
      if (t == "hello" && peer->needsSnapshot())
        sendSnap(*r, peer);
      else if (t == "read")
        onRead(*r, peer, msg);
      else if (t == "typing")
        onTyping(*r, peer, msg);
    }
  }
  done();
}

// The first thread to queue while nobody drains becomes the drainer: it
// commits what is queued, then whatever queued up meanwhile, until empty.
void Hub::queueOps(QueuedOps item) {
  {
    std::lock_guard lock(queueMu_);
    queued_.push_back(std::move(item));
    // Leaving is enough: the thread that drains looks at the queue again under this same lock
    // before it clears draining_, so the new item cannot be left behind.
    if (draining_) return;
    draining_ = true;
  }
  commitGroup(nextGroup());
  if (!elsewhere_) return drain();
  {
    std::lock_guard lock(queueMu_);
    if (queued_.empty()) {
      draining_ = false;
      return;
    }
  }
  // draining_ stays true until the posted task runs, so threads that queue in the meantime only
  // add their item and leave.
  elsewhere_([this] { drain(); });
}

void Hub::dropQueued() {
  std::vector<QueuedOps> dropped;  // its sockets go after the lock is let go
  {
    std::lock_guard lock(queueMu_);
    dropped.swap(queued_);
    draining_ = false;  // a drain posted to the stopped network never runs
  }
}

void Hub::drain() {
  for (std::vector<QueuedOps> group = nextGroup(); !group.empty(); group = nextGroup()) commitGroup(group);
}

// Takes the whole queue at once. Seeing it empty and clearing draining_ happen under one lock, so
// whoever queues next becomes the new drainer.
std::vector<Hub::QueuedOps> Hub::nextGroup() {
  std::lock_guard lock(queueMu_);
  std::vector<QueuedOps> group;
  group.swap(queued_);
  if (group.empty()) draining_ = false;
  return group;
}

// Lives for one group. storeAll clears `kept` when the event's write was lost, and commitLocked
// then sends it neither acks nor a delta.
struct Hub::EventPart {
  Room* room;
  OpsOutcome out;
  std::vector<std::pair<PeerPtr, size_t>> acks;  // sender, end of its results
  std::vector<PeerPtr> senders;
  bool kept = true;
};

// Applies each event's messages in arrival order as one outcome (later
// operations see earlier ones), stores every event's in one transaction, then
// acknowledges each message and sends each event one delta. A failed write
// acknowledges none of its event's messages. The events stay locked until
// then, in the order account deletion locks them too.
void Hub::commitGroup(const std::vector<QueuedOps>& group) {
  // Each room is listed once, because locking one std::mutex twice on the same thread is
  // undefined. The raw pointers stay valid as the items in `group` own the rooms.
  std::vector<Room*> rooms;
  for (const auto& item : group)
    if (std::find(rooms.begin(), rooms.end(), item.room.get()) == rooms.end()) rooms.push_back(item.room.get());
  std::sort(rooms.begin(), rooms.end(), [](const Room* a, const Room* b) { return a->id < b->id; });
  {
    std::vector<std::unique_lock<std::mutex>> locks;
    for (Room* r : rooms) locks.emplace_back(r->mu);
    try {
      commitLocked(group, rooms);
    } catch (const std::exception& e) {
      // Whatever part was stored, acknowledged or sent: every socket of these
      // events closes and reconnects to what the store holds; a message
      // without its ack is sent again.
      logLine(std::string("a group of changes failed: ") + e.what());
      for (Room* r : rooms) forgetUnstored(*r, true, {});
    }
  }
  // Runs after the room locks are released, and for each item, whether it was applied, skipped or
  // lost; otherwise its socket would never read on.
  for (const auto& item : group) item.done();
}

void Hub::commitLocked(const std::vector<QueuedOps>& group, const std::vector<Room*>& rooms) {
  std::vector<EventPart> parts;
  for (Room* r : rooms)
    if (!r->deleted) parts.push_back({r, {}, {}, {}, true});
  for (const auto& item : group) {
    auto part = std::find_if(parts.begin(), parts.end(), [&](const EventPart& p) { return p.room == item.room.get(); });
    if (part == parts.end()) continue;
    Room& r = *part->room;
    // The sender may have been signed out or removed while its message waited in the queue; such a
    // message is not applied.
    if (std::find(r.peers.begin(), r.peers.end(), item.peer) == r.peers.end()) continue;
    applyOps(r.doc, item.msg.value("ops", json::array()), item.peer->userId, nowMs(), part->out);
    part->acks.emplace_back(item.peer, part->out.results.size());
    part->senders.push_back(item.peer);
  }
  storeAll(parts);
  for (auto& part : parts) {
    if (!part.kept) continue;
    // Results of one event lie in a single list, cut by the stored ends. If the first message gave
    // 2 results and the second 3, the ends are 2 and 5, and the acks carry results 0-1 and 2-4.
    size_t next = 0;
    for (const auto& [peer, end] : part.acks) {
      json results = json::array();
      for (; next < end; ++next) results.push_back(part.out.results[next]);
      peer->sendAck(json{{"t", "ack"}, {"results", results}}.dump());
    }
    publish(*part.room, part.out);
  }
}

void Hub::storeAll(std::vector<EventPart>& parts) {
  bool storageFailed = false;
  try {
    Transaction tx(repo_.db());
    for (auto& part : parts) {
      if (nothingToWrite(part.out.commit)) continue;
      try {
        // One event's failure normally costs that event alone. If the database has ended the
        // transaction, though, the error is thrown on to the outer catch, as the writes of the
        // other events are gone too.
        repo_.commit(part.room->doc, part.out.commit);
      } catch (const std::exception& e) {
        // Only this event's savepoint was undone, unless the failure ended the whole transaction.
        if (dynamic_cast<const DbError*>(&e) && !repo_.db().inTransaction()) throw;
        part.kept = false;
        forgetUnstored(*part.room, dynamic_cast<const DbError*>(&e) != nullptr, part.senders);
      }
    }
    tx.commit();
  } catch (const DbError&) {
    storageFailed = true;
  }
  if (!storageFailed) return;
  // Without the transaction no event's write survived. Parts already given up were dealt with
  // above; the rest, even those with nothing to write, lose their acks and all their sockets.
  for (auto& part : parts) {
    if (!part.kept) continue;
    part.kept = false;
    forgetUnstored(*part.room, true, part.senders);
  }
}

void Hub::onRead(Room& r, const PeerPtr& peer, const json& msg) {
  const bool all = isTrue(msg, "all");
  const json ids = msg.contains("ids") && msg["ids"].is_array() ? msg["ids"] : json::array();
  const int64_t at = nowMs();
  EventCommit commit;
  auto& mine = r.doc.notifs[peer->userId];
  for (auto& n : mine) {
    // The first reading time stands, so a repeated "read" writes nothing, yet is still echoed.
    if (n.contains("read")) continue;
    if (!all && std::find(ids.begin(), ids.end(), n.value("id", json())) == ids.end()) continue;
    n["read"] = at;
    commit.notifs.emplace_back(peer->userId, n);
  }
  if (!store(r, commit)) return;
  json echo = {{"t", "read"}};
  if (all)
    echo["all"] = true;
  else
    echo["ids"] = ids;
  echo["at"] = at;
  const std::string text = echo.dump();
  // The echo goes to the sender's own socket and to the person's other tabs and devices, with the
  // same time that was stored.
  for (auto& p : r.peers)
    if (p->userId == peer->userId) p->send(text);
}

void Hub::onTyping(Room& r, const PeerPtr& peer, const json& msg) {
  if (!msg.contains("room") || !msg["room"].is_string()) return;
  const std::string room = msg["room"];
  if (!rules::canAccessRoom(r.doc.state, r.doc.member(peer->userId), room)) return;
  // Counted after the access check, so a refused room does not use up the sender's one relay a
  // second.
  if (r.typing.over(peer->userId, nowMs())) return;
  const std::string text = json{{"t", "typing"}, {"room", room}, {"uid", peer->userId}}.dump();
  for (auto& p : r.peers)
    if (p->userId != peer->userId && rules::canAccessRoom(r.doc.state, r.doc.member(p->userId), room)) p->send(text);
}

// `apply` must note its changes in the outcome, as anything left out is neither stored nor sent.
// It must not call back into a method that locks the same event, since the mutex is not recursive.
bool Hub::change(const std::string& eventId, const std::function<void(EventDoc&, OpsOutcome&)>& apply) {
  RoomPtr r = room(eventId);
  if (!r) return false;
  std::lock_guard lock(r->mu);
  if (r->deleted) return false;
  OpsOutcome out;
  apply(r->doc, out);
  if (!store(*r, out.commit)) return false;
  publish(*r, out);
  return true;
}

bool Hub::read(const std::string& eventId, const std::function<void(const EventDoc&)>& look) {
  RoomPtr r = room(eventId);
  if (!r) return false;
  std::lock_guard lock(r->mu);
  if (r->deleted) return false;
  // The document may be used only during this call; a reference kept afterwards would be read
  // without the lock.
  look(r->doc);
  return true;
}

std::vector<std::string> Hub::eventIds() {
  std::lock_guard lock(mu_);
  std::vector<std::string> ids;
  for (auto& [id, r] : rooms_) ids.push_back(id);
  return ids;
}

void Hub::sendToUser(const std::string& userId, const std::function<json(const EventDoc&)>& frame) {
  for (auto& r : allRooms()) {
    std::lock_guard lock(r->mu);
    if (r->deleted) continue;
    std::string text;
    for (auto& p : r->peers) {
      if (p->userId != userId) continue;
      // JSON text is never empty, so an empty string means "not made yet". The frame is built once
      // per event, and only where the user has a socket.
      if (text.empty()) text = frame(r->doc).dump();
      p->send(text);
    }
  }
}

// Each event is stored by itself: a failure in one neither stops nor undoes the others.
bool Hub::copyAccountToMembers(const User& user) {
  bool allStored = true;
  for (auto& r : allRooms()) {
    std::lock_guard lock(r->mu);
    OpsOutcome out;
    if (r->deleted || !copyAccount(r->doc, out, user, nowMs())) continue;
    if (store(*r, out.commit))
      publish(*r, out);
    else
      allStored = false;
  }
  return allStored;
}

bool Hub::removeAccount(const std::string& userId, const std::function<void()>& forgetUser) {
  // Every event is locked, in one order, until the account is gone or whole again.
  std::vector<RoomPtr> rooms = allRooms();
  std::sort(rooms.begin(), rooms.end(), [](const RoomPtr& a, const RoomPtr& b) { return a->id < b->id; });
  std::vector<std::unique_lock<std::mutex>> locks;
  struct Leaving {
    RoomPtr room;
    OpsOutcome out;
    bool eventGoes = false;
  };
  std::vector<Leaving> leaving;
  const int64_t now = nowMs();
  for (auto& r : rooms) {
    // Locked before the membership test and kept either way, so nobody can be added to one of
    // these events while the account is going.
    locks.emplace_back(r->mu);
    if (r->deleted || !r->doc.member(userId)) continue;
    Leaving l{r, {}, false};
    // This already changes the document in memory, which is why a failure below has to read each
    // one back from the store.
    l.eventGoes = !leaveEvent(r->doc, l.out, userId, now);
    leaving.push_back(std::move(l));
  }
  try {
    Transaction tx(repo_.db());
    for (auto& l : leaving) {
      if (l.eventGoes)
        repo_.deleteEvent(l.room->doc.id);
      else
        repo_.commit(l.room->doc, l.out.commit);
    }
    // Inside the transaction, so if it throws, the departures are undone with it.
    forgetUser();
    tx.commit();
  } catch (const std::exception&) {
    // The stored state is the truth: the account stays as it was, everywhere.
    for (auto& l : leaving)
      if (auto doc = repo_.loadEvent(l.room->doc.id)) l.room->doc = std::move(*doc);
    return false;
  }
  for (auto& l : leaving) {
    if (l.eventGoes)
      dropRoom(l.room);
    else
      publish(*l.room, l.out);
  }
  return true;
}

void Hub::closeSessions(const std::string& userId, const std::string& sessionHash) {
  for (auto& r : allRooms()) {
    std::lock_guard lock(r->mu);
    bool any = false;
    for (auto& p : r->peers) {
      // An empty hash matches each session of the user; otherwise other sessions stay open. The
      // erase below uses the same condition, so exactly the closed sockets leave the list.
      if (p->userId != userId || (!sessionHash.empty() && p->sessionHash != sessionHash)) continue;
      p->close(kCloseNoAccess, "Signed out");
      any = true;
    }
    std::erase_if(r->peers, [&](const PeerPtr& p) {
      return p->userId == userId && (sessionHash.empty() || p->sessionHash == sessionHash);
    });
    if (any) r->presenceDue = true;
  }
}

}  // namespace qv
