#pragma once
// Event templates: the built-in plans, a person's saved plans, and what a new
// event starts from (nothing, a plan, or a copy of another event).
#include <optional>
#include <string>

#include "auth/auth.hpp"
#include "event/hub.hpp"
#include "store/account_store.hpp"

namespace qv {

struct StartingPlan {
  json meta;                      // the event's meta
  json records = json::object();  // {kind: {id: record}}
};

class EventTemplates {
 public:
  EventTemplates(AccountStore& store, Hub& hub) : store_(store), hub_(hub) {}

  Answer builtIns() const;
  Answer mine(const User& user);
  Answer save(const std::string& eventId, const User& user, const json& body);
  // `meta` is the request's own, already checked; the fields the request
  // left out come from the plan. An Answer when the plan cannot be used.
  std::optional<Answer> startFrom(const User& user, const json& body, json meta, StartingPlan& plan);

 private:
  AccountStore& store_;
  Hub& hub_;
};

}  // namespace qv
