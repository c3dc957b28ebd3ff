/*
 * Checks the iCalendar text that eventCalendar builds for one member of an event. The text is read
 * at two levels: physicalLines gives the raw lines for the length and folding rules, and
 * contentLines joins folded lines again so that whole properties can be compared.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "fixture.hpp"

using namespace qv::rules;
using namespace qv::rules::test;

namespace {

std::vector<std::string> physicalLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  // from stands just past the last CRLF, so it equals the size only if nothing follows. "A\r\nB"
  // leaves from at 3 with a size of 4 and fails.
  EXPECT_EQ(from, text.size()) << "every line ends with CRLF";
  return lines;
}

// Unfolds continuation lines back into content lines.
std::vector<std::string> contentLines(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& line : physicalLines(text)) {
    if (!line.empty() && line[0] == ' ')
      out.back() += line.substr(1);
    else
      out.push_back(line);
  }
  return out;
}

json state() {
  json s = emptyState({{"title", "Gala; \"big\", night"},
                       {"start", NOW},
                       {"end", NOW + 5 * HOUR},
                       {"venue", "Hall"},
                       {"address", "1 Main St\nTown"},
                       {"tz", "Europe/Paris"}});
  add(s, "member", member("me", "Ana", "member"));
  // The title line is 8 + 66 + 2 + 60 = 136 octets, so it must fold. With 74 octets before the
  // two-byte letter, a plain cut at 75 would split it; the fold has to come one octet earlier.
  add(s, "schedule",
      {{"id", "sc1"},
       {"title", std::string(66, 'x') + "\xC3\xA9" + std::string(60, 'y')},
       {"start", NOW + HOUR},
       {"status", "planned"},
       {"location", "a\\b"}});
  add(s, "schedule", {{"id", "sc2"}, {"title", "Cancelled"}, {"start", NOW}, {"status", "cancelled"}});
  add(s, "task", {{"id", "t1"}, {"title", "Print menus"}, {"ownerId", "me"}, {"due", NOW - DAY}});
  add(s, "task", {{"id", "t2"}, {"title", "Not mine"}, {"due", NOW - DAY}});
  return s;
}

}  // namespace

TEST(Calendar, ValidFoldedEscapedUtc) {
  std::string text = eventCalendar(state(), "ev1", "me", NOW);
  for (const auto& line : physicalLines(text)) {
    EXPECT_LE(line.size(), 75u) << line;
    // "SUMMARY:" and 66 letters put the two bytes of \u00e9 across the 75th octet;
    // a fold never splits a UTF-8 sequence: no line begins with a continuation byte after its space.
    if (line.size() > 1 && line[0] == ' ') {
      EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80);
    }
  }
  auto lines = contentLines(text);
  EXPECT_EQ(lines.front(), "BEGIN:VCALENDAR");
  EXPECT_EQ(lines.back(), "END:VCALENDAR");
  // Matches a whole content line anywhere in the calendar, without tying it to a particular event.
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("VERSION:2.0"));
  EXPECT_TRUE(has("SUMMARY:Gala\\; \"big\"\\, night"));
  EXPECT_TRUE(has("LOCATION:Hall\\, 1 Main St\\nTown"));
  // NOW is 12:00 UTC; the event's Europe/Paris zone must not shift the written time.
  EXPECT_TRUE(has("DTSTART:20270310T120000Z"));
  EXPECT_TRUE(has("DTEND:20270310T170000Z"));
  EXPECT_TRUE(has("UID:ev1@ev1"));
  EXPECT_TRUE(has("UID:sc1@ev1"));
  EXPECT_TRUE(has("DTEND:20270310T133000Z")) << "an item without an end lasts 30 minutes";
  EXPECT_TRUE(has("LOCATION:a\\\\b"));
  EXPECT_TRUE(has("SUMMARY:Due: Print menus"));
  EXPECT_FALSE(has("SUMMARY:Due: Not mine"));
  EXPECT_FALSE(has("SUMMARY:Cancelled"));
  EXPECT_TRUE(has("DTSTAMP:20270310T120000Z"));
  // The event itself, sc1 and t1. The cancelled sc2 and the unassigned t2 are left out.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "BEGIN:VEVENT"), 3);
}
