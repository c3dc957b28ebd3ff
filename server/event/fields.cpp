/*
 * Filters and checks the JSON body of a record by the record's kind. Two functions erase fields in
 * place; the third changes nothing and returns the first refusal text, or nothing when the body
 * passes. That check reads a table of types, enumerations and number ranges, then applies rules
 * that a table row cannot hold. A field the table does not name is held only to the text length
 * limit, so a new field needs a row before its type is checked.
 */
#include "event/fields.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <map>
#include <vector>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "doc/event_doc.hpp"
#include "rules.hpp"

namespace qv {

namespace {

enum class Type { Number, Text, Flag, List, Record };

// Every number field has a range, so that no rule meets a value it cannot
// add to or convert (start 1e300 overflowed the calendar and date maths).
struct Range {
  double min, max;
};
constexpr Range kInstant{static_cast<double>(kMinInstant), static_cast<double>(kMaxInstant)};
constexpr Range kMinutes{0, 10 * 366 * 24 * 60};  // ten years
constexpr Range kMoney{-1e12, 1e12};
constexpr Range kCount{0, 100'000};
constexpr Range kPosition{-1e9, 1e9};

// A row may stop after the type. A number row without a range gets kPosition; one that sets a
// range must first pass {} for the enumeration, as "start" does.
struct FieldRule {
  const char* name;
  Type type;
  std::vector<const char*> allowed = {};  // enumeration, when not empty
  Range range = kPosition;                // numbers only
};

// The table copies this list when it is first built, so that first call must come after this
// file's globals are initialised.
const std::vector<const char*> kTaskStatus = {"not_started",       "pending",   "in_progress", "blocked",
                                              "awaiting_approval", "completed", "cancelled"};

const std::map<std::string, std::vector<FieldRule>>& rulesByKind() {
  static const std::map<std::string, std::vector<FieldRule>> rules = {
      {"meta",
       {{"title", Type::Text},
        {"type", Type::Text},
        {"start", Type::Number, {}, kInstant},
        {"end", Type::Number, {}, kInstant},
        {"tz", Type::Text},
        {"venue", Type::Text},
        {"address", Type::Text},
        {"currency", Type::Text},
        {"budgetTotal", Type::Number, {}, kMoney},
        {"policy", Type::Record},
        {"guestInfo", Type::Text}}},
      {"task",
       {{"title", Type::Text},
        {"description", Type::Text},
        {"status", Type::Text, kTaskStatus},
        {"priority", Type::Text, {"low", "normal", "high", "urgent"}},
        {"critical", Type::Flag},
        {"parentId", Type::Text},
        {"activityId", Type::Text},
        {"ownerId", Type::Text},
        {"memberIds", Type::List},
        {"followers", Type::List},
        {"needsApproval", Type::Flag},
        {"approverId", Type::Text},
        {"proofIds", Type::List},
        {"due", Type::Number, {}, kInstant},
        {"start", Type::Number, {}, kInstant},
        {"estMins", Type::Number, {}, kMinutes},
        {"checklist", Type::List},
        {"assignments", Type::List},
        {"deps", Type::List},
        {"pinned", Type::Text},
        {"recur", Type::Record},
        {"reminders", Type::List}}},
      {"activity",
       {{"title", Type::Text},
        {"icon", Type::Text},
        {"description", Type::Text},
        {"ownerId", Type::Text},
        {"memberIds", Type::List},
        {"order", Type::Number, {}, kPosition}}},
      {"member",
       {{"role", Type::Text, kRoleIds}, {"title", Type::Text}, {"away", Type::Record}, {"prefs", Type::Record}}},
      {"schedule",
       {{"title", Type::Text},
        {"start", Type::Number, {}, kInstant},
        {"end", Type::Number, {}, kInstant},
        {"status", Type::Text, {"planned", "live", "done", "cancelled"}},
        {"ownerId", Type::Text},
        {"after", Type::Text},
        {"taskId", Type::Text},
        {"guestVisible", Type::Flag},
        {"location", Type::Text}}},
      {"guest",
       {{"name", Type::Text},
        {"rsvp", Type::Text, {"invited", "accepted", "declined", "maybe", "no_response"}},
        {"adults", Type::Number, {}, kCount},
        {"children", Type::Number, {}, kCount},
        {"table", Type::Text}}},
      {"announcement",
       {{"title", Type::Text},
        {"body", Type::Text},
        {"priority", Type::Text, {"normal", "important", "urgent", "critical"}},
        {"audience", Type::Record},
        {"expires", Type::Number, {}, kInstant}}},
      {"message", {{"room", Type::Text}, {"text", Type::Text}, {"important", Type::Flag}, {"pinned", Type::Flag}}},
      {"comment", {{"taskId", Type::Text}, {"text", Type::Text}}},
      {"decision", {{"taskId", Type::Text}, {"title", Type::Text}}},
      {"feedback", {{"rating", Type::Number}, {"went_well", Type::Text}, {"improve", Type::Text}}},
  };
  return rules;
}

// Null matches none of these types, so the caller sets it aside first. Integers pass without
// conversion; a floating value must also be finite, which keeps out NaN and infinity.
bool hasType(const json& v, Type t) {
  switch (t) {
    case Type::Number:
      return v.is_number() && (!v.is_number_float() || std::isfinite(v.get<double>()));
    case Type::Text:
      return v.is_string();
    case Type::Flag:
      return v.is_boolean();
    case Type::List:
      return v.is_array();
    case Type::Record:
      return v.is_object();
  }
  return false;
}

// Walks lists and objects down to their strings and stops at the first one over the limit. The
// limit itself passes: 10000 characters are accepted, 10001 are not.
bool textTooLong(const json& v) {
  if (v.is_string()) return charCount(v.get_ref<const std::string&>()) > kMaxText;
  if (v.is_array() || v.is_object())
    return std::any_of(v.begin(), v.end(), [](const json& x) { return textTooLong(x); });
  return false;
}

std::string invalid(const std::string& field) {
  return "Invalid value for " + field + ".";
}

}  // namespace

void dropServiceFields(const std::string& kind, json& data) {
  static const std::map<std::string, std::vector<const char*>> owned = {
      {"meta", {"phaseOverride", "color"}},
      {"task", {"progress", "doneAt", "history", "created", "createdBy", "actualStart"}},
      {"member", {"userId", "name", "email", "phone", "icsKey"}},
      {"schedule", {"delayMins"}},
      {"guest", {"token", "checkedIn"}},
      {"message", {"edited"}},
      {"announcement", {"acks"}},
      {"decision", {"approvedBy"}},
      // Feedback is dated by the service when it is given, like its author.
      {"feedback", {"ts"}},
  };
  // Erasing an absent key does nothing, but erasing from JSON that is not an object throws, so the
  // caller must pass an object.
  for (const char* f : {"id", "by", "del", "ver", "upd", "pending"}) data.erase(f);
  if (auto it = owned.find(kind); it != owned.end())
    for (const char* f : it->second) data.erase(f);
  // The enumeration for schedule status has no "late", so validateFields would refuse the whole
  // body; dropping the field first lets the rest through. contains() goes first because operator[]
  // would add a missing key as null.
  if (kind == "schedule" && data.contains("status") && data["status"] == "late") data.erase("status");
}

void dropFieldsSetAtCreation(const std::string& kind, json& data) {
  // A task's parent decides who may manage it, and is checked when the task
  // is put there: moving it later would pass that check by.
  if (kind == "task") data.erase("parentId");
}

std::optional<std::string> validateFields(const std::string& kind, const json& data) {
  if (auto it = rulesByKind().find(kind); it != rulesByKind().end()) {
    for (const auto& rule : it->second) {
      auto f = data.find(rule.name);
      // Missing and null both pass: nothing here demands that a field be present.
      if (f == data.end() || f->is_null()) continue;
      if (!hasType(*f, rule.type)) return invalid(rule.name);
      // Type goes before range, so only finite numbers are compared. For estMins the top is 10 *
      // 366 * 24 * 60 = 5,270,400, so 6,000,000 is refused.
      if (rule.type == Type::Number && !numberIn(*f, rule.range.min, rule.range.max)) return invalid(rule.name);
      if (!rule.allowed.empty() &&
          std::none_of(rule.allowed.begin(), rule.allowed.end(), [&](const char* a) { return *f == a; }))
        return invalid(rule.name);
    }
  }
  // Goes over the body, not the table, so unlisted fields are measured too. A long text deep
  // inside a list is reported under its top-level field.
  for (auto& [field, value] : data.items())
    if (textTooLong(value)) return invalid(field);
  if (kind == "task" && data.contains("recur") && data["recur"].is_object()) {
    // An absent everyDays comes back as null and passes like an explicit null. The reference keeps
    // the returned temporary alive to the end of the block.
    const json& every = data["recur"].value("everyDays", json());
    if (!every.is_null() && !numberIn(every, 0, 3660)) return invalid("recur");
  }
  if (kind == "task" && data.contains("checklist") && data["checklist"].is_array())
    for (const auto& item : data["checklist"]) {
      // Each entry needs a string id; done may be missing, null or a boolean.
      if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) return invalid("checklist");
      if (item.contains("done") && !item["done"].is_boolean() && !item["done"].is_null()) return invalid("checklist");
    }
  // The table row for rating sets no range of its own, so its real limits are here. 4 and 4.0
  // pass; 4.5 differs from its floor and fails, as do 0 and 6.
  if (kind == "feedback" && data.contains("rating") && data["rating"].is_number()) {
    const double rating = data["rating"].get<double>();
    if (rating != std::floor(rating) || rating < 1 || rating > 5) return invalid("rating");
  }
  if (kind == "meta") {
    if (data.contains("tz") && data["tz"].is_string() && !rules::knownZone(data["tz"].get<std::string>()))
      return std::string("Enter a time-zone name such as Europe/Paris.");
    if (data.contains("currency") && data["currency"].is_string()) {
      const auto& c = data["currency"].get_ref<const std::string&>();
      // size() counts bytes, so a letter that takes several bytes in UTF-8 is not one letter here.
      // Either case passes, "eur" like "EUR". The cast is needed because isalpha is undefined for
      // a negative char.
      if (c.size() != 3 ||
          !std::all_of(c.begin(), c.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
        return std::string("Enter a three-letter currency code.");
    }
  }
  return std::nullopt;
}

}  // namespace qv
