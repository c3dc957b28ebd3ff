#pragma once
// Creating an event (blank, from a template or from another event) and
// deleting one with its files.
#include <string>

#include "api/files_api.hpp"
#include "api/templates_api.hpp"
#include "auth/auth.hpp"
#include "core/json.hpp"
#include "event/hub.hpp"

namespace qv {

class EventsApi {
 public:
  EventsApi(Hub& hub, EventTemplates& templates, EventFiles& files) : hub_(hub), templates_(templates), files_(files) {}
  Answer create(const SignedIn& who, const json& body);
  Answer remove(const std::string& eventId, const SignedIn& who);

 private:
  Hub& hub_;
  EventTemplates& templates_;
  EventFiles& files_;
};

}  // namespace qv
