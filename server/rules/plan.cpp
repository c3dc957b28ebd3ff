// Expanding a plan (a built-in template, a saved one or a copied event) into
// records of a new event.
#include <map>
#include <regex>

#include "model.hpp"
#include "plan.hpp"
#include "zone.hpp"

namespace qv::rules {

// This table drives expandTemplate: the list to read, the id prefix, the fields holding offsets
// and the fields naming other records. A reference or time field missing here is copied unchanged,
// leaving a plan-local id or a raw offset in the new event.
const std::vector<PlanKind>& planKinds() {
  static const std::vector<PlanKind> kinds = {
      {"activity", "activities", "ac", {}, {}, {"ownerId", "memberIds"}},
      {"task",
       "tasks",
       "ta",
       {"due", "start"},
       {{"activityId", "activity", false}, {"parentId", "task", false}, {"deps", "task", true}},
       {"ownerId", "memberIds", "followers", "approverId"}},
      {"schedule",
       "schedule",
       "sc",
       {"start", "end"},
       {{"after", "schedule", false}, {"taskId", "task", false}, {"activityId", "activity", false}},
       {"ownerId"}},
      {"budget", "budget", "bu", {"due"}, {}, {}},
      {"risk", "risks", "ri", {}, {}, {"ownerId"}},
  };
  return kinds;
}

namespace {

// An offset is a number of milliseconds, or a text such as "-270d", "-2h", "+30m".
// Day offsets keep the start's local time of day in the event's zone.
std::optional<double> instantFrom(const json& offset, int64_t start, const std::string& tz) {
  // Worked through: -7200000 and "-2h" both give two hours before the start, and "+30m" adds
  // 1800000 ms. A text without a sign counts forwards.
  if (offset.is_number()) return static_cast<double>(start) + offset.get<double>();
  if (!offset.is_string()) return std::nullopt;
  static const std::regex form(R"(^([+-]?)(\d{1,6})(d|h|m)$)");
  std::smatch m;
  // The match results point into this string, so it must be a named local that outlives them.
  const std::string text = offset.get<std::string>();
  if (!std::regex_match(text, m, form)) return std::nullopt;
  const int sign = m[1] == "-" ? -1 : 1;
  // The pattern allows at most six digits, so the value stays within 999999 and neither stoll nor
  // the cast to int can overflow.
  const long long n = std::stoll(m[2]);
  if (m[3] == "d") return static_cast<double>(addLocalDays(start, static_cast<int>(sign * n), tz));
  const double unit = m[3] == "h" ? HOUR_MS : MINUTE_MS;
  return static_cast<double>(start) + sign * static_cast<double>(n) * unit;
}

// Replaces offsets by instants in place. Absent fields stay absent, and an offset that cannot be
// read is removed, so no raw text is left where an instant belongs.
void placeTimes(json& rec, const std::vector<const char*>& fields, int64_t start, const std::string& tz) {
  for (const char* field : fields) {
    if (!rec.contains(field)) continue;
    auto at = instantFrom(rec[field], start, tz);
    if (at)
      rec[field] = numberJson(*at);
    else
      rec.erase(field);
  }
}

// Checklist items and responsibilities get new ids; checklist items may be
// plain texts in template files.
json expandNested(const json& items, const char* prefix, int64_t start, const std::string& tz, const IdMaker& makeId) {
  json out = json::array();
  for (const auto& item : items) {
    json entry = item.is_string() ? json{{"text", item}} : item;
    if (!entry.is_object()) continue;
    // The old id has to go first, because update overwrites and would put it back over the new
    // one.
    entry.erase("id");
    json made = {{"id", makeId(prefix)}};
    made.update(entry);
    placeTimes(made, {"due"}, start, tz);
    out.push_back(std::move(made));
  }
  return out;
}

// Starting values for a new record; fields of the plan replace them, as they are copied in
// afterwards. `index` is the position among the valid records, so activities keep the plan's
// order.
json defaultsFor(const std::string& kind, size_t index) {
  if (kind == "activity") return {{"icon", "\U0001F4CC"}, {"order", index}};
  if (kind == "task") return {{"status", "not_started"}, {"priority", "normal"}};
  if (kind == "schedule") return {{"kind", "run"}, {"status", "planned"}};
  if (kind == "risk") return {{"probability", "medium"}, {"impact", "medium"}, {"status", "monitoring"}};
  return json::object();
}

}  // namespace

// Runs in two passes over the same lists: the first hands out ids, the second builds records and
// translates references. The result holds "meta" plus one object per kind, keyed by new id. An
// unknown zone falls back to UTC, which affects day offsets.
json expandTemplate(const json& tpl, int64_t eventStartMs, const std::string& tz, const IdMaker& makeId) {
  const std::string zone = knownZone(tz) ? tz : "UTC";
  json out = {{"meta", field(tpl, "meta").is_object() ? field(tpl, "meta") : json::object()}};
  if (!str(tpl, "type").empty()) out["meta"]["type"] = tpl["type"];

  // New ids first, so references may point forwards. Every record gets one
  // of its own, with or without a plan-local id; a local id that two records
  // share names the first of them.
  std::map<std::string, std::vector<std::string>> madeIds;
  std::map<std::string, std::map<std::string, std::string>> newIds;
  for (const auto& pk : planKinds()) {
    out[pk.kind] = json::object();
    for (const auto& rec : list(tpl, pk.source)) {
      if (!rec.is_object()) continue;
      const std::string id = makeId(pk.idPrefix);
      madeIds[pk.kind].push_back(id);
      // emplace leaves an existing key alone, which is what makes the first holder of a shared
      // local id win.
      if (const std::string local = str(rec, "id"); !local.empty()) newIds[pk.kind].emplace(local, id);
    }
  }
  for (const auto& pk : planKinds()) {
    size_t index = 0;
    for (const auto& rec : list(tpl, pk.source)) {
      // Must skip exactly the entries the first pass skipped, or `index` would pair records with
      // the wrong ids.
      if (!rec.is_object()) continue;
      const std::string id = madeIds[pk.kind][index];
      json made = {{"id", id}};
      made.update(defaultsFor(pk.kind, index++));
      for (auto it = rec.begin(); it != rec.end(); ++it)
        if (it.key() != "id") made[it.key()] = it.value();
      for (const auto& ref : pk.refs) {
        if (!made.contains(ref.field)) continue;
        const auto& targets = newIds[ref.kind];
        // Gives null for anything that is not a known local id, and the code below treats null as
        // a reference to drop.
        auto lookup = [&](const json& old) -> json {
          auto found = old.is_string() ? targets.find(old.get<std::string>()) : targets.end();
          return found == targets.end() ? json() : json(found->second);
        };
        // In a list only the unknown entries go: deps of ["t1", "zz"] with no record "zz" become
        // just the new id of "t1". The field stays even when nothing is left, while a single
        // reference without a target is erased.
        if (ref.isList) {
          json mapped = json::array();
          for (const auto& old : list(made, ref.field))
            if (auto id2 = lookup(old); !id2.is_null()) mapped.push_back(id2);
          made[ref.field] = mapped;
        } else if (auto id2 = lookup(made[ref.field]); !id2.is_null()) {
          made[ref.field] = id2;
        } else {
          made.erase(ref.field);
        }
      }
      placeTimes(made, pk.times, eventStartMs, zone);
      // A checklist or assignments field that is not an array reads as an empty list and is stored
      // as one.
      if (made.contains("checklist"))
        made["checklist"] = expandNested(list(made, "checklist"), "c", eventStartMs, zone, makeId);
      if (made.contains("assignments"))
        made["assignments"] = expandNested(list(made, "assignments"), "as", eventStartMs, zone, makeId);
      out[pk.kind][id] = std::move(made);
    }
  }
  return out;
}

}  // namespace qv::rules
