// An event's plan as a template: what "Save As My Template" stores and what a
// duplicate is made from. People other than the actor, and everything done,
// ticked or paid, stay behind.
#include "model.hpp"
#include "plan.hpp"

namespace qv::rules {

namespace {

// Stripped from each record before it enters a template. The record's own `id` is not in the list,
// because references between the plan's records still point at it until expandTemplate remaps
// them.
const std::vector<const char*> kRecordBookkeeping = {"by", "ts", "ver", "upd", "del", "pending"};

// A list is filtered and stays in place, even when nothing is left in it; a single value that is
// not the actor's id, null included, is removed together with its field.
void keepOnlyActor(json& rec, const char* field, const std::string& actorId) {
  if (!rec.contains(field)) return;
  json& value = rec[field];
  if (value.is_array()) {
    json kept = json::array();
    for (const auto& v : value)
      if (v.is_string() && v.get<std::string>() == actorId) kept.push_back(v);
    value = kept;
  } else if (!(value.is_string() && value.get<std::string>() == actorId)) {
    rec.erase(field);
  }
}

// Rewrites instants as milliseconds from the start, so a due date one hour before it becomes
// -3600000. A field without a readable number is erased, so no absolute time slips into the
// template.
void toOffsets(json& rec, const std::vector<const char*>& fields, double start) {
  for (const char* field : fields) {
    auto at = num(rec, field);
    if (at)
      rec[field] = numberJson(*at - start);
    else
      rec.erase(field);
  }
}

// Handles the dates and people nested inside a task; the task's own fields go through
// keepOnlyActor and toOffsets in templateFromEvent.
void resetTask(json& task, const std::string& actorId, double start) {
  clearTaskProgress(task);
  if (task.contains("checklist") && task["checklist"].is_array()) {
    for (auto& item : task["checklist"]) {
      if (!item.is_object()) continue;
      keepOnlyActor(item, "assignee", actorId);
      toOffsets(item, {"due"}, start);
    }
  }
  if (task.contains("assignments") && task["assignments"].is_array()) {
    json mine = json::array();
    for (auto part : task["assignments"]) {
      // Another person's assignment is dropped whole, while a checklist item above stays and only
      // loses its assignee.
      if (str(part, "userId") != actorId) continue;
      toOffsets(part, {"due"}, start);
      mine.push_back(part);
    }
    task["assignments"] = mine;
  }
}

}  // namespace

void clearTaskProgress(json& task) {
  task["status"] = "not_started";
  for (const char* f : {"history", "doneAt", "actualStart", "progress", "proofIds", "created", "createdBy",
                        "statusNote", "proofNote", "blockedReason"})
    task.erase(f);
  // Erasing by key throws on a value that is not an object, hence the check on each item; erasing
  // an absent key does nothing.
  if (task.contains("checklist") && task["checklist"].is_array())
    for (auto& item : task["checklist"])
      if (item.is_object())
        for (const char* f : {"done", "doneAt", "doneBy"}) item.erase(f);
  if (task.contains("assignments") && task["assignments"].is_array())
    for (auto& part : task["assignments"])
      if (part.is_object()) part["status"] = "not_started";
}

json templateFromEvent(const json& state, const std::string& name, const std::string& actorId) {
  const json& meta = metaOf(state);
  const double start = num(meta, "start").value_or(0);
  json meta2 = meta;
  for (const char* f : {"id", "title", "start", "end", "tz", "phaseOverride", "color"}) meta2.erase(f);
  json tpl = {{"name", name}, {"type", str(meta, "type")}, {"meta", meta2}};
  for (const auto& pk : planKinds()) {
    json records = json::array();
    for (const json* live : liveItems(state, pk.kind)) {
      // A deep copy, so the edits below leave the event's state untouched.
      json rec = *live;
      for (const char* f : kRecordBookkeeping) rec.erase(f);
      for (const char* person : pk.people) keepOnlyActor(rec, person, actorId);
      toOffsets(rec, pk.times, start);
      // Held as a std::string so that the comparisons below compare text and not pointers.
      const std::string kind = pk.kind;
      if (kind == "task") resetTask(rec, actorId, start);
      if (kind == "schedule") {
        rec["status"] = "planned";
        rec.erase("delayMins");
      }
      if (kind == "budget")
        for (const char* f : {"actual", "paid", "files", "vendorId"}) rec.erase(f);
      records.push_back(std::move(rec));
    }
    tpl[pk.source] = std::move(records);
  }
  return tpl;
}

json copyEventPlan(const json& state, int64_t newStartMs, const json& copy, const std::string& actorId,
                   const IdMaker& makeId) {
  json tpl = templateFromEvent(state, "", actorId);
  // Without choices the form's defaults apply: budget and risks are copied.
  auto wanted = [&](const char* key) { return !copy.is_object() || flag(copy, key); };
  // These are the template's list names, not the collection kinds. Emptying the list before the
  // expansion means no records or ids are made for it.
  if (!wanted("budget")) tpl["budget"] = json::array();
  if (!wanted("risks")) tpl["risks"] = json::array();
  return expandTemplate(tpl, newStartMs, str(metaOf(state), "tz"), makeId);
}

}  // namespace qv::rules
