#pragma once
// The HTTP routes of the service ("/api/…" and the client's files), free of
// the network library: a request record in, an answer record out.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/events_api.hpp"
#include "api/files_api.hpp"
#include "api/guest_replies.hpp"
#include "api/http_types.hpp"
#include "api/invites.hpp"
#include "api/me_api.hpp"
#include "api/push_api.hpp"
#include "api/templates_api.hpp"
#include "auth/auth.hpp"
#include "core/rate_limit.hpp"
#include "event/fields.hpp"
#include "event/hub.hpp"
#include "store/account_store.hpp"

namespace qv {

struct ApiConfig {
  std::vector<std::string> extraOrigins;
  std::optional<std::filesystem::path> clientDir;
  std::filesystem::path filesDir = "data/files";
  size_t uploadLimit = kDefaultUploadLimit;
  push::PushSender* push = nullptr;  // none: no push key, nothing pushed
};

inline constexpr size_t kMaxJsonBody = 1 << 20;
// Anyone may call sign-in and the guest reply: their bodies are no larger
// than their input needs. Sign-in sends an e-mail address, a code and a name.
inline constexpr size_t kSignInBody = 16 << 10;
// The guest page sends back the guest's record as loaded (at most a record's
// bytes) with the answers over it: two texts of 500 characters, up to 6 bytes each.
inline constexpr size_t kGuestReplyBody = kMaxRecordBytes + (16 << 10);
inline constexpr int kRequestsPerSessionMinute = 600;

class Api {
 public:
  Api(ApiConfig config, Auth& auth, Hub& hub, Repo& repo);
  HttpResponse handle(const HttpRequest& req);
  // Browsers send Origin; the desktop shell, configured origins and the
  // service's own origin are allowed.
  bool originAllowed(const std::string& origin, const std::string& localAddr) const;
  // The token of a request: bearer header, else the `token` query parameter.
  static std::string tokenOf(const HttpRequest& req);
  // What may be read of a request's body, known from its head (`head`
  // without its body; `length` its Content-Length, none when chunked): the
  // route's limit, or the answer that refuses the request before any of the
  // body is read; for an upload, the file its body is written to as it arrives.
  struct BodyCheck {
    size_t limit = 0;
    std::optional<HttpResponse> refusal;
    std::shared_ptr<PartFile> file = nullptr;
  };
  BodyCheck beforeBody(const HttpRequest& head, std::optional<uint64_t> length);
  // The most any route reads: the limit while the head is still being read.
  size_t largestBody() const;
  // The refusal of a body while its address holds its share of bodies being read.
  HttpResponse busy(const HttpRequest& req) const;
  // The refusal of a body while the service holds all it may for its peers.
  HttpResponse unavailable(const HttpRequest& req) const;
  // The refusal of a body that stopped coming, or came too slowly.
  HttpResponse tooSlow(const HttpRequest& req) const;
  // The refusal of a request over its limit (`req` without its body), with
  // the CORS headers of every answer so that a cross-origin page reads it.
  HttpResponse tooLarge(const HttpRequest& req) const;

 private:
  // What a handler is given: the path's segments (seg[0] == "api"), the
  // parsed JSON body ({} for none) and, on signed-in routes, the person.
  struct Call {
    const HttpRequest& req;
    const std::vector<std::string>& seg;
    const json& body;
    const SignedIn* who;
    int64_t now;
  };
  // Download: the bearer header's session, else the download key in the query
  // (file and export links, which open outside the app).
  enum class Access { Public, Signed, Download };
  enum class Body { None, Json, Raw };
  struct Route {
    const char* method;
    std::vector<std::string> shape;  // "*" is any segment, "{id}" a safe id (else 404 `missing`)
    Access access;
    Body body;
    std::function<HttpResponse(const Call&)> handler;
    const char* missing = "Not found.";
    // The handler's checks that need no body, made before a large body is
    // read (`size`: its declared length, 0 when chunked); none refuses.
    std::function<std::optional<Answer>(const Call&, uint64_t size)> beforeBody = nullptr;
    size_t bodyLimit = kMaxJsonBody;  // over it: 413 before the body is read
  };

  std::vector<Route> routeTable();
  // The routes whose shape the path has (any method).
  std::vector<const Route*> routesFor(const std::vector<std::string>& seg) const;
  // The route of this method and path, or none.
  const Route* routeOf(const std::string& method, const std::vector<std::string>& seg) const;
  // Uploads: their bodies are files, not JSON.
  bool takesRawBody(const std::string& path) const;
  // Who calls the route (`who`), or the refusal: no valid session (401), a malformed id (404).
  std::optional<HttpResponse> admit(const Route& route, const HttpRequest& req, const std::vector<std::string>& seg,
                                    int64_t now, std::optional<SignedIn>& who);
  // The route's checks before its body, after sign-in and ids as for its handler.
  std::optional<HttpResponse> refuseBeforeBody(const Route& route, const HttpRequest& head,
                                               const std::vector<std::string>& seg, uint64_t size);
  HttpResponse clientFile(const HttpRequest& req);
  HttpResponse apiRoute(const HttpRequest& req);
  HttpResponse withCors(const HttpRequest& req, HttpResponse res) const;
  std::optional<SignedIn> signedIn(const HttpRequest& req, Access access, int64_t now);

  ApiConfig config_;
  Auth& auth_;
  Hub& hub_;
  Invitations invites_;
  AccountStore accounts_;
  EventTemplates templates_;
  EventFiles files_;
  GuestReplies guests_;
  PushApi push_;
  MeApi me_;
  EventsApi events_;
  // By the hash of a session that signed in: its memory is bounded by the
  // sessions that exist, and no session is refused for others' requests.
  RateLimit sessionRequests_ = RateLimit::ofKnownKeys(kRequestsPerSessionMinute, 60'000);
  std::vector<Route> routes_;
};

}  // namespace qv
