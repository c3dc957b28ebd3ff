/*
 * Creating an event turns the request body into a meta record, lets the templates add a starting
 * plan, and hands both to the hub. A bad title, date or budget is refused, while an unusable time
 * zone, currency, type or venue gives way to a default. Deleting goes through the hub first, and
 * its outcome decides whether the files go too.
 */
#include "api/events_api.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "rules.hpp"

namespace qv {

namespace {

constexpr double kMaxBudget = 1e12;

}  // namespace

Answer EventsApi::create(const SignedIn& who, const json& body) {
  const json title = body.value("title", json());
  if (!title.is_string() || title.get<std::string>().empty() || charCount(title.get<std::string>()) > 200)
    return Answer::error(400, "Give the event a name.");
  const json start = body.value("start", json()), end = body.value("end", json());
  if (!numberIn(start, kMinInstant, kMaxInstant) || !numberIn(end, kMinInstant, kMaxInstant))
    return Answer::error(400, "Choose a date and start time.");
  // Equal instants pass, so an event may have no length.
  if (end.get<double>() < start.get<double>()) return Answer::error(400, "The end must not be before the start.");
  std::string tz = body.value("tz", json()).is_string() ? body["tz"].get<std::string>() : "";
  if (!rules::knownZone(tz)) tz = "UTC";
  std::string currency = body.value("currency", json()).is_string() ? body["currency"].get<std::string>() : "";
  for (char& c : currency) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Upper-casing comes first: "eur" is kept as "EUR", while "EU" or "E1R" falls back to USD.
  if (currency.size() != 3 ||
      !std::all_of(currency.begin(), currency.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    currency = "USD";
  const json budget = body.value("budgetTotal", json());
  // A negative budget within the range is not refused here but stored as 0 below: -5 becomes 0,
  // -2e12 gets a 400.
  if (budget.is_number() && !numberIn(budget, -kMaxBudget, kMaxBudget))
    return Answer::error(400, "Invalid value for budgetTotal.");
  const std::string type = body.value("type", json()).is_string() && !body["type"].get<std::string>().empty()
                               ? body["type"].get<std::string>()
                               : "Custom";
  json meta = {{"title", title},
               {"type", type},
               {"start", start},
               {"end", end},
               {"tz", tz},
               {"venue", body.value("venue", json()).is_string() ? body["venue"] : json("")},
               {"currency", currency},
               {"budgetTotal", budget.is_number() && budget.get<double>() >= 0 ? budget : json(0)}};
  StartingPlan plan;
  // The meta is moved into startFrom, so from here on the event's data is read from the plan.
  if (auto refused = templates_.startFrom(who.user, body, std::move(meta), plan)) return *refused;
  return Answer::ok({{"id", hub_.createEvent(who.user, std::move(plan.meta), plan.records)}});
}

Answer EventsApi::remove(const std::string& eventId, const SignedIn& who) {
  switch (hub_.deleteEvent(eventId, who.user.id)) {
    case Hub::Outcome::Ok:
      // The files go after the hub has deleted the event, so a refused deletion leaves them in
      // place.
      files_.removeEvent(eventId);
      return Answer::ok({{"ok", true}});
    case Hub::Outcome::Forbidden:
      return Answer::error(403, "Only administrators can delete the event.");
    case Hub::Outcome::NotFound:
      break;
  }
  return Answer::error(404, "Not found.");
}

}  // namespace qv
