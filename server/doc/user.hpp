#pragma once
// A person's account, as the service keeps it outside any event.
#include <string>

#include "core/json.hpp"

namespace qv {

struct User {
  std::string id, email, name, phone, tz;
  json prefs = json::object();
  json account() const { return json{{"id", id}, {"name", name}, {"email", email}, {"phone", phone}}; }
};

}  // namespace qv
