#pragma once
// The HTTP routes of the service ("/api/…" and the client's files), free of
// the network library: a request record in, an answer record out.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "api/http_types.hpp"
#include "api/invites.hpp"
#include "auth/auth.hpp"
#include "event/hub.hpp"

namespace qv {

struct ApiConfig {
  std::vector<std::string> extraOrigins;
  std::optional<std::filesystem::path> clientDir;
};

inline constexpr size_t kMaxJsonBody = 1 << 20;

class Api {
 public:
  Api(ApiConfig config, Auth& auth, Hub& hub, Repo& repo);
  HttpResponse handle(const HttpRequest& req);
  // Browsers send Origin; the desktop shell, configured origins and the
  // service's own origin are allowed.
  bool originAllowed(const std::string& origin, const std::string& host) const;
  // The token of a request: bearer header, else the `token` query parameter.
  static std::string tokenOf(const HttpRequest& req);

 private:
  HttpResponse route(const HttpRequest& req);
  HttpResponse withCors(const HttpRequest& req, HttpResponse res) const;
  std::optional<SignedIn> signedIn(const HttpRequest& req);

  Answer me(const HttpRequest& req, const SignedIn& who, const json& body);
  Answer createEvent(const SignedIn& who, const json& body);
  Answer signOut(const SignedIn& who, const json& body);

  ApiConfig config_;
  Auth& auth_;
  Hub& hub_;
  Repo& repo_;
  Invitations invites_;
};

}  // namespace qv
