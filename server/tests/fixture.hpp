#pragma once
// A small event with one person per role, for the service's unit tests.
#include <string>

#include "doc/event_doc.hpp"
#include "event/hub.hpp"
#include "event/membership.hpp"
#include "event/ops.hpp"

namespace qv::test {

inline json member(const std::string& id, const std::string& role, const std::string& name) {
  return {{"id", id}, {"userId", id}, {"name", name}, {"role", role}, {"icsKey", "k-" + id}, {"ver", 1}, {"upd", 1}};
}

// usAdmin (admin), usCoord (coordinator), usMem (member), usMem2 (member),
// usVend (vendor), usGuest (guest), usView (viewer).
inline EventDoc sampleEvent() {
  EventDoc doc =
      EventDoc::fresh("evTest", json{{"title", "Gala"}, {"start", 2000}, {"end", 3000}, {"budgetTotal", 500}});
  for (auto [id, role, name] : {std::tuple{"usAdmin", "admin", "Ada"},
                                {"usCoord", "coordinator", "Cole"},
                                {"usMem", "member", "Mia"},
                                {"usMem2", "member", "Max"},
                                {"usVend", "vendor", "Val"},
                                {"usGuest", "guest", "Gus"},
                                {"usView", "viewer", "Vi"}})
    doc.state["member"][id] = member(id, role, name);
  return doc;
}

inline json op(const std::string& name, const std::string& kind, const std::string& id, json data = nullptr,
               const std::string& cid = "") {
  static int counter = 0;
  json o = {{"op", name}, {"kind", kind}, {"id", id}, {"cid", cid.empty() ? "c" + std::to_string(++counter) : cid}};
  if (!data.is_null()) o["data"] = std::move(data);
  return o;
}

// Applies one op and answers its result.
inline json apply(EventDoc& doc, const std::string& actor, json o, int64_t now = 1000) {
  OpsOutcome out = applyOps(doc, json::array({std::move(o)}), actor, now);
  return out.results.at(0);
}

// The person joins the event with this role, as an invitation lets them.
inline void join(Hub& hub, const std::string& eventId, const User& user, const std::string& role) {
  hub.change(eventId, [&](EventDoc& doc, OpsOutcome& out) { joinEvent(doc, out, user, role, 1); });
}

}  // namespace qv::test
