/*
 * Lists and saves templates and prepares what a new event starts from. startFrom picks one source,
 * has the rules turn it into records for the new start, and lets takePlan merge them with the
 * request's meta into the StartingPlan. Reading another event, to save or to copy it, needs the
 * lead role there, which is checked inside the hub's read callback.
 */
#include "api/templates_api.hpp"

#include "core/secrets.hpp"
#include "core/text.hpp"
#include "event/notices.hpp"
#include "event/rights.hpp"
#include "rules.hpp"

namespace qv {

namespace {

constexpr size_t kMaxTemplateName = 100;

// Null and "" count as left out, so the plan may fill them; false, 0 and empty lists count as
// given.
bool given(const json& body, const std::string& key) {
  auto it = body.find(key);
  return it != body.end() && !it->is_null() && !(it->is_string() && it->get<std::string>().empty());
}

// The request's fields win; the plan fills in what it left out.
void takePlan(const json& body, json& meta, json expanded, const std::string& userId, int64_t now, StartingPlan& plan) {
  json planMeta = expanded.value("meta", json::object());
  // Taken out so that what remains is only {kind: {id: record}}, the shape of plan.records.
  expanded.erase("meta");
  // The four named keys are not taken from a plan, even when the request lacks them.
  for (auto& [k, v] : planMeta.items())
    if (!given(body, k) && k != "ver" && k != "upd" && k != "color" && k != "phaseOverride") meta[k] = v;
  // Tasks start their books as a put would.
  if (expanded.contains("task"))
    for (auto& [id, task] : expanded["task"].items()) {
      // Overwrites whatever the plan carried, so a copied task does not bring along its old
      // creator or history.
      task["created"] = now;
      task["createdBy"] = userId;
      task["history"] = json::array();
    }
  plan.meta = std::move(meta);
  plan.records = std::move(expanded);
}

}  // namespace

Answer EventTemplates::builtIns() const {
  return Answer::ok(rules::listTemplates());
}

Answer EventTemplates::mine(const User& user) {
  json out = json::array();
  // Only id and name go out; the plan itself stays in the store.
  for (const auto& t : store_.templatesOf(user.id)) out.push_back({{"id", t.id}, {"name", t.name}});
  return Answer::ok(out);
}

Answer EventTemplates::save(const std::string& eventId, const User& user, const json& body) {
  json plan;
  bool lead = false;
  const json name = body.value("name", json());
  const std::string clean = name.is_string() ? trimmed(name.get<std::string>()) : "";
  // The role and the plan come from the same read. A caller who is not lead, or gave no name,
  // costs no template building; the refusals follow in the order 404, 403, 400.
  if (!hub_.read(eventId, [&](const EventDoc& doc) {
        lead = isLead(doc.member(user.id));
        if (lead && !clean.empty()) plan = rules::templateFromEvent(doc.state, clean, user.id);
      }))
    return Answer::error(404, "Not found.");
  if (!lead) return Answer::error(403, "Only coordinators can save templates.");
  if (clean.empty() || charCount(clean) > kMaxTemplateName) return Answer::error(400, "Give the template a name.");
  return Answer::ok({{"id", store_.saveTemplate(user.id, clean, plan)}});
}

std::optional<Answer> EventTemplates::startFrom(const User& user, const json& body, json meta, StartingPlan& plan) {
  // The caller checked `start` is an instant in range.
  const int64_t start =
      meta.value("start", json(0)).is_number() ? static_cast<int64_t>(meta["start"].get<double>()) : 0;
  const std::string tz = meta.value("tz", std::string("UTC"));
  // The sources are tried in a fixed order and the first one given decides: with both "fromEvent"
  // and "template", the template is ignored. A source that fails ends in an error and does not
  // fall through to the next.
  if (given(body, "fromEvent")) {
    const json from = body["fromEvent"];
    json copied;
    bool lead = false;
    const bool found = from.is_string() && isSafeId(from.get<std::string>()) &&
                       hub_.read(from.get<std::string>(), [&](const EventDoc& doc) {
                         lead = isLead(doc.member(user.id));
                         if (lead)
                           copied =
                               rules::copyEventPlan(doc.state, start, body.value("copy", json()), user.id, newRecordId);
                       });
    // An unknown event and one the person does not lead get the same answer, so the reply does not
    // tell which it was.
    if (!found || !lead) return Answer::error(403, "Only coordinators can copy this event.");
    // takePlan moves meta into the plan, so meta must not be used after this call.
    takePlan(body, meta, std::move(copied), user.id, nowMs(), plan);
    return std::nullopt;
  }
  if (given(body, "myTemplate")) {
    const json id = body["myTemplate"];
    // Looked up together with the user's id, so another person's template id ends in the 404.
    auto saved = id.is_string() ? store_.templateOf(user.id, id.get<std::string>()) : std::nullopt;
    if (!saved || !saved->plan.is_object()) return Answer::error(404, "Template not found.");
    takePlan(body, meta, rules::expandTemplate(saved->plan, start, tz, newRecordId), user.id, nowMs(), plan);
    return std::nullopt;
  }
  if (given(body, "template")) {
    const json key = body["template"];
    json tpl = key.is_string() ? rules::findTemplate(key.get<std::string>()) : json();
    if (!tpl.is_object()) return Answer::error(400, "Unknown template.");
    // Read once, so fitting the plan and stamping its tasks use the same instant.
    const int64_t now = nowMs();
    json records = rules::expandTemplate(tpl, start, tz, newRecordId);
    // A fresh event starts with nothing overdue, however near it is.
    rules::fitPlanIntoTimeLeft(records, start, now, tz);
    takePlan(body, meta, std::move(records), user.id, now, plan);
    return std::nullopt;
  }
  // No source given: the event starts with the request's meta alone, and plan.records stays as the
  // caller passed it.
  plan.meta = std::move(meta);
  return std::nullopt;
}

}  // namespace qv
