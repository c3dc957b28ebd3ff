#pragma once
// Sign-out of this session, or of every session of the person
// ({"everywhere": true}); their open sockets close with the sessions.
#include "auth/auth.hpp"
#include "core/json.hpp"
#include "event/hub.hpp"

namespace qv {

Answer signOut(Auth& auth, Hub& hub, const SignedIn& who, const json& body);

}  // namespace qv
