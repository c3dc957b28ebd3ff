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
  // Uploads are the only bodies allowed past the JSON limit; `target` is the raw request target.
  size_t bodyLimitFor(const std::string& target) const;
  // The refusal of a request over that limit (`req` without its body), with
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
  };

  std::vector<Route> routeTable();
  // The routes whose shape the path has (any method).
  std::vector<const Route*> routesFor(const std::vector<std::string>& seg) const;
  // Uploads: their bodies are files, not JSON.
  bool takesRawBody(const std::string& path) const;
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
  PerMinuteLimit sessionRequests_{kRequestsPerSessionMinute};  // by session hash
  std::vector<Route> routes_;
};

}  // namespace qv
