#include "api/api.hpp"

#include <cmath>

#include "api/event_exports.hpp"
#include "api/static_files.hpp"
#include "core/input_json.hpp"
#include "core/secrets.hpp"
#include "core/text.hpp"
#include "rules.hpp"

namespace qv {

namespace {

HttpResponse answerOf(const Answer& a) {
  HttpResponse r;
  r.status = a.status;
  r.body = a.body.dump();
  r.headers.emplace_back("Cache-Control", "no-store");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return r;
}

HttpResponse error(int status, const std::string& text) {
  return answerOf(Answer::error(status, text));
}

bool finite(const json& v) {
  return v.is_number() && std::isfinite(v.get<double>());
}

}  // namespace

Api::Api(ApiConfig config, Auth& auth, Hub& hub, Repo& repo)
    : config_(std::move(config)),
      auth_(auth),
      hub_(hub),
      repo_(repo),
      invites_(repo, hub),
      accounts_(repo.db()),
      templates_(accounts_, hub),
      files_(config_.filesDir, config_.uploadLimit, hub),
      guests_(hub),
      push_(config_.pushKey, accounts_, hub) {}

// The service's own origin is the address the connection reached, never the
// Host header: a page under another name that resolves here (DNS rebinding)
// sets that header itself.
bool Api::originAllowed(const std::string& origin, const std::string& localAddr) const {
  if (origin == "quorvel://localhost") return true;
  for (const auto& o : config_.extraOrigins)
    if (origin == o) return true;
  if (localAddr.empty()) return false;
  if (origin == "http://" + localAddr) return true;
  const auto colon = localAddr.rfind(':');
  const std::string host = localAddr.substr(0, colon);
  const bool loopback = host.rfind("127.", 0) == 0 || host == "[::1]";
  return loopback && colon != std::string::npos && origin == "http://localhost" + localAddr.substr(colon);
}

std::string Api::tokenOf(const HttpRequest& req) {
  const std::string auth = req.header("authorization");
  if (auth.rfind("Bearer ", 0) == 0) return trimmed(auth.substr(7));
  return queryParam(req.query, "token");
}

namespace {
bool isUploadTarget(const std::string& target) {
  const auto seg = pathSegments(target.substr(0, target.find('?')));
  return seg.size() == 4 && seg[0] == "api" && seg[1] == "events" && seg[3] == "upload";
}
}  // namespace

size_t Api::bodyLimitFor(const std::string& target) const {
  return isUploadTarget(target) ? files_.limit() : kMaxJsonBody;
}

HttpResponse Api::tooLarge(const HttpRequest& req) const {
  const bool upload = isUploadTarget(req.path);
  return withCors(req, answerOf(upload ? files_.tooLarge() : Answer::error(413, "The request is too large.")));
}

std::optional<SignedIn> Api::signedIn(const HttpRequest& req) {
  return auth_.authenticate(tokenOf(req), nowMs());
}

HttpResponse Api::withCors(const HttpRequest& req, HttpResponse res) const {
  const std::string origin = req.header("origin");
  if (!origin.empty() && originAllowed(origin, req.localAddr)) {
    res.headers.emplace_back("Access-Control-Allow-Origin", origin);
    res.headers.emplace_back("Vary", "Origin");
  }
  return res;
}

HttpResponse Api::handle(const HttpRequest& req) {
  try {
    return route(req);
  } catch (const std::exception&) {
    return withCors(req, error(500, "Something went wrong on the server."));
  }
}

HttpResponse Api::route(const HttpRequest& req) {
  if (req.path.rfind("/api/", 0) != 0) {
    if ((req.method == "GET" || req.method == "HEAD") && config_.clientDir)
      return serveClientFile(*config_.clientDir, req.path);
    HttpResponse r;
    r.status = 404;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "Not found";
    return r;
  }
  if (req.method == "OPTIONS") {
    const std::string origin = req.header("origin");
    if (origin.empty() || !originAllowed(origin, req.localAddr)) return error(403, "Origin not allowed.");
    HttpResponse r;
    r.status = 204;
    r.contentType.clear();
    r.headers = {{"Access-Control-Allow-Methods", "GET, POST, PATCH, DELETE, OPTIONS"},
                 {"Access-Control-Allow-Headers", "authorization, content-type"},
                 {"Access-Control-Max-Age", "600"}};
    return withCors(req, r);
  }

  const auto seg = pathSegments(req.path);  // seg[0] == "api"
  const std::string m = req.method;
  struct Route {
    bool matched = false;
    std::vector<std::string> methods;
  } route;
  auto is = [&](std::initializer_list<const char*> shape) {
    if (seg.size() != shape.size()) return false;
    size_t i = 0;
    for (const char* s : shape) {
      if (std::string(s) != "*" && seg[i] != s) return false;
      ++i;
    }
    return true;
  };
  if (is({"api", "auth", "code"}) || is({"api", "auth", "verify"}) || is({"api", "auth", "signout"}) ||
      is({"api", "events"}) || is({"api", "join"}))
    route = {true, {"POST"}};
  else if (is({"api", "me"}))
    route = {true, {"GET", "PATCH", "DELETE"}};
  else if (is({"api", "overview"}))
    route = {true, {"GET"}};
  else if (is({"api", "events", "*"}))
    route = {true, {"DELETE"}};
  else if (is({"api", "events", "*", "invites"}))
    route = {true, {"GET", "POST", "DELETE"}};
  else if (is({"api", "invite", "*"}))
    route = {true, {"GET"}};
  else if (is({"api", "templates"}) || is({"api", "templates", "mine"}) || is({"api", "push", "key"}) ||
           is({"api", "events", "*", "files", "*"}) || is({"api", "events", "*", "export"}) ||
           is({"api", "ics", "*", "*"}))
    route = {true, {"GET"}};
  else if (is({"api", "events", "*", "template"}) || is({"api", "events", "*", "upload"}) || is({"api", "push"}) ||
           is({"api", "push", "test"}))
    route = {true, {"POST"}};
  else if (is({"api", "rsvp", "*", "*"}))
    route = {true, {"GET", "POST"}};
  if (!route.matched) return withCors(req, error(404, "Not found."));
  if (std::find(route.methods.begin(), route.methods.end(), m) == route.methods.end())
    return withCors(req, error(405, "Method not allowed."));

  json body = json::object();
  const bool rawBody = is({"api", "events", "*", "upload"});
  if (m == "POST" || m == "PATCH" || (m == "DELETE" && !req.body.empty())) {
    if (!req.hasLength) return withCors(req, error(411, "Content-Length is required."));
  }
  if (!rawBody && (m == "POST" || m == "PATCH" || (m == "DELETE" && !req.body.empty()))) {
    if (req.body.size() > kMaxJsonBody) return withCors(req, error(413, "The request is too large."));
    body = parseInput(req.body);
    if (!body.is_object()) return withCors(req, error(400, "The request body is not valid JSON."));
  }

  const int64_t now = nowMs();
  if (seg[1] == "auth" && seg[2] == "code")
    return withCors(req, answerOf(auth_.requestCode(body, req.clientAddr, now)));
  if (seg[1] == "auth" && seg[2] == "verify") return withCors(req, answerOf(auth_.verify(body, now)));

  if (auto res = publicRoute(req, seg, body)) return withCors(req, std::move(*res));

  auto who = signedIn(req);
  if (!who) return withCors(req, error(401, "Please sign in again."));
  if (sessionRequests_.over(who->sessionHash, now))
    return withCors(req, error(429, "Too many requests. Try again in a minute."));
  if (seg[1] == "templates")
    return withCors(req, answerOf(seg.size() == 2 ? templates_.builtIns() : templates_.mine(who->user)));
  if (seg[1] == "push") {
    if (seg.size() == 2) return withCors(req, answerOf(push_.subscribe(who->user, body)));
    return withCors(req, answerOf(seg[2] == "key" ? push_.key() : push_.test(who->user, now)));
  }
  if (seg[1] == "auth") return withCors(req, answerOf(signOut(*who, body)));
  if (seg[1] == "me") return withCors(req, answerOf(me(req, *who, body)));
  if (seg[1] == "overview") return withCors(req, answerOf(Answer::ok(hub_.overview(who->user, now))));
  if (seg[1] == "join") return withCors(req, answerOf(invites_.join(who->user, body, now)));
  if (seg[1] == "invite") return withCors(req, answerOf(invites_.preview(percentDecode(seg[2], false), now)));
  if (seg.size() == 2) return withCors(req, answerOf(createEvent(*who, body)));
  if (!isSafeId(seg[2])) return withCors(req, error(404, "Not found."));
  if (auto res = eventRoute(req, seg, *who, body)) return withCors(req, std::move(*res));
  if (seg.size() == 4) {
    if (m == "GET") return withCors(req, answerOf(invites_.list(seg[2], who->user, now)));
    if (m == "POST") return withCors(req, answerOf(invites_.create(seg[2], who->user, body, now)));
    return withCors(req, answerOf(invites_.revoke(seg[2], who->user, body)));
  }
  // DELETE /api/events/{id}
  switch (hub_.deleteEvent(seg[2], who->user.id)) {
    case Hub::Outcome::Ok:
      files_.removeEvent(seg[2]);
      return withCors(req, answerOf(Answer::ok({{"ok", true}})));
    case Hub::Outcome::Forbidden:
      return withCors(req, error(403, "Only administrators can delete the event."));
    case Hub::Outcome::NotFound:
      break;
  }
  return withCors(req, error(404, "Not found."));
}

std::optional<HttpResponse> Api::publicRoute(const HttpRequest& req, const std::vector<std::string>& seg,
                                             const json& body) {
  if (seg[1] != "rsvp" && seg[1] != "ics") return std::nullopt;
  if (!isSafeId(seg[2])) return error(404, seg[1] == "rsvp" ? "Invitation not found." : "Not found.");
  const int64_t now = nowMs();
  if (seg[1] == "ics") return calendarFeed(hub_, seg[2], seg[3], now);
  if (!isSafeId(seg[3])) return error(404, "Invitation not found.");
  if (req.method == "GET") return answerOf(guests_.page(seg[2], seg[3], now));
  return answerOf(guests_.reply(seg[2], seg[3], body, now));
}

std::optional<HttpResponse> Api::eventRoute(const HttpRequest& req, const std::vector<std::string>& seg,
                                            const SignedIn& who, const json& body) {
  if (seg.size() < 4) return std::nullopt;
  const std::string& eventId = seg[2];
  if (seg[3] == "template") return answerOf(templates_.save(eventId, who.user, body));
  if (seg[3] == "upload") return answerOf(files_.upload(eventId, who.user, req));
  if (seg[3] == "export") return eventExport(hub_, eventId, who.user, nowMs());
  if (seg[3] == "files") {
    if (!isSafeId(seg[4])) return error(404, "Not found.");
    return files_.download(eventId, seg[4], who.user);
  }
  return std::nullopt;
}

Answer Api::signOut(const SignedIn& who, const json& body) {
  if (body.value("everywhere", false) == true) {
    auth_.signOutEverywhere(who.user.id);
    hub_.closeSessions(who.user.id);
  } else {
    auth_.signOut(who.sessionHash);
    hub_.closeSessions(who.user.id, who.sessionHash);
  }
  return Answer::ok({{"ok", true}});
}

Answer Api::me(const HttpRequest& req, const SignedIn& who, const json& body) {
  User user = who.user;
  if (req.method == "GET") return Answer::ok(user.account());
  if (req.method == "DELETE") {
    const bool removed = hub_.removeAccount(user.id, [&] {
      accounts_.forgetUser(user.id);
      repo_.deleteUser(user.id);
    });
    if (!removed) return Answer::error(500, "Something went wrong on the server.");
    hub_.closeSessions(user.id);
    return Answer::ok({{"ok", true}});
  }
  if (body.contains("name")) {
    if (!body["name"].is_string()) return Answer::error(400, "Invalid value for name.");
    std::string name = trimmed(body["name"]);
    if (name.empty()) return Answer::error(400, "Enter your name.");
    if (name.size() > 100) return Answer::error(400, "Invalid value for name.");
    user.name = name;
  }
  if (body.contains("phone")) {
    if (!body["phone"].is_string() || body["phone"].get<std::string>().size() > 40)
      return Answer::error(400, "Invalid value for phone.");
    user.phone = trimmed(body["phone"]);
  }
  if (body.contains("tz")) {
    if (!body["tz"].is_string()) return Answer::error(400, "Invalid value for tz.");
    user.tz = rules::knownZone(body["tz"]) ? body["tz"].get<std::string>() : "UTC";
  }
  if (body.contains("prefs")) {
    if (!body["prefs"].is_object()) return Answer::error(400, "Invalid value for prefs.");
    user.prefs = body["prefs"];
  }
  repo_.saveUser(user);
  if (user.name != who.user.name || user.phone != who.user.phone) hub_.copyAccountToMembers(user);
  return Answer::ok(user.account());
}

Answer Api::createEvent(const SignedIn& who, const json& body) {
  const json title = body.value("title", json());
  if (!title.is_string() || title.get<std::string>().empty() || title.get<std::string>().size() > 200)
    return Answer::error(400, "Give the event a name.");
  const json start = body.value("start", json()), end = body.value("end", json());
  if (!finite(start) || !finite(end)) return Answer::error(400, "Choose a date and start time.");
  if (end.get<double>() < start.get<double>()) return Answer::error(400, "The end must not be before the start.");
  std::string tz = body.value("tz", json()).is_string() ? body["tz"].get<std::string>() : "";
  if (!rules::knownZone(tz)) tz = "UTC";
  std::string currency = body.value("currency", json()).is_string() ? body["currency"].get<std::string>() : "";
  for (char& c : currency) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (currency.size() != 3 ||
      !std::all_of(currency.begin(), currency.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    currency = "USD";
  const json budget = body.value("budgetTotal", json());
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
               {"budgetTotal", finite(budget) && budget.get<double>() >= 0 ? budget : json(0)}};
  StartingPlan plan;
  if (auto refused = templates_.startFrom(who.user, body, std::move(meta), plan)) return *refused;
  return Answer::ok({{"id", hub_.createEvent(who.user, std::move(plan.meta), plan.records)}});
}

}  // namespace qv
