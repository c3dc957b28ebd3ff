#pragma once
// Sign-in by e-mailed code and session tokens. Codes and tokens are stored
// only as hashes; codes expire after 10 minutes and die after 5 wrong tries.
#include <mutex>
#include <optional>
#include <string>

#include "core/json.hpp"
#include "core/rate_limit.hpp"
#include "mail/mail_drop.hpp"
#include "store/repo.hpp"

namespace qv {

struct Answer {
  int status = 200;
  json body;
  static Answer ok(json body) { return {200, std::move(body)}; }
  static Answer error(int status, std::string text) { return {status, json{{"error", std::move(text)}}}; }
  // An unexpected failure, such as a write that did not reach the disk.
  static Answer serverFault() { return error(500, "Something went wrong on the server."); }
};

struct SignedIn {
  User user;
  std::string sessionHash;
};

class Auth {
 public:
  Auth(Repo& repo, MailDrop& mail, bool devCodes);

  // `clientAddr` as the peer's socket gives it; the limit counts it by addressKey.
  Answer requestCode(const json& body, const std::string& clientAddr, int64_t now);
  Answer verify(const json& body, int64_t now);
  std::optional<SignedIn> authenticate(const std::string& token, int64_t now);
  // The second secret of a session, for links that leave the app (files and
  // exports): it names its session and is signed, so it needs no storage and
  // ends with the session. It never passes `authenticate`.
  std::string downloadKey(const std::string& sessionHash) const;
  std::optional<SignedIn> authenticateDownload(const std::string& key, int64_t now);
  void signOut(const std::string& sessionHash) { repo_.deleteSession(sessionHash); }
  void signOutEverywhere(const std::string& userId) { repo_.deleteSessionsOf(userId); }

  // Trimmed, lower-cased address, or nullopt when it is not one.
  static std::optional<std::string> normaliseEmail(const json& value);
  // How many client addresses the code request limit holds.
  size_t limitedAddresses() { return byClient_.keys(); }

 private:
  std::string codeHash(const std::string& email, const std::string& code) const;
  std::optional<SignedIn> liveSession(const std::string& hash, int64_t now, bool touch);

  Repo& repo_;
  MailDrop& mail_;
  bool devCodes_;
  std::string secret_;
  // A request counts against both limits or neither, and requests for one
  // e-mail address sent together cannot all read the same count.
  std::mutex limitsMu_;
  RateLimit byClient_;  // by addressKey
};

}  // namespace qv
