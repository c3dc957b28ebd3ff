#pragma once
// An event taken out of the service: the calendar feed (by a member's
// calendar key, no sign-in) and a person's JSON export.
#include <string>

#include "api/http_types.hpp"
#include "auth/auth.hpp"
#include "event/hub.hpp"

namespace qv {

// GET /api/ics/{eventId}/{icsKey}.ics
HttpResponse calendarFeed(Hub& hub, const std::string& eventId, const std::string& keyFile, int64_t now);
// GET /api/events/{eventId}/export: exactly what the person's snapshot holds.
HttpResponse eventExport(Hub& hub, const std::string& eventId, const User& user, int64_t now);

}  // namespace qv
