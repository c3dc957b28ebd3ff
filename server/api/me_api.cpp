/*
 * Changes and deletes the signed-in account. An update checks the given fields on a copy of the
 * user, stores the copy and hands it to the hub for the person's events. A deletion passes its two
 * store steps to the hub as a callback and closes the sockets once the hub reports success.
 */
#include "api/me_api.hpp"

#include "core/text.hpp"
#include "rules.hpp"

namespace qv {

Answer MeApi::update(const SignedIn& who, const json& body) {
  // Edits a copy: a field refused further down returns before saveUser, so no half of a request is
  // stored.
  User user = who.user;
  if (body.contains("name")) {
    if (!body["name"].is_string()) return Answer::error(400, "Invalid value for name.");
    std::string name = trimmed(body["name"]);
    if (name.empty()) return Answer::error(400, "Enter your name.");
    if (charCount(name) > 100) return Answer::error(400, "Invalid value for name.");
    user.name = name;
  }
  if (body.contains("phone")) {
    if (!body["phone"].is_string() || charCount(body["phone"].get<std::string>()) > 40)
      return Answer::error(400, "Invalid value for phone.");
    user.phone = trimmed(body["phone"]);
  }
  if (body.contains("tz")) {
    if (!body["tz"].is_string()) return Answer::error(400, "Invalid value for tz.");
    // A zone the rules do not know becomes "UTC" instead of an error.
    user.tz = rules::knownZone(body["tz"]) ? body["tz"].get<std::string>() : "UTC";
  }
  if (body.contains("prefs")) {
    if (!body["prefs"].is_object()) return Answer::error(400, "Invalid value for prefs.");
    user.prefs = body["prefs"];
  }
  repo_.saveUser(user);
  // Copied whenever given, not only when changed: sending a name again
  // mends events a failed write left behind.
  const bool copied = !(body.contains("name") || body.contains("phone")) || hub_.copyAccountToMembers(user);
  return copied ? Answer::ok(user.account()) : Answer::serverFault();
}

Answer MeApi::remove(const SignedIn& who) {
  const std::string& id = who.user.id;
  const bool removed = hub_.removeAccount(id, [&] {
    accounts_.forgetUser(id);
    repo_.deleteUser(id);
  });
  if (!removed) return Answer::serverFault();
  // Comes after the success check, so a failed removal leaves the person's sockets open.
  hub_.closeSessions(id);
  return Answer::ok({{"ok", true}});
}

}  // namespace qv
