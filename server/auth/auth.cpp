/*
 * Signs people in by mailed code and recognises them by token afterwards. requestCode stores a
 * hash of the code and mails the code itself; verify uses it up, finds or creates the user and
 * opens a session under the token's hash. Later requests go through authenticate or
 * authenticateDownload, which both end in liveSession, where expiry is decided. The server secret
 * keys the code hashes as well as the download keys.
 */
#include "auth/auth.hpp"

#include <algorithm>

#include "core/address_key.hpp"
#include "core/secrets.hpp"
#include "core/text.hpp"

namespace qv {

namespace {
constexpr int64_t kMinute = 60'000;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;
constexpr int64_t kCodeLife = 10 * kMinute;
constexpr int kMaxTries = 5;
constexpr int64_t kSessionIdle = 30 * kDay;
constexpr int64_t kSessionMax = 180 * kDay;
// Use is written down at most once an hour, which spares a store write on each request.
constexpr int64_t kTouchEvery = kHour;
constexpr int64_t kCodesPerEmail = 5;
constexpr size_t kCodesPerClient = 30;
// Client addresses the limit remembers at most. Codes per e-mail address are
// counted in the store instead: exact, kept over a restart, and out of reach
// of a flood of other addresses.
constexpr size_t kLimitedClients = 20'000;
}  // namespace

Auth::Auth(Repo& repo, MailDrop& mail, bool devCodes)
    : repo_(repo),
      mail_(mail),
      devCodes_(devCodes),
      secret_(repo.serverSecret()),
      byClient_(RateLimit::ofAddresses(kCodesPerClient, kHour, kLimitedClients)) {}

std::optional<std::string> Auth::normaliseEmail(const json& value) {
  if (!value.is_string()) return std::nullopt;
  std::string e = trimmed(value.get<std::string>());
  // Folds ASCII letters only; bytes from 128 up, parts of UTF-8 characters, stay as they are.
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return c < 128 ? std::tolower(c) : c; });
  // Three is the shortest form that can pass: one character, the "@", one character.
  if (e.size() < 3 || e.size() > 254) return std::nullopt;
  auto at = e.find('@');
  if (at == std::string::npos || at == 0 || at == e.size() - 1 || e.find('@', at + 1) != std::string::npos)
    return std::nullopt;
  for (unsigned char c : e)
    if (c <= 32 || c == 127) return std::nullopt;
  return e;
}

std::string Auth::codeHash(const std::string& email, const std::string& code) const {
  // Keyed with the secret because six digits give only a million codes, which a plain hash would
  // not hide. The newline cannot occur in a normalised address, so address and code cannot run
  // into each other.
  return hmacSha256Hex(secret_, email + "\n" + code);
}

Answer Auth::requestCode(const json& body, const std::string& clientAddr, int64_t now) {
  auto email = normaliseEmail(body.value("email", json()));
  if (!email) return Answer::error(400, "Enter a valid e-mail address.");
  const std::string code = newDigitCode(6);
  {
    std::lock_guard lock(limitsMu_);
    // The client limit is asked second: a request already refused for its e-mail address does not
    // reach it.
    if (repo_.codesAskedAfter(*email, now - kHour) >= kCodesPerEmail || byClient_.over(addressKey(clientAddr), now))
      return Answer::error(429, "Too many codes requested. Try again later.");
    repo_.putCode(*email, CodeRow{codeHash(*email, code), now + kCodeLife, 0}, now, now - kHour);
  }
  // Sent after the lock is released, so slow mail does not hold up other requests.
  mail_.send(*email, "Your Quorvel sign-in code",
             "Your Quorvel sign-in code is " + code +
                 "\r\n\r\nIt is valid for 10 minutes. "
                 "If you did not ask for it, you can ignore this message.\r\n");
  json answer = {{"mailed", true}};
  if (devCodes_) answer["devCode"] = code;
  return Answer::ok(answer);
}

Answer Auth::verify(const json& body, int64_t now) {
  // Shared by a malformed address, a missing or expired code and a wrong one, so the reply does
  // not tell them apart.
  const char* wrong = "That code is wrong or has expired.";
  auto email = normaliseEmail(body.value("email", json()));
  json codeValue = body.value("code", json());
  if (!email || !codeValue.is_string()) return Answer::error(400, wrong);
  const std::string code = trimmed(codeValue.get<std::string>());
  auto stored = repo_.code(*email);
  if (!stored || stored->expires <= now) return Answer::error(400, wrong);
  const char* tooMany = "Too many tries. Ask for a new code.";
  if (stored->tries >= kMaxTries) return Answer::error(400, tooMany);
  if (!constantTimeEqual(stored->hash, codeHash(*email, code))) {
    // Passing the hash ties the try to the code that was read, not to a newer one. With a limit of
    // 5, the fifth wrong guess already gets the "too many" text.
    const auto tries = repo_.countCodeTry(*email, stored->hash, kMaxTries);
    return Answer::error(400, tries && *tries >= kMaxTries ? tooMany : wrong);
  }
  // Wrong guesses counted since the read above may have used the code up.
  if (!repo_.takeCode(*email, stored->hash, kMaxTries, now)) return Answer::error(400, wrong);
  auto user = repo_.userByEmail(*email);
  // The account is created only now, once the code has shown that the mailbox is theirs. Without a
  // name it takes the part before the "@"; a long name is cut to 100 characters, not refused.
  if (!user) {
    std::string name = body.contains("name") && body["name"].is_string() ? trimmed(body["name"]) : "";
    if (name.empty()) name = email->substr(0, email->find('@'));
    name = firstChars(name, 100);
    user = repo_.createUser(*email, name);
  }
  // The token leaves only in this answer; the store gets its hash, so it cannot be looked up again
  // later.
  const std::string token = newSecret();
  const std::string hash = sha256Hex(token);
  repo_.createSession(hash, user->id, now);
  return Answer::ok({{"token", token}, {"downloadKey", downloadKey(hash)}, {"user", user->account()}});
}

std::optional<SignedIn> Auth::authenticate(const std::string& token, int64_t now) {
  if (token.empty() || token.size() > 200) return std::nullopt;
  return liveSession(sha256Hex(token), now, true);
}

std::string Auth::downloadKey(const std::string& sessionHash) const {
  // The "download" prefix keeps this signature apart from code hashes under the same secret: those
  // begin with an address, which contains an "@".
  return sessionHash + "." + hmacSha256Hex(secret_, "download\n" + sessionHash);
}

std::optional<SignedIn> Auth::authenticateDownload(const std::string& key, int64_t now) {
  const auto dot = key.find('.');
  if (key.size() > 200 || dot == std::string::npos) return std::nullopt;
  const std::string hash = key.substr(0, dot);
  // The key is rebuilt from its first half and compared whole, so a changed hash or signature
  // fails before the store is asked.
  if (!constantTimeEqual(key, downloadKey(hash))) return std::nullopt;
  // Opening a file is not using the app: it does not keep the session alive.
  return liveSession(hash, now, false);
}

std::optional<SignedIn> Auth::liveSession(const std::string& hash, int64_t now, bool touch) {
  auto s = repo_.session(hash);
  if (!s) return std::nullopt;
  // Either limit ends the session: 30 days unused, or 180 days old however busy. The row is
  // deleted when next presented.
  if (now - s->used > kSessionIdle || now - s->created > kSessionMax) {
    repo_.deleteSession(hash);
    return std::nullopt;
  }
  auto user = repo_.userById(s->userId);
  if (!user) return std::nullopt;
  // The stored time can lag by up to an hour: after a touch at 10:00, use at 10:59 is not
  // recorded, and the 30 days still count from 10:00.
  if (touch && now - s->used > kTouchEvery) repo_.touchSession(hash, now);
  return SignedIn{*user, hash};
}

}  // namespace qv
