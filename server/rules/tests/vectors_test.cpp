// The shared vectors the client's rules are checked against: the service's
// rules must give exactly the same answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "rules.hpp"

using namespace qv::rules;

namespace {

const std::filesystem::path kFixtures = QV_FIXTURES_DIR;

// A file that cannot be opened is recorded as a failure and read as null; casesOf then gives back
// a null list, and the ASSERT_FALSE in the test stops it there. Malformed JSON throws instead.
json readJson(const std::filesystem::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  return in ? json::parse(in) : json();
}

json casesOf(const char* file) {
  return readJson(kFixtures / "vectors" / file)["cases"];
}

// An inline state wins over a named fixture. contains() is asked first because a const json must
// not be read with [] at an absent key.
json stateOf(const json& c) {
  if (c.contains("state")) return c["state"];
  return readJson(kFixtures / "events" / (c["fixture"].get<std::string>() + ".json"));
}

}  // namespace

TEST(SharedVectors, Readiness) {
  json cases = casesOf("readiness.json");
  // An empty list would let the loop pass without comparing anything.
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases)
    EXPECT_EQ(computeReadiness(stateOf(c), c["now"].get<int64_t>()), c["expected"]) << c["name"];
}

TEST(SharedVectors, Cascade) {
  json cases = casesOf("cascade.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases)
    EXPECT_EQ(cascadeScheduleDelay(stateOf(c), c["item"], c["mins"].get<int>()), c["expected"]) << c["name"];
}

TEST(SharedVectors, Overview) {
  json cases = casesOf("overview.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const json state = stateOf(c);
    for (const auto& person : c["people"]) {
      // The phase is expected once per case, the other figures once per person.
      json card = overviewFigures(state, person["userId"], c["now"].get<int64_t>(), c["zone"]);
      EXPECT_EQ(card["phase"], c["phase"]) << c["name"];
      json seen = {{"userId", person["userId"]}, {"role", card["role"]}};
      // Copied just when the card has it, so a readiness shown to someone whose expected entry
      // lacks the key fails the comparison, and so does the reverse.
      if (card.contains("readiness")) seen["readiness"] = card["readiness"];
      seen["counts"] = card["counts"];
      seen["mine"] = card["mine"];
      EXPECT_EQ(seen, person) << c["name"] << " / " << person["userId"];
    }
  }
}

TEST(SharedVectors, Permissions) {
  json cases = casesOf("permissions.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const json state = stateOf(c);
    for (const auto& person : c["people"]) {
      // May be null for someone without a live member record; the rules are handed the pointer as
      // it is.
      const json* member = liveRecord(state, "member", person["userId"]);
      // The null task asks about creating one rather than managing a given one.
      json seen = {{"userId", person["userId"]}, {"lead", isLead(member)},
                   {"team", isTeam(member)},     {"createsTasks", canManageTask(state, member, nullptr)},
                   {"manages", json::array()},   {"updates", json::array()},
                   {"rooms", json::array()}};
      // Arrays compare in order, so the expected ids must be listed as the task collection
      // iterates them.
      for (const auto& [id, task] : state["task"].items()) {
        if (canManageTask(state, member, &task)) seen["manages"].push_back(id);
        if (canUpdateTask(state, member, task)) seen["updates"].push_back(id);
      }
      for (const auto& room : c["rooms"])
        if (canAccessRoom(state, member, room)) seen["rooms"].push_back(room);
      EXPECT_EQ(seen, person) << c["name"] << " / " << person["userId"];
    }
  }
}

TEST(SharedVectors, CriticalPath) {
  json cases = casesOf("critical-path.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) EXPECT_EQ(criticalPath(stateOf(c), c["now"].get<int64_t>()), c["expected"]) << c["name"];
}

TEST(SharedVectors, Push) {
  json cases = casesOf("push.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    // The preferences pass through pushPrefs first, so these vectors cover it together with
    // shouldPush.
    const json prefs = pushPrefs(json::object(), json{{"prefs", c["prefs"]}}).prefs;
    EXPECT_EQ(shouldPush(prefs, c["prio"], c["bypass"], c["now"].get<int64_t>(), c["zone"]), c["expected"])
        << c["name"];
  }
}
