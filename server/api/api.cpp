/*
 * Turns a request record into an answer record. Paths under /api/ are matched against the route
 * table, then pass the body checks, the sign-in and id checks and the session's request limit
 * before the handler runs; other paths go to the client's files. beforeBody can be asked earlier,
 * from the head alone, and uses the same route lookup and the same admit step, so an early refusal
 * follows the same rules as a late one. The handlers work on the services built in the
 * constructor, which share one hub and one account store. Exceptions thrown while a request is
 * handled become a server-fault answer.
 */
#include "api/api.hpp"

#include <algorithm>

#include "api/event_exports.hpp"
#include "api/sign_out.hpp"
#include "api/static_files.hpp"
#include "core/input_json.hpp"
#include "core/secrets.hpp"
#include "core/text.hpp"

namespace qv {

namespace {

// Every JSON answer passes through here, so none is cached and none has its type guessed by the
// browser. CORS headers are not set here; withCors adds them later.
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

}  // namespace

// Members are built in the order the class declares them, and that order matters: accounts_ before
// templates_, both templates_ and files_ before events_, and routes_ last because routeTable()
// already calls files_.limit(). The handlers capture `this`, so the object has to stay at its
// address while its routes are in use.
Api::Api(ApiConfig config, Auth& auth, Hub& hub, Repo& repo)
    : config_(std::move(config)),
      auth_(auth),
      hub_(hub),
      invites_(repo, hub),
      accounts_(repo.db()),
      templates_(accounts_, hub),
      files_(config_.filesDir, config_.uploadLimit, hub),
      guests_(hub),
      push_(config_.push, accounts_, hub),
      me_(repo, hub, accounts_),
      events_(hub, templates_, files_),
      routes_(routeTable()) {}

// The service's own origin is the address the connection reached, never the
// Host header: a page under another name that resolves here (DNS rebinding)
// sets that header itself.
bool Api::originAllowed(const std::string& origin, const std::string& localAddr) const {
  if (origin == "quorvel://localhost") return true;
  for (const auto& o : config_.extraOrigins)
    if (origin == o) return true;
  // Without a local address there is no own origin to compare with, so only the shell and the
  // configured origins pass.
  if (localAddr.empty()) return false;
  if (origin == "http://" + localAddr) return true;
  // The last colon is the one before the port, even in an IPv6 address: "[::1]:8080" splits into
  // "[::1]" and ":8080".
  const auto colon = localAddr.rfind(':');
  const std::string host = localAddr.substr(0, colon);
  const bool loopback = host.rfind("127.", 0) == 0 || host == "[::1]";
  return loopback && colon != std::string::npos && origin == "http://localhost" + localAddr.substr(colon);
}

// A header starting with "Bearer " (7 characters) decides alone: even if its token is blank, the
// query parameter is not tried.
std::string Api::tokenOf(const HttpRequest& req) {
  const std::string auth = req.header("authorization");
  if (auth.rfind("Bearer ", 0) == 0) return trimmed(auth.substr(7));
  return queryParam(req.query, "token");
}

// One line per route: method, path shape, who may call it, what body it
// takes, and its handler.
std::vector<Api::Route> Api::routeTable() {
  using enum Access;
  using enum Body;
  // Adapts a handler that returns an Answer to the HttpResponse a route needs. The inner lambda
  // holds its own copy of the handler, so it stays valid after this function returns. File
  // downloads, exports and calendar feeds build their HttpResponse themselves and go without it.
  auto answer = [](auto handler) { return [handler](const Call& c) { return answerOf(handler(c)); }; };
  const char* noInvite = "Invitation not found.";
  return {
      {"POST",
       {"api", "auth", "code"},
       Public,
       Json,
       answer([this](const Call& c) { return auth_.requestCode(c.body, c.req.clientAddr, c.now); }),
       "Not found.",
       nullptr,
       kSignInBody},
      {"POST",
       {"api", "auth", "verify"},
       Public,
       Json,
       answer([this](const Call& c) { return auth_.verify(c.body, c.now); }),
       "Not found.",
       nullptr,
       kSignInBody},
      {"POST", {"api", "auth", "signout"}, Signed, Json, answer([this](const Call& c) {
         return signOut(auth_, hub_, *c.who, c.body);
       })},
      {"GET", {"api", "me"}, Signed, None, answer([this](const Call& c) {
         return me_.get(*c.who, auth_.downloadKey(c.who->sessionHash));
       })},
      {"PATCH", {"api", "me"}, Signed, Json, answer([this](const Call& c) { return me_.update(*c.who, c.body); })},
      {"DELETE", {"api", "me"}, Signed, Json, answer([this](const Call& c) { return me_.remove(*c.who); })},
      {"GET", {"api", "overview"}, Signed, None, answer([this](const Call& c) {
         return Answer::ok(hub_.overview(c.who->user, c.now));
       })},
      {"POST", {"api", "events"}, Signed, Json, answer([this](const Call& c) {
         return events_.create(*c.who, c.body);
       })},
      {"DELETE", {"api", "events", "{id}"}, Signed, Json, answer([this](const Call& c) {
         return events_.remove(c.seg[2], *c.who);
       })},
      {"GET", {"api", "events", "{id}", "invites"}, Signed, None, answer([this](const Call& c) {
         return invites_.list(c.seg[2], c.who->user, c.now);
       })},
      {"POST", {"api", "events", "{id}", "invites"}, Signed, Json, answer([this](const Call& c) {
         return invites_.create(c.seg[2], c.who->user, c.body, c.now);
       })},
      {"DELETE", {"api", "events", "{id}", "invites"}, Signed, Json, answer([this](const Call& c) {
         return invites_.revoke(c.seg[2], c.who->user, c.body);
       })},
      {"GET", {"api", "invite", "*"}, Signed, None, answer([this](const Call& c) {
         // The "*" shape is exempt from admit's id check, so this segment can be any text the path
         // held.
         return invites_.preview(percentDecode(c.seg[2], false), c.now);
       })},
      {"POST", {"api", "join"}, Signed, Json, answer([this](const Call& c) {
         return invites_.join(c.who->user, c.body, c.now);
       })},
      {"GET", {"api", "templates"}, Signed, None, answer([this](const Call&) { return templates_.builtIns(); })},
      {"GET", {"api", "templates", "mine"}, Signed, None, answer([this](const Call& c) {
         return templates_.mine(c.who->user);
       })},
      {"POST", {"api", "events", "{id}", "template"}, Signed, Json, answer([this](const Call& c) {
         return templates_.save(c.seg[2], c.who->user, c.body);
       })},
      {"POST",
       {"api", "events", "{id}", "upload"},
       Signed,
       Raw,
       answer([this](const Call& c) { return files_.upload(c.seg[2], c.who->user, c.req); }),
       "Not found.",
       [this](const Call& c, uint64_t size) { return files_.refusal(c.seg[2], c.who->user, c.req.query, size); },
       files_.limit()},
      {"GET",
       {"api", "events", "{id}", "files", "{id}"},
       Download,
       None,
       [this](const Call& c) { return files_.download(c.seg[2], c.seg[4], c.who->user); }},
      {"GET",
       {"api", "events", "{id}", "export"},
       Download,
       None,
       [this](const Call& c) { return eventExport(hub_, c.seg[2], c.who->user, c.now); }},
      {"GET", {"api", "push", "key"}, Signed, None, answer([this](const Call&) { return push_.key(); })},
      {"POST", {"api", "push"}, Signed, Json, answer([this](const Call& c) {
         return push_.subscribe(c.who->user, c.body);
       })},
      {"POST", {"api", "push", "test"}, Signed, Json, answer([this](const Call& c) {
         return push_.test(c.who->user, c.now);
       })},
      {"GET",
       {"api", "ics", "{id}", "*"},
       Public,
       None,
       [this](const Call& c) { return calendarFeed(hub_, c.seg[2], c.seg[3], c.now); }},
      {"GET",
       {"api", "rsvp", "{id}", "{id}"},
       Public,
       None,
       answer([this](const Call& c) { return guests_.page(c.seg[2], c.seg[3], c.now); }),
       noInvite},
      {"POST",
       {"api", "rsvp", "{id}", "{id}"},
       Public,
       Json,
       answer([this](const Call& c) { return guests_.reply(c.seg[2], c.seg[3], c.body, c.now); }),
       noInvite,
       nullptr,
       kGuestReplyBody},
  };
}

// Null means either an unknown path or a known path without this method; apiRoute asks routesFor
// first to tell 404 from 405.
const Api::Route* Api::routeOf(const std::string& method, const std::vector<std::string>& seg) const {
  for (const Route* r : routesFor(seg))
    if (method == r->method) return r;
  return nullptr;
}

// Compares segment by segment and ignores the method: /api/events/e1/invites finds three routes,
// GET, POST and DELETE. An "{id}" place matches even a malformed id here, so that admit can answer
// with the route's own `missing` text. The pointers lead into routes_, which must not change after
// construction.
std::vector<const Api::Route*> Api::routesFor(const std::vector<std::string>& seg) const {
  std::vector<const Route*> found;
  for (const auto& r : routes_) {
    if (r.shape.size() != seg.size()) continue;
    bool same = true;
    for (size_t i = 0; same && i < seg.size(); ++i)
      same = r.shape[i] == "*" || r.shape[i] == "{id}" || r.shape[i] == seg[i];
    if (same) found.push_back(&r);
  }
  return found;
}

// Looks at the path alone, so a request with the wrong method on the upload path counts as an
// upload as well.
bool Api::takesRawBody(const std::string& path) const {
  const auto routes = routesFor(pathSegments(path));
  return std::any_of(routes.begin(), routes.end(), [](const Route* r) { return r->body == Body::Raw; });
}

// The upload limit may be set below the 1 MiB allowed for JSON, so the larger of the two counts.
size_t Api::largestBody() const {
  return std::max(files_.limit(), kMaxJsonBody);
}

// Goes from the cheapest check to the dearest: the declared length, then the route's own checks,
// and a part file only if nothing has refused. Every refusal leaves here with its CORS headers
// already set.
Api::BodyCheck Api::beforeBody(const HttpRequest& head, std::optional<uint64_t> length) {
  const bool api = head.path.rfind("/api/", 0) == 0;
  const auto seg = pathSegments(head.path);
  const Route* route = api ? routeOf(head.method, seg) : nullptr;
  // A matched route brings its own limit. Without one, the upload path still gets the upload
  // limit, and everything else, client files included, gets kMaxJsonBody.
  BodyCheck check{route ? route->bodyLimit : takesRawBody(head.path) ? files_.limit() : kMaxJsonBody, std::nullopt};
  // A length equal to the limit passes: sign-in takes 16384 declared bytes and refuses 16385. A
  // chunked body declares none, so it can only be held to check.limit while it is read.
  if (length && *length > check.limit) {
    check.refusal = tooLarge(head);
    return check;
  }
  if (route && route->beforeBody) {
    try {
      if (auto refused = refuseBeforeBody(*route, head, seg, length.value_or(0)))
        check.refusal = withCors(head, std::move(*refused));
    } catch (const std::exception&) {
      // This call does not run inside handle's try block, so a failing check has to be turned into
      // an answer here.
      check.refusal = withCors(head, answerOf(Answer::serverFault()));
    }
  }
  // An upload (the one raw-body route, /api/events/{id}/upload) goes to its event's folder as it arrives.
  if (route && route->body == Body::Raw && !check.refusal) check.file = files_.newPart(seg[2]);
  return check;
}

// Returns nothing when the body may be read. The Call passed to the check refers to locals and a
// temporary body, so the check must not keep any of it.
std::optional<HttpResponse> Api::refuseBeforeBody(const Route& route, const HttpRequest& head,
                                                  const std::vector<std::string>& seg, uint64_t size) {
  const int64_t now = nowMs();
  std::optional<SignedIn> who;
  // admit has to come first: it fills `who`, which the upload's check dereferences, and it rejects
  // malformed ids before they reach the file code.
  if (auto refused = admit(route, head, seg, now, who)) return refused;
  if (auto refused = route.beforeBody({head, seg, json::object(), who ? &*who : nullptr, now}, size))
    return answerOf(*refused);
  return std::nullopt;
}

// `who` stays empty on public routes; on the others it is set whenever nothing is returned.
// Sign-in is checked before the ids, so a caller without a session gets 401 even for a malformed
// id. `route` must have been matched against this same `seg`, because shape and segments are
// indexed together.
std::optional<HttpResponse> Api::admit(const Route& route, const HttpRequest& req, const std::vector<std::string>& seg,
                                       int64_t now, std::optional<SignedIn>& who) {
  if (route.access != Access::Public) {
    who = signedIn(req, route.access, now);
    if (!who) return error(401, "Please sign in again.");
  }
  for (size_t i = 0; i < seg.size(); ++i)
    if (route.shape[i] == "{id}" && !isSafeId(seg[i])) return error(404, route.missing);
  return std::nullopt;
}

HttpResponse Api::busy(const HttpRequest& req) const {
  return withCors(req, error(429, "Too many requests. Try again in a minute."));
}

HttpResponse Api::unavailable(const HttpRequest& req) const {
  HttpResponse res = error(503, "The service is busy. Try again shortly.");
  res.headers.emplace_back("Retry-After", "10");
  return withCors(req, std::move(res));
}

HttpResponse Api::tooSlow(const HttpRequest& req) const {
  return withCors(req, error(408, "The request came too slowly. Try again."));
}

HttpResponse Api::tooLarge(const HttpRequest& req) const {
  const bool upload = takesRawBody(req.path);
  return withCors(req, answerOf(upload ? files_.tooLarge() : Answer::error(413, "The request is too large.")));
}

// On download routes a request without a bearer header is checked as a download key only, so a
// session token in the query does not pass as a session there. On signed-in routes the same
// `token` parameter is read as a session token.
std::optional<SignedIn> Api::signedIn(const HttpRequest& req, Access access, int64_t now) {
  const std::string bearer = req.header("authorization");
  if (access == Access::Download && bearer.rfind("Bearer ", 0) != 0)
    return auth_.authenticateDownload(queryParam(req.query, "token"), now);
  return auth_.authenticate(tokenOf(req), now);
}

// Names the one calling origin instead of "*", and Vary keeps a cache from giving that answer to
// another origin. A disallowed origin still gets its answer, but without the headers a browser
// needs to let the page read it.
HttpResponse Api::withCors(const HttpRequest& req, HttpResponse res) const {
  const std::string origin = req.header("origin");
  if (!origin.empty() && originAllowed(origin, req.localAddr)) {
    res.headers.emplace_back("Access-Control-Allow-Origin", origin);
    res.headers.emplace_back("Vary", "Origin");
  }
  return res;
}

HttpResponse Api::handle(const HttpRequest& req) {
  const bool api = req.path.rfind("/api/", 0) == 0;
  try {
    return api ? withCors(req, apiRoute(req)) : clientFile(req);
  } catch (const std::exception&) {
    return withCors(req, answerOf(Answer::serverFault()));
  }
}

// serveClientFile is not told the method, so HEAD gets the same record as GET. Other methods, or a
// service without a client folder, end in the plain 404.
HttpResponse Api::clientFile(const HttpRequest& req) {
  if ((req.method == "GET" || req.method == "HEAD") && config_.clientDir)
    return serveClientFile(*config_.clientDir, req.path);
  HttpResponse r;
  r.status = 404;
  r.contentType = "text/plain; charset=utf-8";
  r.body = "Not found";
  return r;
}

HttpResponse Api::apiRoute(const HttpRequest& req) {
  // A browser's preflight carries no Authorization header, so it is answered before route lookup
  // and sign-in, even for a path that has no route. The allowed origin itself is added by withCors
  // in handle.
  if (req.method == "OPTIONS") {
    const std::string origin = req.header("origin");
    if (origin.empty() || !originAllowed(origin, req.localAddr)) return error(403, "Origin not allowed.");
    HttpResponse r;
    r.status = 204;
    r.contentType.clear();
    r.headers = {{"Access-Control-Allow-Methods", "GET, POST, PATCH, DELETE, OPTIONS"},
                 {"Access-Control-Allow-Headers", "authorization, content-type"},
                 {"Access-Control-Max-Age", "600"}};
    return r;
  }

  const auto seg = pathSegments(req.path);
  if (routesFor(seg).empty()) return error(404, "Not found.");
  const Route* found = routeOf(req.method, seg);
  // For example PUT /api/me: the path fits three routes, but none of them takes PUT.
  if (!found) return error(405, "Method not allowed.");
  const Route& route = *found;

  json body = json::object();
  // POST and PATCH count as sending a body even when it is empty, so an empty one fails as JSON. A
  // DELETE may come without a body, and its handler then gets {}.
  const bool sendsBody = req.method == "POST" || req.method == "PATCH" || !req.body.empty();
  if (route.body != Body::None && sendsBody) {
    if (!req.hasLength) return error(411, "Content-Length is required.");
    if (route.body == Body::Json) {
      // Measures the body that actually arrived, so the route's limit holds even where beforeBody
      // was not asked or no length was declared.
      if (req.body.size() > route.bodyLimit) return error(413, "The request is too large.");
      body = parseInput(req.body);
      // Arrays, strings and numbers are refused too, so handlers can rely on an object. This comes
      // before sign-in: a malformed body gets 400 even without a session.
      if (!body.is_object()) return error(400, "The request body is not valid JSON.");
    }
  }

  // One time serves sign-in, the request limit and the handler, so they cannot disagree about what
  // has expired.
  const int64_t now = nowMs();
  std::optional<SignedIn> who;
  if (auto refused = admit(route, req, seg, now, who)) return *refused;
  // Counted only after admit, so refused requests use up nothing and public routes, having no
  // `who`, are not counted. beforeBody does not count either, so an upload counts once.
  if (who && sessionRequests_.over(who->sessionHash, now))
    return error(429, "Too many requests. Try again in a minute.");
  return route.handler({req, seg, body, who ? &*who : nullptr, now});
}

}  // namespace qv
