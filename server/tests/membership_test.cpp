/*
 * Checks how member records change when someone leaves, rejoins or edits their account, by calling
 * the membership functions directly on an in-memory event, with no hub or database. Each test
 * builds its people with eventOf, then compares the return value, the document and, where it
 * matters, the OpsOutcome that the call filled in.
 */
#include <gtest/gtest.h>

#include "event/membership.hpp"
#include "fixture.hpp"

namespace qv {
namespace {

// The id is also passed as the name; the account test relies on this when it expects copying the
// name "us1" to change nothing.
EventDoc eventOf(std::initializer_list<std::pair<const char*, const char*>> people) {
  EventDoc doc = EventDoc::fresh("evTest", json{{"title", "Gala"}});
  for (auto [id, role] : people) doc.state["member"][id] = test::member(id, role, id);
  return doc;
}

TEST(Membership, TheLastAdministratorHandsTheEventToACoordinatorElseAMember) {
  struct Case {
    const char* name;
    EventDoc doc;
    std::string successor;  // "" when nobody takes the role
  } cases[] = {
      {"a coordinator first", eventOf({{"ad", "admin"}, {"me", "member"}, {"co", "coordinator"}}), "co"},
      {"else a member", eventOf({{"ad", "admin"}, {"ve", "vendor"}, {"me", "member"}}), "me"},
      {"never a vendor, guest or viewer", eventOf({{"ad", "admin"}, {"ve", "vendor"}, {"gu", "guest"}}), ""},
      {"not while another admin stays", eventOf({{"ad", "admin"}, {"ad2", "admin"}, {"co", "coordinator"}}), ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpsOutcome out;
    ASSERT_TRUE(leaveEvent(c.doc, out, "ad", 5000));
    EXPECT_FALSE(c.doc.member("ad"));
    EXPECT_EQ(out.removedUsers, std::vector<std::string>{"ad"});
    EXPECT_EQ(out.roleChanged, c.successor.empty() ? std::vector<std::string>{} : std::vector{c.successor});
    if (!c.successor.empty()) {
      EXPECT_EQ(c.doc.member(c.successor)->value("role", ""), "admin");
    }
  }
}

TEST(Membership, TheLastPersonTakesTheEventWithThemAndNothingIsWritten) {
  EventDoc doc = eventOf({{"ad", "admin"}, {"gone", "member"}});
  // A record marked del stays in the map but no longer counts as a person, so "ad" is the last one
  // here despite two records.
  doc.state["member"]["gone"]["del"] = true;
  OpsOutcome out;
  EXPECT_FALSE(leaveEvent(doc, out, "ad", 5000));
  EXPECT_TRUE(doc.member("ad"));
  EXPECT_FALSE(out.anyChange());
}

TEST(Membership, AFormerMemberRejoinsInTheirOldPlaceOneVersionOn) {
  EventDoc doc = eventOf({{"ad", "admin"}, {"us1", "member"}, {"us2", "member"}});
  doc.state["member"]["us1"]["del"] = true;
  // The version carries on from the stored record, 4 to 5, instead of starting again.
  doc.state["member"]["us1"]["ver"] = 4;
  OpsOutcome out;
  joinEvent(doc, out, User{"us1", "u@x.org", "Una", "", ""}, "coordinator", 7000);
  const json& rec = doc.state["member"]["us1"];
  EXPECT_EQ(doc.state["member"].begin().key(), "ad");
  EXPECT_EQ(std::next(doc.state["member"].begin()).key(), "us1");
  EXPECT_EQ(rec["ver"], 5);
  EXPECT_EQ(rec["role"], "coordinator");
  EXPECT_FALSE(rec.contains("del"));
  EXPECT_EQ(doc.feed.size(), 1u);
}

TEST(Membership, AccountChangesReachTheMemberRecordOnlyWhenTheyDiffer) {
  EventDoc doc = eventOf({{"us1", "member"}});
  OpsOutcome out;
  // No difference, then no such member: both return false. Only the third call has a new name and
  // phone to copy.
  EXPECT_FALSE(copyAccount(doc, out, User{"us1", "", "us1", "", ""}, 1));
  EXPECT_FALSE(copyAccount(doc, out, User{"nobody", "", "X", "", ""}, 1));
  EXPECT_TRUE(copyAccount(doc, out, User{"us1", "", "Una", "+1 555", ""}, 1));
  EXPECT_EQ(doc.state["member"]["us1"]["name"], "Una");
  EXPECT_EQ(doc.state["member"]["us1"]["phone"], "+1 555");
  // Unlike a join, which adds one feed entry, a copied account change adds none.
  EXPECT_TRUE(doc.feed.empty());
}

}  // namespace
}  // namespace qv
