#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "api/invites.hpp"
#include "core/secrets.hpp"
#include "fixture.hpp"

namespace qv {
namespace {

using test::op;

constexpr int64_t kNow = 1'000'000;

// Ada administers an event; everyone else joins it through invitations.
struct InviteFixture : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-invites-" + newId("", 8));
  std::unique_ptr<Repo> repo;
  std::unique_ptr<Hub> hub;
  std::unique_ptr<Invitations> invites;
  User ada;
  std::string eventId;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    repo = std::make_unique<Repo>((dir / "quorvel.db").string());
    hub = std::make_unique<Hub>(*repo);
    invites = std::make_unique<Invitations>(*repo, *hub);
    ada = repo->createUser("ada@x.org", "Ada");
    eventId = hub->createEvent(ada, {{"title", "Gala"}, {"start", 1}, {"end", 2}});
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string invite(const User& by, const std::string& role) {
    Answer made = invites->create(eventId, by, {{"role", role}, {"days", 7}, {"maxUses", 5}}, kNow);
    EXPECT_EQ(made.status, 200) << by.name << " " << role << " " << made.body.dump();
    return made.body.value("code", "");
  }
  Answer join(const User& who, const std::string& code) { return invites->join(who, {{"code", code}}, kNow); }
  User newcomer(const std::string& name, const std::string& role) {
    User u = repo->createUser(name + "@x.org", name);
    EXPECT_EQ(join(u, invite(ada, role)).status, 200) << name;
    return u;
  }
  void change(const User& actor, json o) {
    json result;
    hub->change(eventId, [&](EventDoc& doc, OpsOutcome& out) {
      applyOps(doc, json::array({o}), actor.id, kNow, out);
      result = out.results.at(0);
    });
    EXPECT_TRUE(result["ok"]) << o.dump() << " " << result.dump();
  }
  // The open invitations as leads see them, code → role.
  std::map<std::string, std::string> listed() {
    std::map<std::string, std::string> open;
    for (const auto& i : invites->list(eventId, ada, kNow).body) open[i["code"]] = i["role"];
    return open;
  }
};

// Each maker below made invitations for every role they could; then their
// rights dropped in a different way (or, for the last, did not).
TEST_F(InviteFixture, AMakerWhoMayInviteLessLosesTheOpenInvitationsAboveThat) {
  const User bea = newcomer("Bea", "admin");
  using Drop = std::function<void(const User&)>;
  auto patchedBy = [&](const User& actor, json data) -> Drop {
    return [&actor, data, this](const User& u) { change(actor, op("patch", "member", u.id, data)); };
  };
  const Drop removed = [&](const User& u) { change(ada, op("del", "member", u.id)); };
  const Drop leaves = [&](const User& u) { change(u, op("del", "member", u.id)); };
  const Drop deletesAccount = [&](const User& u) { EXPECT_TRUE(hub->removeAccount(u.id, [] {})); };
  struct Case {
    std::string name, role;
    Drop drop;
    std::vector<std::string> kept;  // roles of the maker's invitations still open
    User user = {};
    std::map<std::string, std::string> made = {};  // code → role
  } cases[] = {
      {"Dee", "coordinator", patchedBy(ada, {{"role", "viewer"}}), {}},
      {"Eve", "coordinator", patchedBy(ada, {{"role", "member"}}), {}},
      {"Fay", "coordinator", removed, {}},
      {"Gil", "coordinator", leaves, {}},
      {"Hal", "coordinator", deletesAccount, {}},
      {"Ida", "admin", patchedBy(bea, {{"role", "coordinator"}}), {"coordinator", "guest"}},
      {"Jon", "coordinator", patchedBy(ada, {{"title", "Host"}}), {"coordinator", "guest"}},
  };
  const std::string adasOwn = invite(ada, "coordinator");
  for (auto& c : cases) {
    c.user = newcomer(c.name, c.role);
    for (const char* role : {"admin", "coordinator", "guest"})
      if (role != std::string("admin") || c.role == "admin") c.made[invite(c.user, role)] = role;
  }
  for (auto& c : cases) c.drop(c.user);

  const auto open = listed();
  EXPECT_TRUE(open.count(adasOwn));
  for (auto& c : cases) {
    std::vector<std::string> kept;
    for (const auto& [code, role] : c.made)
      if (open.count(code)) kept.push_back(role);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, c.kept) << c.name;
    for (const auto& [code, role] : c.made)
      if (!open.count(code)) {
        EXPECT_EQ(join(repo->createUser(c.name + role + "@y.org", "Late"), code).status, 404) << c.name << " " << role;
      }
  }
}

// A coordinator demoted to viewer cannot come back as coordinator by leaving
// and joining with the invitation they made before.
TEST_F(InviteFixture, ADemotedCoordinatorCannotRejoinWithTheirOwnInvitation) {
  const User cole = newcomer("Cole", "coordinator");
  const std::string code = invite(cole, "coordinator");
  change(ada, op("patch", "member", cole.id, {{"role", "viewer"}}));
  change(cole, op("del", "member", cole.id));
  const Answer rejoined = join(cole, code);
  EXPECT_EQ(rejoined.status, 404);
  EXPECT_EQ(rejoined.body, json({{"error", "This invitation is not valid any more."}}));
  EXPECT_EQ(hub->roleOf(eventId, cole.id), "");
}

// Whatever is stored, an invitation lets people in only while its maker may
// still invite its role: a row left open (by an older version, say) is judged
// by its maker's role now.
TEST_F(InviteFixture, AJoinIsHonouredOnlyWhileTheMakerMayStillInviteTheRole) {
  const User mia = newcomer("Mia", "member"), cole = newcomer("Cole", "coordinator");
  struct Case {
    const User* maker;
    std::string role;
    int status;
  } cases[] = {
      {&mia, "guest", 404},
      {&cole, "admin", 404},
      {&cole, "coordinator", 200},
      {&ada, "admin", 200},
  };
  for (const auto& c : cases) {
    const std::string code = newSecret();
    repo->createInvite(InviteRow{code, eventId, c.role, "", 0, 5, kNow + 1000, false, c.maker->id});
    const User joiner = repo->createUser(newId("u", 8) + "@y.org", "Joiner");
    EXPECT_EQ(join(joiner, code).status, c.status) << c.maker->name << " " << c.role;
    EXPECT_EQ(hub->roleOf(eventId, joiner.id), c.status == 200 ? c.role : "") << c.maker->name << " " << c.role;
  }
}

// A join is answered only once stored, with its use of the invitation: when
// the write fails nothing of it is kept, and the same code works afterwards.
TEST_F(InviteFixture, AJoinThatCannotBeStoredIsAnsweredAsAFailureAndUsesNothing) {
  const std::string code = invite(ada, "member");
  const User una = repo->createUser("una@x.org", "Una");
  repo->db().exec("CREATE TRIGGER refuse BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const Answer failed = join(una, code);
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, json({{"error", "Something went wrong on the server."}}));
  EXPECT_EQ(hub->roleOf(eventId, una.id), "");
  EXPECT_EQ(listed().at(code), "member");
  EXPECT_EQ(repo->invite(code)->uses, 0);

  repo->db().exec("DROP TRIGGER refuse");
  EXPECT_EQ(join(una, code).status, 200);
  EXPECT_EQ(repo->invite(code)->uses, 1);
  Hub restarted(*repo);
  restarted.loadAll();
  EXPECT_EQ(restarted.roleOf(eventId, una.id), "member");
}

}  // namespace
}  // namespace qv
