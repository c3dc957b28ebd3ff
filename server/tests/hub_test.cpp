#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "core/secrets.hpp"
#include "event/hub.hpp"
#include "fixture.hpp"

namespace qv {
namespace {

class FakePeer : public Peer {
 public:
  explicit FakePeer(std::string user) { userId = std::move(user); }
  void send(std::string text) override {
    sent.push_back(json::parse(text));
    if (onSend) std::exchange(onSend, nullptr)();
  }
  void close(int code, std::string) override { closedWith = code; }
  bool needsSnapshot() const override { return !snapshotWaiting; }
  std::vector<json> sent;
  int closedWith = 0;
  bool snapshotWaiting = false;
  std::function<void()> onSend;  // runs once, at the next send
  std::vector<std::string> types() const {
    std::vector<std::string> t;
    for (auto& m : sent) t.push_back(m["t"]);
    return t;
  }
};

struct HubFixture : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-hub-" + newId("", 8));
  std::unique_ptr<Repo> repo;
  std::unique_ptr<Hub> hub;
  User ann, bob;
  std::string eventId;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    repo = std::make_unique<Repo>((dir / "quorvel.db").string());
    hub = std::make_unique<Hub>(*repo);
    ann = repo->createUser("ann@x.org", "Ann");
    bob = repo->createUser("bob@x.org", "Bob");
    eventId = hub->createEvent(ann, {{"title", "Gala"}, {"start", 1}, {"end", 2}});
    test::join(*hub, eventId, bob, "member");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::shared_ptr<FakePeer> connect(const User& u) {
    auto p = std::make_shared<FakePeer>(u.id);
    EXPECT_EQ(hub->connect(eventId, p), 0);
    return p;
  }
  static std::string opsFrame(const json& ops) { return json{{"t", "ops"}, {"rid", "r"}, {"ops", ops}}.dump(); }
};

TEST_F(HubFixture, AckGoesToTheSenderBeforeTheDeltaThatEverySocketGets) {
  auto a = connect(ann);
  auto b = connect(bob);
  a->sent.clear();
  b->sent.clear();
  hub->handleFrame(
      eventId, a,
      opsFrame(json::array(
          {{{"cid", "c1"}, {"op", "put"}, {"kind", "risk"}, {"id", "riA"}, {"data", {{"title", "Rain"}}}}})));
  EXPECT_EQ(a->types(), (std::vector<std::string>{"ack", "delta"}));
  EXPECT_EQ(b->types(), (std::vector<std::string>{"delta"}));
  EXPECT_EQ(b->sent[0]["changes"][0]["data"]["title"], "Rain");
  EXPECT_EQ(b->sent[0]["log"].size(), a->sent[1]["log"].size());
}

TEST_F(HubFixture, AFailedWriteKeepsNothingAcknowledgesNothingAndClosesWith1011) {
  auto a = connect(ann);
  a->sent.clear();
  repo->db().exec("CREATE TRIGGER refuse BEFORE INSERT ON op_results BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  hub->handleFrame(
      eventId, a,
      opsFrame(json::array(
          {{{"cid", "c1"}, {"op", "put"}, {"kind", "risk"}, {"id", "riA"}, {"data", {{"title", "Rain"}}}}})));
  EXPECT_TRUE(a->types().empty());
  EXPECT_EQ(a->closedWith, 1011);
  repo->db().exec("DROP TRIGGER refuse");
  auto again = connect(ann);
  hub->handleFrame(eventId, again, R"({"t":"hello","since":0})");
  json snap = again->sent.back();
  EXPECT_FALSE(snap["state"]["risk"].contains("riA"));
}

// A socket that sends "hello" after "hello" without reading gets one
// snapshot, not one per hello; a role change still sends its own.
TEST_F(HubFixture, AHelloWhileTheSocketsSnapshotStillWaitsSendsNothingNew) {
  auto a = connect(ann);
  auto b = connect(bob);
  b->sent.clear();
  b->snapshotWaiting = true;
  hub->handleFrame(eventId, b, R"({"t":"hello","since":0})");
  EXPECT_TRUE(b->sent.empty());
  hub->handleFrame(eventId, a,
                   opsFrame(json::array({{{"cid", "c1"},
                                          {"op", "patch"},
                                          {"kind", "member"},
                                          {"id", bob.id},
                                          {"data", {{"role", "coordinator"}}}}})));
  EXPECT_EQ(b->types(), (std::vector<std::string>{"delta", "snap"}));
  b->snapshotWaiting = false;
  hub->handleFrame(eventId, b, R"({"t":"hello","since":0})");
  EXPECT_EQ(b->types().back(), "snap");
  EXPECT_EQ(b->sent.size(), 3u);
}

// Text that cannot be written is one change's problem, not a storage
// failure: nothing of it is kept, and nobody's socket is closed for it.
TEST_F(HubFixture, AChangeThatCannotBeWrittenIsDroppedWithoutClosingSockets) {
  auto a = connect(ann);
  auto b = connect(bob);
  const bool stored = hub->change(eventId, [](EventDoc& doc, OpsOutcome& out) {
    writeRecord(doc, out, "risk", {{"id", "riBad"}, {"title", "half \xC3"}}, {}, json(), "", 1);
  });
  EXPECT_FALSE(stored);
  EXPECT_EQ(a->closedWith, 0);
  EXPECT_EQ(b->closedWith, 0);
  EXPECT_TRUE(hub->read(eventId, [](const EventDoc& doc) { EXPECT_FALSE(doc.find("risk", "riBad")); }));
}

// Messages that arrive while an event is storing: b's and c's frames are
// queued during a's commit (from inside a's ack), then committed together.
struct GroupCommit : HubFixture {
  std::shared_ptr<FakePeer> a, b, c;
  void SetUp() override {
    HubFixture::SetUp();
    User cat = repo->createUser("cat@x.org", "Cat");
    test::join(*hub, eventId, cat, "coordinator");
    repo->db().exec(
        "CREATE TABLE commits(seq INTEGER);"
        "CREATE TRIGGER counted AFTER UPDATE OF seq ON events BEGIN INSERT INTO commits VALUES(new.seq); END");
    a = connect(ann);
    b = connect(cat);
    c = connect(ann);  // a second device of Ann's
    for (auto* p : {&a, &b, &c}) (*p)->sent.clear();
  }
  static json put(const char* cid, const char* id, const char* title) {
    return {{"cid", cid}, {"op", "put"}, {"kind", "risk"}, {"id", id}, {"data", {{"title", title}}}};
  }
  // b creates riB and c renames it in the same group; a's riA goes first, alone.
  void sendThreeWhileTheFirstCommits() {
    a->onSend = [&] {
      hub->handleFrame(eventId, b, opsFrame(json::array({put("cB", "riB", "Wind")})));
      hub->handleFrame(
          eventId, c,
          opsFrame(json::array(
              {{{"cid", "cC"}, {"op", "patch"}, {"kind", "risk"}, {"id", "riB"}, {"data", {{"title", "Storm"}}}}})));
    };
    hub->handleFrame(eventId, a, opsFrame(json::array({put("cA", "riA", "Rain")})));
  }
  int64_t commits() {
    auto q = repo->db().prepare("SELECT count(*) FROM commits");
    q.step();
    return q.integer(0);
  }
  json snapshot() {
    auto p = connect(ann);
    hub->handleFrame(eventId, p, R"({"t":"hello","since":0})");
    return p->sent.back();
  }
  bool stored(const std::string& event, const std::string& risk) {
    auto doc = repo->loadEvent(event);
    return doc && doc->state["risk"].contains(risk);
  }
};

TEST_F(GroupCommit, QueuedMessagesShareOneCommitEachSenderGetsItsOwnAckThenOneDelta) {
  sendThreeWhileTheFirstCommits();
  EXPECT_EQ(commits(), 2);
  EXPECT_EQ(b->types(), (std::vector<std::string>{"delta", "ack", "delta"}));
  EXPECT_EQ(b->sent[1]["results"], json::array({{{"cid", "cB"}, {"ok", true}, {"id", "riB"}}}));
  // Ann's second device: a's delta, its own ack (it saw b's record), then the group's delta.
  EXPECT_EQ(c->types(), (std::vector<std::string>{"delta", "ack", "delta"}));
  EXPECT_EQ(c->sent[1]["results"], json::array({{{"cid", "cC"}, {"ok", true}, {"id", "riB"}}}));
  const json& delta = c->sent[2];
  ASSERT_EQ(delta["changes"].size(), 1u);  // riB once, as it stands after both
  EXPECT_EQ(delta["changes"][0]["data"]["title"], "Storm");
  EXPECT_EQ(delta["seq"], snapshot()["seq"]);
  EXPECT_EQ(delta["log"].size(), 2u);
}

TEST_F(GroupCommit, AFailedGroupWriteAcknowledgesNoneOfItsMessagesAndKeepsNoneOfThem) {
  repo->db().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON op_results WHEN new.cid = 'cC' BEGIN SELECT RAISE(ABORT, 'disk full'); "
      "END");
  sendThreeWhileTheFirstCommits();
  EXPECT_EQ(b->types(), std::vector<std::string>{"delta"});
  EXPECT_EQ(c->types(), std::vector<std::string>{"delta"});
  EXPECT_EQ(b->closedWith, kCloseStoreFailed);
  EXPECT_EQ(c->closedWith, kCloseStoreFailed);
  repo->db().exec("DROP TRIGGER refuse");
  json state = snapshot()["state"];
  EXPECT_TRUE(state["risk"].contains("riA"));
  EXPECT_FALSE(state["risk"].contains("riB"));
}

// A fault anywhere in a group ends that group alone: every socket of its
// event closes (1011) to reconnect to what is stored, the sender's next frame
// is read, and later messages are committed as before.
TEST_F(GroupCommit, AFaultInAGroupClosesItsEventsSocketsAndLaterMessagesAreStillCommitted) {
  struct Fault {
    const char* name;
    bool storedFirst;  // the fault came after the group was stored
    std::function<void(FakePeer& sender)> arm;
    const char* disarm;
  };
  const std::string broken = "INSERT INTO records VALUES('" + eventId + "', 'risk', 'riBroken', 'not json', '[]');";
  const std::vector<Fault> faults = {
      {"sending the ack fails", true,
       [](FakePeer& sender) { sender.onSend = [] { throw std::runtime_error("out of memory"); }; }, ""},
      {"the write fails and the event cannot be read back", false,
       [&](FakePeer&) {
         repo->db().exec(
             broken + "CREATE TRIGGER refuse BEFORE INSERT ON op_results BEGIN SELECT RAISE(ABORT, 'disk full'); END");
       },
       "DROP TRIGGER refuse; DELETE FROM records WHERE id = 'riBroken'"},
  };
  int n = 0;
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    const std::string id = "riF" + std::to_string(++n), later = "riL" + std::to_string(n);
    auto sender = connect(ann);
    auto watcher = connect(bob);
    fault.arm(*sender);
    bool answered = false;
    EXPECT_NO_THROW(hub->handleFrame(eventId, sender, opsFrame(json::array({put(id.c_str(), id.c_str(), "Hail")})),
                                     [&] { answered = true; }));
    repo->db().exec(fault.disarm);
    EXPECT_TRUE(answered) << "the sender's next frame is read";
    EXPECT_EQ(sender->closedWith, kCloseStoreFailed);
    EXPECT_EQ(watcher->closedWith, kCloseStoreFailed);
    EXPECT_EQ(stored(eventId, id), fault.storedFirst);

    auto next = connect(ann);
    next->sent.clear();
    hub->handleFrame(eventId, next, opsFrame(json::array({put(later.c_str(), later.c_str(), "Fog")})));
    EXPECT_EQ(next->types(), (std::vector<std::string>{"ack", "delta"}));
    EXPECT_TRUE(stored(eventId, later));
  }
}

// At the stop a commit can outlast the network: what queued behind it waits
// for a drain that never runs. Dropping the queue lets go of its sockets, and
// the hub commits again afterwards.
TEST_F(GroupCommit, DroppingTheQueueAtTheStopReleasesItsSocketsAndUnblocksLaterCommits) {
  hub->setElsewhere([](std::function<void()>) {});  // the network has stopped
  sendThreeWhileTheFirstCommits();
  EXPECT_EQ(b->types(), std::vector<std::string>{"delta"}) << "queued, not committed";
  std::weak_ptr<FakePeer> queued = b;
  hub->disconnect(eventId, b);
  b.reset();
  EXPECT_FALSE(queued.expired());
  hub->dropQueued();
  EXPECT_TRUE(queued.expired());
  hub->setElsewhere(nullptr);
  a->sent.clear();
  hub->handleFrame(eventId, a, opsFrame(json::array({put("cA2", "riA2", "Fog")})));
  EXPECT_EQ(a->types(), (std::vector<std::string>{"ack", "delta"}));
  EXPECT_FALSE(snapshot()["state"]["risk"].contains("riB"));
}

// Messages for other events that queue up meanwhile are committed with the
// event's own: one disk sync for everything that waited. Each event gets its
// own acks and delta, and a write one event cannot make fails that event alone.
struct SharedCommit : GroupCommit {
  std::string other;
  std::shared_ptr<FakePeer> d;
  void SetUp() override {
    GroupCommit::SetUp();
    other = hub->createEvent(ann, {{"title", "Fair"}, {"start", 1}, {"end", 2}});
    d = std::make_shared<FakePeer>(ann.id);
    ASSERT_EQ(hub->connect(other, d), 0);
    d->sent.clear();
  }
  // a's riA goes first, alone; b's riB and d's riD (the other event) wait for it.
  void sendToBothWhileTheFirstCommits() {
    a->onSend = [&] {
      hub->handleFrame(eventId, b, opsFrame(json::array({put("cB", "riB", "Wind")})));
      hub->handleFrame(other, d, opsFrame(json::array({put("cD", "riD", "Hail")})));
    };
    hub->handleFrame(eventId, a, opsFrame(json::array({put("cA", "riA", "Rain")})));
  }
};

TEST_F(SharedCommit, MessagesOfAnotherEventQueuedMeanwhileShareTheNextCommit) {
  const int64_t before = repo->db().committed();
  sendToBothWhileTheFirstCommits();
  EXPECT_EQ(repo->db().committed() - before, 2);
  EXPECT_EQ(b->types(), (std::vector<std::string>{"delta", "ack", "delta"}));
  EXPECT_EQ(d->types(), (std::vector<std::string>{"ack", "delta"}));
  ASSERT_EQ(d->sent[1]["changes"].size(), 1u);
  EXPECT_EQ(d->sent[1]["changes"][0]["id"], "riD");
  EXPECT_EQ(b->sent[2]["changes"][0]["id"], "riB");
  EXPECT_TRUE(stored(eventId, "riB"));
  EXPECT_TRUE(stored(other, "riD"));
}

TEST_F(SharedCommit, AWriteOneEventCannotMakeLeavesTheOtherEventsOfItsGroupStored) {
  repo->db().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON op_results WHEN new.cid = 'cB' BEGIN SELECT RAISE(ABORT, 'disk full'); "
      "END");
  sendToBothWhileTheFirstCommits();
  EXPECT_EQ(b->closedWith, kCloseStoreFailed);
  EXPECT_EQ(b->types(), std::vector<std::string>{"delta"});
  EXPECT_EQ(d->closedWith, 0);
  EXPECT_EQ(d->types(), (std::vector<std::string>{"ack", "delta"}));
  EXPECT_FALSE(stored(eventId, "riB"));
  EXPECT_TRUE(stored(eventId, "riA"));
  EXPECT_TRUE(stored(other, "riD"));
}

// Sockets on their own threads, as in the service: the queue is committed on
// a worker thread once the first group is stored. Each ack is checked against
// a second connection, which sees only committed data.
struct ConcurrentSenders : HubFixture {
  struct CheckingPeer : Peer {
    CheckingPeer(std::string user, const std::string& dbPath) : reader(dbPath) { userId = std::move(user); }
    void send(std::string text) override {
      json msg = json::parse(text);
      if (msg["t"] != "ack") return;
      for (const auto& result : msg["results"]) {
        auto q = reader.prepare("SELECT count(*) FROM op_results WHERE cid=?");
        q.bindAll(result["cid"].get<std::string>());
        q.step();
        if (q.integer(0) == 1) ++ackedStored;
        ++acked;
      }
    }
    void close(int, std::string) override {}
    Db reader;
    int acked = 0, ackedStored = 0;
  };

  // A one-thread stand-in for the service's io threads.
  struct Worker {
    std::mutex mu;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::thread thread{[this] {
      std::unique_lock lock(mu);
      for (;;) {
        wake.wait(lock, [&] { return stopping || !tasks.empty(); });
        if (tasks.empty()) return;
        auto task = std::move(tasks.front());
        tasks.pop_front();
        lock.unlock();
        task();
        lock.lock();
      }
    }};
    void post(std::function<void()> task) {
      std::lock_guard lock(mu);
      tasks.push_back(std::move(task));
      wake.notify_one();
    }
    ~Worker() {
      {
        std::lock_guard lock(mu);
        stopping = true;
        wake.notify_one();
      }
      thread.join();
    }
  };

  static constexpr int kSenders = 4, kPerSender = 40;

  // Each sender sends its next message once the last one is answered, as a socket reads.
  std::vector<std::shared_ptr<CheckingPeer>> sendAll() {
    Worker worker;
    hub->setElsewhere([&](std::function<void()> task) { worker.post(std::move(task)); });
    std::vector<std::shared_ptr<CheckingPeer>> peers;
    for (int s = 0; s < kSenders; ++s) {
      peers.push_back(std::make_shared<CheckingPeer>(ann.id, (dir / "quorvel.db").string()));
      EXPECT_EQ(hub->connect(eventId, peers.back()), 0);
    }
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
      senders.emplace_back([&, s] {
        for (int i = 0; i < kPerSender; ++i) {
          std::promise<void> answered;
          const std::string n = std::to_string(s) + "x" + std::to_string(i);
          hub->handleFrame(eventId, peers[s],
                           opsFrame(json::array({GroupCommit::put(("c" + n).c_str(), ("ri" + n).c_str(), "Rain")})),
                           [&] { answered.set_value(); });
          answered.get_future().wait();
        }
      });
    for (auto& t : senders) t.join();
    hub->setElsewhere(nullptr);
    return peers;
  }

  int64_t storedRisks(Repo& from) {
    auto q = from.db().prepare("SELECT count(*) FROM records WHERE kind='risk'");
    q.step();
    return q.integer(0);
  }
};

TEST_F(ConcurrentSenders, EveryAckFollowsItsCommitAndEveryAckedOperationSurvivesARestart) {
  int acked = 0;
  for (auto& p : sendAll()) {
    EXPECT_EQ(p->ackedStored, p->acked) << "an ack went out before its commit";
    acked += p->acked;
  }
  EXPECT_EQ(acked, kSenders * kPerSender);
  hub.reset();
  repo = std::make_unique<Repo>((dir / "quorvel.db").string());
  hub = std::make_unique<Hub>(*repo);
  hub->loadAll();
  EXPECT_EQ(storedRisks(*repo), acked);
  EXPECT_TRUE(hub->read(eventId, [&](const EventDoc& doc) { EXPECT_EQ(doc.state["risk"].size(), size_t(acked)); }));
}

TEST_F(HubFixture, PresenceTypingAndRemoval) {
  auto a = connect(ann);
  auto b = connect(bob);
  EXPECT_EQ(b->sent.back(), (json{{"t", "presence"}, {"online", {ann.id, bob.id}}})) << "a new socket hears at once";
  hub->flushPresence();
  EXPECT_EQ(a->sent.back(), (json{{"t", "presence"}, {"online", {ann.id, bob.id}}}));
  a->sent.clear();
  hub->handleFrame(eventId, b, R"({"t":"typing","room":"event"})");
  hub->handleFrame(eventId, b, R"({"t":"typing","room":"event"})");  // within a second: dropped
  EXPECT_EQ(a->types(), std::vector<std::string>{"typing"});
  hub->handleFrame(eventId, a,
                   opsFrame(json::array({{{"cid", "c9"}, {"op", "del"}, {"kind", "member"}, {"id", bob.id}}})));
  EXPECT_EQ(b->sent.back()["t"], "removed");
  EXPECT_EQ(b->closedWith, kCloseNoAccess);
  hub->flushPresence();
  EXPECT_EQ(a->sent.back(), (json{{"t", "presence"}, {"online", {ann.id}}}));
  EXPECT_EQ(hub->connect(eventId, std::make_shared<FakePeer>(bob.id)), kCloseNoAccess);
}

// Typing relays are limited per sender: rooms are texts a sender names, so
// made-up rooms by the thousand neither bring their sender more relays nor
// take another member's.
TEST_F(HubFixture, TypingInMadeUpRoomsByTheThousandGetsOneRelayAndLeavesOthersTheirs) {
  auto a = connect(ann);
  auto b = connect(bob);
  b->sent.clear();
  const int64_t started = nowMs();
  for (int i = 0; i < 1500; ++i)
    hub->handleFrame(eventId, a,
                     json{{"t", "typing"}, {"room", "dm:" + ann.id + ":" + bob.id + ":" + std::to_string(i)}}.dump());
  const int64_t seconds = (nowMs() - started) / 1000;
  EXPECT_GE(b->types().size(), 1u);
  EXPECT_LE(b->types().size(), size_t(seconds + 1)) << "one relay a second";
  a->sent.clear();
  hub->handleFrame(eventId, b, R"({"t":"typing","room":"event"})");
  EXPECT_EQ(a->types(), std::vector<std::string>{"typing"});
}

// Presence went to every socket on every connect and disconnect: work that
// grew with the square of one person's sockets.
TEST_F(HubFixture, PresenceIsSentOncePerChangeOfTheOnlineListAndSocketsPerPersonAreCapped) {
  auto a = connect(ann);
  hub->flushPresence();
  a->sent.clear();
  std::vector<std::shared_ptr<FakePeer>> bobs;
  for (size_t i = 0; i < kMaxSocketsPerUser; ++i) bobs.push_back(connect(bob));
  auto extra = std::make_shared<FakePeer>(bob.id);
  EXPECT_EQ(hub->connect(eventId, extra), kCloseTooMany);
  EXPECT_EQ(hub->connect(eventId, std::make_shared<FakePeer>(ann.id)), 0) << "the cap is per person";
  hub->flushPresence();
  hub->flushPresence();
  EXPECT_EQ(a->sent, std::vector<json>{(json{{"t", "presence"}, {"online", {ann.id, bob.id}}})});
  for (size_t i = 1; i < bobs.size(); ++i) hub->disconnect(eventId, bobs[i]);
  hub->flushPresence();
  EXPECT_EQ(a->sent.size(), 1u) << "Bob is still online";
  hub->disconnect(eventId, bobs[0]);
  hub->flushPresence();
  EXPECT_EQ(a->sent.back(), (json{{"t", "presence"}, {"online", {ann.id}}}));
  size_t frames = 0;
  for (auto& b : bobs) frames += b->sent.size();
  EXPECT_EQ(frames, 2 * bobs.size()) << "each of Bob's sockets: its own at connect, then the one round";
}

TEST_F(HubFixture, DeletingTheEventClosesItsSocketsAndIsForAdminsOnly) {
  auto b = connect(bob);
  EXPECT_EQ(hub->deleteEvent(eventId, bob.id), Hub::Outcome::Forbidden);
  EXPECT_EQ(hub->deleteEvent(eventId, ann.id), Hub::Outcome::Ok);
  EXPECT_EQ(b->closedWith, kCloseNoEvent);
  EXPECT_EQ(hub->connect(eventId, std::make_shared<FakePeer>(ann.id)), kCloseNoEvent);
  EXPECT_TRUE(hub->overview(ann, 0).empty());
}

TEST_F(HubFixture, AccountDeletionHandsTheEventToTheNextPerson) {
  EXPECT_TRUE(hub->removeAccount(ann.id, [] {}));
  auto b = connect(bob);
  hub->handleFrame(eventId, b, R"({"t":"hello","since":0})");
  json snap = b->sent.back();
  EXPECT_EQ(snap["state"]["member"][bob.id]["role"], "admin");
  EXPECT_FALSE(snap["state"]["member"].contains(ann.id));
}

}  // namespace
}  // namespace qv
