#include <gtest/gtest.h>

#include "api/guest_replies.hpp"
#include "fixture.hpp"

namespace qv {
namespace {

using test::apply;
using test::op;

TEST(GuestPage, CarriesNoSecretsAndOnlyWhatGuestsSee) {
  EventDoc doc = test::sampleEvent();
  doc.meta()["guestInfo"] = "Parking";
  apply(doc, "usAdmin",
        op("put", "guest", "g1",
           {{"name", "Ann"}, {"rsvp", "maybe"}, {"email", "a@x"}, {"notes", "secret"}, {"table", "2"}}));
  apply(doc, "usAdmin", op("put", "schedule", "s2", {{"title", "Dinner"}, {"start", 20}, {"guestVisible", true}}));
  apply(doc, "usAdmin", op("put", "schedule", "s1", {{"title", "Ceremony"}, {"start", 10}, {"guestVisible", true}}));
  apply(doc, "usAdmin", op("put", "schedule", "s3", {{"title", "Crew"}, {"start", 5}}));
  apply(doc, "usAdmin",
        op("put", "announcement", "old",
           {{"title", "Expired"}, {"audience", {{"type", "guests"}}}, {"expires", 500}, {"ts", 1}}));
  apply(doc, "usAdmin",
        op("put", "announcement", "a1", {{"title", "First"}, {"audience", {{"type", "guests"}}}, {"ts", 1}}));
  apply(doc, "usAdmin",
        op("put", "announcement", "a2", {{"title", "Second"}, {"audience", {{"type", "guests"}}}, {"ts", 2}}));
  apply(doc, "usAdmin",
        op("put", "announcement", "a3", {{"title", "Team"}, {"audience", {{"type", "all"}}}, {"ts", 3}}));

  const std::string token = doc.state["guest"]["g1"]["token"];
  const json* guest = guestByToken(doc, token);
  ASSERT_NE(guest, nullptr);
  EXPECT_EQ(guestByToken(doc, ""), nullptr);
  EXPECT_EQ(guestByToken(doc, token + "x"), nullptr);

  json page = rsvpPage(doc, *guest, 1000);
  EXPECT_EQ(page["guest"], json({{"name", "Ann"}, {"rsvp", "maybe"}, {"table", "2"}}));
  EXPECT_EQ(page["event"]["info"], "Parking");
  EXPECT_FALSE(page["event"].contains("budgetTotal"));
  EXPECT_EQ(page["schedule"].size(), 2u);
  EXPECT_EQ(page["schedule"][0]["title"], "Ceremony");
  ASSERT_EQ(page["announcements"].size(), 2u);
  EXPECT_EQ(page["announcements"][0], json({{"title", "Second"}}));
  EXPECT_EQ(page.dump().find(token), std::string::npos);
}

}  // namespace
}  // namespace qv
