// The private calendar feed: RFC 5545 text with escaped values, lines folded
// at 75 octets (never inside a UTF-8 sequence) and UTC times.
#include <cstdio>

#include "model.hpp"
#include "zone.hpp"

namespace qv::rules {

namespace {

constexpr double DEFAULT_ITEM_MS = 30 * MINUTE_MS;

std::string escapeText(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      // A CR LF pair is one line break, so the LF is skipped; a lone CR also becomes an escaped
      // newline.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += "\\n";
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      // other control characters are not allowed in TEXT
    } else {
      out += c;
    }
  }
  return out;
}

// Folds one content line: at most 75 octets per line, continuation lines
// begin with a space (which counts toward their 75).
std::string fold(const std::string& line) {
  std::string out;
  size_t pos = 0, limit = 75;
  // `cut` steps back from a UTF-8 continuation byte to the start of its character. An ASCII line
  // of 160 bytes comes out as 75, 74 and 11, the last two after a space.
  while (line.size() - pos > limit) {
    size_t cut = pos + limit;
    while (cut > pos && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out += line.substr(pos, cut - pos) + "\r\n ";
    pos = cut;
    limit = 74;
  }
  return out + line.substr(pos) + "\r\n";
}

std::string utcStamp(double ms) {
  // Rounds down before the cast, which would cut toward zero and move a fractional time before
  // 1970 forward. A value of 0 gives 19700101T000000Z.
  LocalTime t = toLocal(static_cast<int64_t>(std::floor(ms)), "UTC");
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

// Builds the text in a fixed order: the constructor opens the calendar, event adds blocks and
// finish closes it, so finish is called once, after the last event. All lines pass through fold,
// which also ends them with CR LF.
class Calendar {
 public:
  Calendar(std::string eventId, int64_t now)
      : eventId_(std::move(eventId)), stamp_(utcStamp(static_cast<double>(now))) {
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//Quorvel//Event Calendar//EN");
    line("CALSCALE:GREGORIAN");
    line("METHOD:PUBLISH");
  }

  void event(const std::string& uid, const std::string& summary, double start, std::optional<double> end,
             const std::string& location) {
    line("BEGIN:VEVENT");
    // The event id after the @ keeps items of different events apart even if their own ids are
    // equal.
    line("UID:" + escapeText(uid + "@" + eventId_));
    line("DTSTAMP:" + stamp_);
    line("DTSTART:" + utcStamp(start));
    if (end) line("DTEND:" + utcStamp(*end));
    line("SUMMARY:" + escapeText(summary));
    if (!location.empty()) line("LOCATION:" + escapeText(location));
    line("END:VEVENT");
  }

  std::string finish() {
    line("END:VCALENDAR");
    return text_;
  }

 private:
  void line(const std::string& content) { text_ += fold(content); }

  std::string eventId_, stamp_, text_;
};

std::string joinNonEmpty(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + ", " + b;
}

}  // namespace

std::string eventCalendar(const json& state, const std::string& eventId, const std::string& userId, int64_t nowMs) {
  const json& meta = metaOf(state);
  Calendar cal(eventId, nowMs);
  if (auto start = num(meta, "start")) {
    auto end = num(meta, "end");
    // An end before the start is left out, and the entry then has no DTEND.
    cal.event(eventId, str(meta, "title"), *start, end && *end >= *start ? end : std::nullopt,
              joinNonEmpty(str(meta, "venue"), str(meta, "address")));
  }
  for (const json* item : liveItems(state, "schedule")) {
    auto start = num(*item, "start");
    if (!start || status(*item) == "cancelled") continue;
    auto end = num(*item, "end");
    // Unlike the event itself, an item always gets an end: a start of 10:00 with an end of 09:00
    // runs to 10:30.
    cal.event(str(*item, "id"), str(*item, "title"), *start, end && *end >= *start ? *end : *start + DEFAULT_ITEM_MS,
              str(*item, "location"));
  }
  auto tz = str(meta, "tz");
  // An unknown zone falls back to UTC before it reaches myDayBuckets. Only this part of the
  // calendar depends on the user.
  for (const json* task : myDayBuckets(state, userId, nowMs, knownZone(tz) ? tz : "UTC").all) {
    auto due = num(*task, "due");
    if (!due || !isOpenTask(*task)) continue;
    cal.event(str(*task, "id"), "Due: " + str(*task, "title"), *due, std::nullopt, "");
  }
  return cal.finish();
}

}  // namespace qv::rules
