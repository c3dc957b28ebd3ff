/*
 * A guest's token stands in for a sign-in: it is matched against the live guests of one event, and
 * the guest found decides what is shown and changed. Reading builds a page from named fields.
 * Replying runs inside the hub's change, where the guest is found, the rate limit applied, the
 * body reduced to a patch and the differing fields written. An unknown event and an unknown token
 * give the same 404.
 */
#include "api/guest_replies.hpp"

#include <algorithm>
#include <cmath>

#include "core/numbers.hpp"
#include "core/secrets.hpp"
#include "core/text.hpp"
#include "event/ops.hpp"
#include "event/rights.hpp"
#include "rules.hpp"

namespace qv {

namespace {

const char* kNoInvite = "Invitation not found.";
// The limits of what a guest changes on the reply page; the page's inputs take the same.
constexpr size_t kMaxAnswerText = 500;
constexpr int64_t kMaxPartySize = 50;

// Copies the named fields and leaves out those absent or null, so a field added to the record
// later stays private until it is named in a call.
json picked(const json& rec, std::initializer_list<const char*> fields) {
  json out = json::object();
  for (const char* f : fields)
    if (rec.contains(f) && !rec[f].is_null()) out[f] = rec[f];
  return out;
}

int64_t numberOr(const json& v, int64_t fallback) {
  return wholeIn(v, 0, 1'000'000).value_or(fallback);
}

// The guest's changes as a patch, or the refusal text. The page sends the
// whole record back as loaded: a field absent, null or equal to the stored
// value is the guest's record as it is, kept whole and never refused, however
// the team's route let the coordinator fill it (up to 10,000 characters, a
// party of up to 100,000). Only a changed value is checked, against the limits
// of a guest's own answers.
std::variant<json, std::string> replyPatch(const json& guest, const json& body) {
  // The first bad field ends the function with its text, so a reply is taken whole or not at all.
  json patch = json::object();
  const auto changed = [&](const char* f) {
    return body.contains(f) && !body[f].is_null() && body[f] != guest.value(f, json());
  };
  if (changed("rsvp")) {
    const json& rsvp = body["rsvp"];
    if (rsvp != "accepted" && rsvp != "maybe" && rsvp != "declined") return std::string("Choose a reply.");
    patch["rsvp"] = rsvp;
  }
  for (const char* f : {"adults", "children"}) {
    if (!changed(f)) continue;
    // The limit applies to a new value: a stored party of 60 sent back as 60 is skipped above,
    // while changing it to 55 is refused and to 40 is accepted.
    auto size = wholeIn(body[f], 0, kMaxPartySize);
    if (!size) return std::string("Party size must be a whole number from 0 to 50.");
    patch[f] = *size;
  }
  for (const char* f : {"meal", "dietary"}) {
    if (!changed(f)) continue;
    if (!body[f].is_string()) return "Invalid value for " + std::string(f) + ".";
    // Trimmed before counting, so spaces around a text of 500 characters do not get it refused.
    std::string text = trimmed(body[f].get<std::string>());
    if (charCount(text) > kMaxAnswerText) return "Invalid value for " + std::string(f) + ".";
    patch[f] = text;
  }
  return patch;
}

}  // namespace

// An empty token is turned away first, so it cannot match a guest who has none. The loop goes on
// after a match and compares in constant time, so the time taken does not show where the guest
// stands in the list or how much of the token was right. The result points into the document, so
// use it while the hub's callback runs.
const json* guestByToken(const EventDoc& doc, const std::string& token) {
  if (token.empty()) return nullptr;
  const json* found = nullptr;
  for (const json* g : rules::liveItems(doc.state, "guest"))
    if (constantTimeEqual(textField(*g, "token"), token)) found = g;
  return found;
}

// Everything here goes to someone without an account. The guest's id and token are not among the
// picked fields and must stay out of them.
json rsvpPage(const EventDoc& doc, const json& guest, int64_t now) {
  const json& meta = doc.meta();
  json event = picked(meta, {"title", "start", "tz", "venue", "address"});
  // The team's "guestInfo" reaches the page under the name "info".
  if (meta.contains("guestInfo") && !meta["guestInfo"].is_null()) event["info"] = meta["guestInfo"];
  if (meta.contains("color")) event["color"] = meta["color"];

  std::vector<const json*> anns;
  for (const json* a : rules::liveItems(doc.state, "announcement")) {
    const json audience = a->value("audience", json::object());
    const json expires = a->value("expires", json());
    // Without a numeric expiry an announcement stays up; one that expires exactly now is already
    // gone.
    if (textField(audience, "type") == "guests" && (!expires.is_number() || expires.get<double>() > now))
      anns.push_back(a);
  }
  std::stable_sort(anns.begin(), anns.end(), [](const json* x, const json* y) {
    return numberOr(x->value("ts", json()), 0) > numberOr(y->value("ts", json()), 0);
  });
  json announcements = json::array();
  for (const json* a : anns) announcements.push_back(picked(*a, {"title", "body", "priority"}));

  std::vector<const json*> items;
  for (const json* s : rules::liveItems(doc.state, "schedule"))
    if (s->value("guestVisible", false) == true && textField(*s, "status") != "cancelled") items.push_back(s);
  std::stable_sort(items.begin(), items.end(), [](const json* x, const json* y) {
    return numberOr(x->value("start", json()), 0) < numberOr(y->value("start", json()), 0);
  });
  json schedule = json::array();
  for (const json* s : items) schedule.push_back(picked(*s, {"start", "title", "location", "delayMins", "status"}));

  return {{"event", event},
          {"announcements", announcements},
          {"guest", picked(guest, {"name", "rsvp", "adults", "children", "meal", "dietary", "table", "checkedIn"})},
          {"schedule", schedule}};
}

Answer GuestReplies::page(const std::string& eventId, const std::string& token, int64_t now) {
  json out;
  hub_.read(eventId, [&](const EventDoc& doc) {
    // With no match, out stays null, which becomes the 404 below.
    if (const json* guest = guestByToken(doc, token)) out = rsvpPage(doc, *guest, now);
  });
  return out.is_null() ? Answer::error(404, kNoInvite) : Answer::ok(out);
}

Answer GuestReplies::reply(const std::string& eventId, const std::string& token, const json& body, int64_t now) {
  std::optional<Answer> answer;
  const bool stored = hub_.change(eventId, [&](EventDoc& doc, OpsOutcome& out) {
    const json* guest = guestByToken(doc, token);
    if (!guest) return;
    // Looked up after the guest is found, so made-up tokens add no keys to the limiter. The key is
    // the token's hash, which keeps the token itself out of it.
    if (posts_.over(sha256Hex(token), now)) {
      answer = Answer::error(429, "Too many requests. Try again in a minute.");
      return;
    }
    auto patch = replyPatch(*guest, body);
    if (auto* refused = std::get_if<std::string>(&patch)) {
      answer = Answer::error(400, *refused);
      return;
    }
    const std::string id = textField(*guest, "id");
    const json before = *guest;
    json next = before;
    std::vector<std::string> fields;
    for (auto& [k, v] : std::get<json>(patch).items())
      if (next.value(k, json()) != v) {
        next[k] = v;
        fields.push_back(k);
      }
    answer = Answer::ok({{"ok", true}});
    // An unchanged reply is still a success, but writes no record and no operation.
    if (fields.empty()) return;
    // The guest's own id takes the place where a signed-in change passes the user's id.
    writeRecord(doc, out, "guest", std::move(next), fields, json{{"op", "rsvp"}, {"kind", "guest"}, {"id", id}}, id,
                now);
  });
  // No answer means no guest matched, or the event was not there to change.
  if (!answer) return Answer::error(404, kNoInvite);
  // The answer prepared in the callback is given once the hub reports the change as stored;
  // otherwise the guest is told of a fault.
  return stored ? *answer : Answer::serverFault();
}

}  // namespace qv
