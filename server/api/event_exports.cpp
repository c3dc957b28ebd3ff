/*
 * Answers two read-only downloads of an event: a calendar for whoever holds a member's feed key,
 * and a JSON export for a signed-in member. Both fill a local result inside the hub's read
 * callback and build the response afterwards. A result left empty gives the same 404 whatever the
 * reason.
 */
#include "api/event_exports.hpp"

#include "core/secrets.hpp"
#include "event/rights.hpp"
#include "event/visibility.hpp"
#include "rules.hpp"

namespace qv {

namespace {

HttpResponse notFound() {
  HttpResponse res;
  res.status = 404;
  res.body = json{{"error", "Not found."}}.dump();
  res.headers = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
  return res;
}

}  // namespace

HttpResponse calendarFeed(Hub& hub, const std::string& eventId, const std::string& keyFile, int64_t now) {
  const std::string suffix = ".ics";
  // The size test comes first so the subtraction cannot wrap; "abc.ics" gives the key "abc", while
  // ".ics" alone is refused.
  if (keyFile.size() <= suffix.size() || keyFile.compare(keyFile.size() - suffix.size(), suffix.size(), suffix) != 0)
    return notFound();
  const std::string key = keyFile.substr(0, keyFile.size() - suffix.size());
  if (!isSafeId(key)) return notFound();
  std::string calendar;
  hub.read(eventId, [&](const EventDoc& doc) {
    std::string userId;
    // The comparison's time does not show how much of a guessed key was right.
    for (const json* m : rules::liveItems(doc.state, "member"))
      if (constantTimeEqual(textField(*m, "icsKey"), key)) userId = textField(*m, "userId");
    if (!userId.empty()) calendar = rules::eventCalendar(doc.state, eventId, userId, now);
  });
  if (calendar.empty()) return notFound();
  HttpResponse res;
  res.contentType = "text/calendar; charset=utf-8";
  res.body = std::move(calendar);
  res.headers = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
  return res;
}

HttpResponse eventExport(Hub& hub, const std::string& eventId, const User& user, int64_t now) {
  json out;
  hub.read(eventId, [&](const EventDoc& doc) {
    const json* me = doc.member(user.id);
    // Leaves `out` null, which becomes the 404 below.
    if (!me) return;
    out = {{"event", eventId},
           {"exportedAt", now},
           {"me", user.id},
           {"state", stateFor(doc, me)},
           {"seq", doc.seq},
           {"feed", feedFor(doc, me)},
           {"notifs", notifsFor(doc, user.id)}};
  });
  if (out.is_null()) return notFound();
  HttpResponse res;
  res.body = out.dump();
  // The id goes into a quoted header value, so callers must pass one already checked, as the
  // route's "{id}" is.
  res.headers = {{"Cache-Control", "no-store"},
                 {"X-Content-Type-Options", "nosniff"},
                 {"Content-Disposition", "attachment; filename=\"quorvel-" + eventId + ".json\""}};
  return res;
}

}  // namespace qv
