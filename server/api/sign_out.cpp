/*
 * Deletes the stored sessions before closing their sockets, so a client that reconnects at once no
 * longer finds its session.
 */
#include "api/sign_out.hpp"

#include "core/input_json.hpp"

namespace qv {

Answer signOut(Auth& auth, Hub& hub, const SignedIn& who, const json& body) {
  if (isTrue(body, "everywhere")) {
    auth.signOutEverywhere(who.user.id);
    hub.closeSessions(who.user.id);
  } else {
    auth.signOut(who.sessionHash);
    hub.closeSessions(who.user.id, who.sessionHash);
  }
  return Answer::ok({{"ok", true}});
}

}  // namespace qv
