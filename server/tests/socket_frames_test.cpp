// The running service (real sockets, the real database) against frames whose
// fields have the wrong type, and against a failing database.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <csignal>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <thread>

#include "fixture.hpp"
#include "mistyped.hpp"
#include "net/server.hpp"
#include "service_parts.hpp"

namespace qv {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// A peer's socket to an event, read one frame at a time.
class Client {
 public:
  Client(unsigned short port, const std::string& eventId, const std::string& token) {
    ws_.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
    // A service that stops answering fails the test instead of hanging it.
    timeval wait{30, 0};
    setsockopt(ws_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ws_.handshake("127.0.0.1:" + std::to_string(port), "/api/events/" + eventId + "/ws?token=" + token);
  }
  ~Client() {
    beast::error_code ec;
    if (ws_.is_open()) ws_.close(websocket::close_code::normal, ec);
  }

  // A socket the service has closed shows that at the next read.
  void send(const json& frame) {
    beast::error_code ec;
    ws_.text(true);
    ws_.write(asio::buffer(frame.dump()), ec);
  }

  // The next frame; none once the socket is closed (closeCode tells how).
  std::optional<json> next() {
    beast::flat_buffer buffer;
    beast::error_code ec;
    ws_.read(buffer, ec);
    if (ec) {
      closeCode = ec == websocket::error::closed ? ws_.reason().code : -1;
      return std::nullopt;
    }
    return json::parse(beast::buffers_to_string(buffer.data()));
  }

  // Sends a read of nothing, which every member may send and which is
  // answered to this person's sockets only, and reads up to its echo. The
  // frames read before it, or nothing when the socket closed first.
  std::optional<std::vector<json>> probe() {
    const std::string id = "probe" + std::to_string(++probes_);
    send({{"t", "read"}, {"ids", {id}}});
    std::vector<json> before;
    while (auto frame = next()) {
      if ((*frame)["t"] == "read" && (*frame)["ids"] == json::array({id})) return before;
      before.push_back(std::move(*frame));
    }
    return std::nullopt;
  }

  int closeCode = 0;

 private:
  asio::io_context ioc_;
  websocket::stream<tcp::socket> ws_{ioc_};
  int probes_ = 0;
};

struct SignedInUser {
  User user;
  std::string token;
};

// The whole service on a free loopback port, in this process.
struct LiveService : ::testing::Test, test::ServiceParts {
  std::thread serving;
  unsigned short port = 0;

  void SetUp() override {
    assemble();
    std::promise<unsigned short> listening;
    serving = std::thread([&] {
      runServer({"127.0.0.1", 0, 2}, *api, *auth, *hub, [&](unsigned short p) { listening.set_value(p); });
    });
    port = listening.get_future().get();
  }

  // The service stops as on SIGTERM. Its signal handler is in place once
  // it answers: every test has opened a socket by then.
  void TearDown() override {
    std::raise(SIGTERM);
    serving.join();
  }

  SignedInUser signIn(const std::string& email) {
    const int64_t now = nowMs();
    const std::string code = auth->requestCode({{"email", email}}, "127.0.0.1", now).body["devCode"];
    const json answer = auth->verify({{"email", email}, {"code", code}}, now).body;
    return {*repo->userById(answer["user"]["id"]), answer["token"]};
  }

  std::string newEvent(const User& admin) {
    return hub->createEvent(admin, {{"title", "Gala"}, {"start", 4'000'000'000'000}, {"end", 4'000'003'600'000}});
  }
};

json opsFrame(const json& op) {
  return {{"t", "ops"}, {"rid", "r1"}, {"ops", {op}}};
}

json opOf(const std::string& name, const std::string& kind, const std::string& id, const json& data = nullptr) {
  json op = {{"cid", "CID"}, {"op", name}, {"kind", kind}, {"id", id}};
  if (!data.is_null()) op["data"] = data;
  return op;
}

// Every message the service reads, each with every field it reads, by
// someone with every right (the deepest paths). `m` is another member.
std::vector<json> frameTemplates(const std::string& a, const std::string& m) {
  const int64_t at = 4'000'000'000'000;
  const json task = {{"title", "Book the band"},
                     {"description", "Jazz"},
                     {"status", "in_progress"},
                     {"priority", "high"},
                     {"critical", true},
                     {"parentId", "taBase"},
                     {"activityId", "acBase"},
                     {"ownerId", m},
                     {"memberIds", {m}},
                     {"followers", {a}},
                     {"needsApproval", true},
                     {"approverId", a},
                     {"proofIds", {"fiBase"}},
                     {"statusNote", "On it"},
                     {"due", at},
                     {"start", at - 86'400'000},
                     {"estMins", 30},
                     {"checklist", {{{"id", "c1"}, {"text", "Call"}, {"done", true}, {"assignee", m}, {"due", at}}}},
                     {"assignments", {{{"id", "as1"}, {"userId", m}, {"status", "accepted"}, {"due", at}}}},
                     {"deps", {"taBase"}},
                     {"recur", {{"everyDays", 7}}},
                     {"reminders", {60}}};
  const json byKind = {
      {"task", task},
      {"activity",
       {{"title", "Music"}, {"icon", "🎵"}, {"description", "Band"}, {"ownerId", m}, {"memberIds", {m}}, {"order", 2}}},
      {"schedule",
       {{"title", "Doors"},
        {"start", at},
        {"end", at + 600'000},
        {"status", "planned"},
        {"ownerId", m},
        {"after", "scBase"},
        {"taskId", "taBase"},
        {"guestVisible", true},
        {"location", "Hall"}}},
      {"guest",
       {{"name", "Rosa"}, {"rsvp", "accepted"}, {"adults", 2}, {"children", 1}, {"table", "4"}, {"meal", "Fish"}}},
      {"announcement",
       {{"title", "Parking"},
        {"body", "Use lot B"},
        {"priority", "urgent"},
        {"audience", {{"type", "roles"}, {"roles", {"member"}}}},
        {"expires", at}}},
      {"message", {{"room", "event"}, {"text", "Hello @Mia"}, {"important", true}, {"files", {"fiBase"}}}},
      {"comment", {{"taskId", "taBase"}, {"text", "Done soon"}}},
      {"decision", {{"taskId", "taBase"}, {"title", "Jazz it is"}, {"choice", "Jazz"}}},
      {"feedback", {{"rating", 4}, {"went_well", "Music"}, {"improve", "Food"}}},
      {"vendor", {{"name", "Band"}, {"status", "booked"}, {"quote", 900}, {"payDue", at}, {"taskIds", {"taBase"}}}},
      {"budget", {{"label", "Band"}, {"planned", 900}, {"actual", 850}, {"vendorId", "veBase"}, {"files", {"fiBase"}}}},
      {"risk", {{"title", "Rain"}, {"probability", "high"}, {"impact", "low"}, {"ownerId", m}}},
      {"contact", {{"name", "Venue desk"}, {"phone", "123"}, {"email", "desk@x.org"}}},
      {"file", {{"name", "plan.pdf"}, {"attach", {{"kind", "task"}, {"id", "taBase"}}}}},
  };
  std::vector<json> frames = {
      {{"t", "hello"}, {"since", 0}},
      {{"t", "read"}, {"ids", {"ntNone"}}, {"all", true}},
      {{"t", "typing"}, {"room", "event"}},
      opsFrame(opOf("patch", "meta", "main",
                    {{"title", "Gala"},
                     {"type", "Wedding"},
                     {"start", at},
                     {"end", at + 3'600'000},
                     {"tz", "Europe/Paris"},
                     {"venue", "Hall"},
                     {"address", "1 Road"},
                     {"currency", "eur"},
                     {"budgetTotal", 5000},
                     {"policy", {{"criticalBypassQuiet", false}}},
                     {"guestInfo", "Dress up"}})),
      opsFrame(opOf("patch", "member", a,
                    {{"title", "Host"},
                     {"away", {{"from", at}, {"to", at + 1}}},
                     {"prefs",
                      {{"quiet", {{"from", "22:00"}, {"to", "07:00"}}},
                       {"delivery", {{"push", false}}},
                       {"rooms", {{"event", {{"pref", "all"}, {"muteUntil", at}}}}}}}})),
      opsFrame(opOf("patch", "member", m, {{"role", "coordinator"}, {"title", "Band"}})),
      opsFrame(opOf("act", "meta", "main", {{"name", "phase"}, {"phase", "day"}})),
      opsFrame(opOf("act", "announcement", "anBase", {{"name", "ack"}})),
      opsFrame(opOf("act", "guest", "guBase", {{"name", "checkin"}, {"token", "nope"}})),
      opsFrame(opOf("act", "task", "taBase", {{"name", "remind"}})),
      opsFrame(opOf("act", "schedule", "scBase", {{"name", "ripple"}, {"mins", 15}})),
      opsFrame(opOf("act", "member", m, {{"name", "handover"}, {"to", a}})),
  };
  for (auto& [kind, data] : byKind.items()) {
    frames.push_back(opsFrame(opOf("put", kind, kind.substr(0, 2) + "New", data)));
    frames.push_back(opsFrame(opOf("patch", kind, kind.substr(0, 2) + "Base", data)));
  }
  // Deletions last: what they remove, the frames above change.
  for (auto& [kind, data] : byKind.items()) frames.push_back(opsFrame(opOf("del", kind, kind.substr(0, 2) + "Base")));
  frames.push_back(opsFrame(opOf("del", "member", m)));
  return frames;
}

// The records the templates change, made by the event's administrator.
json baseRecords(const std::string& m) {
  const int64_t at = 4'000'000'000'000;
  json ops = json::array();
  auto put = [&](const std::string& kind, const std::string& id, json data) {
    ops.push_back({{"cid", "base-" + id}, {"op", "put"}, {"kind", kind}, {"id", id}, {"data", std::move(data)}});
  };
  put("activity", "acBase", {{"title", "Music"}, {"ownerId", m}});
  put("task", "taBase", {{"title", "Band"}, {"ownerId", m}, {"activityId", "acBase"}});
  put("schedule", "scBase", {{"title", "Doors"}, {"start", at}, {"guestVisible", true}});
  put("guest", "guBase", {{"name", "Rosa"}});
  put("announcement", "anBase", {{"title", "Parking"}, {"audience", {{"type", "all"}}}});
  put("message", "meBase", {{"room", "event"}, {"text", "Hi"}});
  put("comment", "coBase", {{"taskId", "taBase"}, {"text", "Soon"}});
  put("decision", "deBase", {{"taskId", "taBase"}, {"title", "Jazz"}});
  put("feedback", "feBase", {{"rating", 5}});
  put("vendor", "veBase", {{"name", "Band"}});
  put("budget", "buBase", {{"label", "Band"}});
  put("risk", "riBase", {{"title", "Rain"}});
  put("contact", "coBase2", {{"name", "Desk"}});
  return ops;
}

// Each message type, each field in turn of each type: the service answers
// (an ops message with an answerable operation is acknowledged), and the
// sender's and the other sockets keep working.
TEST_F(LiveService, AFieldOfAnyTypeInAnyFrameIsAnsweredAndEndsNothing) {
  const SignedInUser admin = signIn("ada@x.org"), viewer = signIn("vi@x.org");
  const User mia = repo->createUser("mia@x.org", "Mia");
  const std::string eventId = newEvent(admin.user);
  test::join(*hub, eventId, mia, "member");
  test::join(*hub, eventId, viewer.user, "viewer");

  auto sender = std::make_unique<Client>(port, eventId, admin.token);
  Client other(port, eventId, viewer.token);
  sender->send({{"t", "ops"}, {"rid", "base"}, {"ops", baseRecords(mia.id)}});
  const auto made = sender->probe();
  ASSERT_TRUE(made);
  auto ack = std::find_if(made->begin(), made->end(), [](const json& f) { return f["t"] == "ack"; });
  ASSERT_NE(ack, made->end());
  for (const auto& result : (*ack)["results"]) ASSERT_EQ(result["ok"], true) << result.dump();

  // Each template's variants go out together, then a probe: the service
  // handles a socket's frames in order, so each is answered before the probe.
  // Fields around the data are checked alike for every kind: once per op.
  std::set<std::string> envelopeTried;
  int cases = 0;
  for (const json& tmpl : frameTemplates(admin.user.id, mia.id)) {
    std::map<std::string, std::string> awaited;  // cid → the case
    std::string last;
    for (auto [what, frame] : test::eachFieldMistyped(tmpl)) {
      const std::string op = tmpl["t"] == "ops" ? tmpl["ops"][0]["op"].get<std::string>() : "";
      if (!op.empty() && what.rfind("/ops/0/data", 0) != 0 && !envelopeTried.insert(op + what).second) continue;
      last = tmpl.dump().substr(0, 80) + " with " + what;
      if (frame["t"] == "ops" && frame["ops"].is_array() && frame["ops"][0].is_object() &&
          frame["ops"][0]["cid"] == "CID")
        awaited[frame["ops"][0]["cid"] = "case" + std::to_string(cases)] = last;
      ++cases;
      sender->send(frame);
    }
    const auto answered = sender->probe();
    if (!answered) {
      ADD_FAILURE() << "closed with " << sender->closeCode << " by one of " << tmpl.dump().substr(0, 80);
      sender = std::make_unique<Client>(port, eventId, admin.token);
      continue;
    }
    for (const json& frame : *answered)
      if (frame["t"] == "ack")
        for (const json& result : frame["results"]) awaited.erase(result["cid"].get<std::string>());
    for (const auto& [cid, named] : awaited) ADD_FAILURE() << "no answer to " << named;
    // The other socket drains its deltas and answers as before.
    ASSERT_TRUE(other.probe()) << "after " << last;
  }
  EXPECT_GT(cases, 1000);
  EXPECT_TRUE(other.probe());
  // What was stored from those frames still reads: a snapshot, the overview, the export.
  Client fresh(port, eventId, admin.token);
  fresh.send({{"t", "hello"}, {"since", 0}});
  const auto snapshot = fresh.probe();
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(std::any_of(snapshot->begin(), snapshot->end(), [](const json& f) { return f["t"] == "snap"; }));
  const std::map<std::string, std::string> bearer = {{"authorization", "Bearer " + admin.token}};
  for (const std::string& path : {std::string("/api/overview"), "/api/events/" + eventId + "/export"})
    EXPECT_EQ(api->handle({"GET", path, "", bearer, "", false, "127.0.0.1", ""}).status, 200) << path;
}

// A fault nobody foresaw ends the one socket it met with 1011, never the
// service: at the opening, the session store failing; in a frame, a damaged
// record failing the snapshot a "hello" asks for.
TEST_F(LiveService, AFaultWhileHandlingASocketClosesOnlyThatSocket) {
  const SignedInUser admin = signIn("ada@x.org"), mia = signIn("mia@x.org");
  const std::string eventId = newEvent(admin.user), elsewhere = newEvent(admin.user);
  test::join(*hub, eventId, mia.user, "member");
  Client bystander(port, elsewhere, admin.token);
  ASSERT_TRUE(bystander.probe()) << "in its event before anything fails";

  auto sessionsReadable = [&](bool readable) {
    std::lock_guard lock(repo->db().mutex());
    repo->db().exec(readable ? "ALTER TABLE sessions_gone RENAME TO sessions"
                             : "ALTER TABLE sessions RENAME TO sessions_gone");
  };
  sessionsReadable(false);
  Client opening(port, eventId, mia.token);
  EXPECT_FALSE(opening.next());
  EXPECT_EQ(opening.closeCode, 1011);
  EXPECT_TRUE(bystander.probe());
  sessionsReadable(true);

  Client reader(port, eventId, mia.token);
  ASSERT_TRUE(reader.probe());
  auto damaged = [&](bool on) {
    hub->change(eventId, [&](EventDoc& doc, OpsOutcome&) {
      if (on)
        doc.state["risk"]["riBad"] = json::array({1});
      else
        doc.state["risk"].erase("riBad");
    });
  };
  damaged(true);
  reader.send({{"t", "hello"}, {"since", 0}});
  EXPECT_FALSE(reader.probe());
  EXPECT_EQ(reader.closeCode, 1011);
  EXPECT_TRUE(bystander.probe());
  damaged(false);

  Client again(port, eventId, mia.token);
  again.send({{"t", "hello"}, {"since", 0}});
  const auto answered = again.probe();
  ASSERT_TRUE(answered);
  EXPECT_TRUE(std::any_of(answered->begin(), answered->end(), [](const json& f) { return f["t"] == "snap"; }));
}

}  // namespace
}  // namespace qv
