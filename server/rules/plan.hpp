// How plan records are moved between events and templates: which fields are
// instants, which name other records, and which name people.
#pragma once

#include <string>
#include <vector>

#include "rules.hpp"

namespace qv::rules {

struct RefField {
  const char* field;
  const char* kind;  // the collection it points into
  bool isList;
};

struct PlanKind {
  const char* kind;
  const char* source;  // the list's name in a template
  const char* idPrefix;
  std::vector<const char*> times;   // instants, relative to the start in templates
  std::vector<RefField> refs;       // references to other plan records
  std::vector<const char*> people;  // user ids (single values or lists)
};

// The collections a plan carries, in the order they are made.
const std::vector<PlanKind>& planKinds();

// Takes a task back to the start of its work: status, history, completion,
// proof and ticks are cleared (people and dates are the caller's business).
void clearTaskProgress(json& task);

}  // namespace qv::rules
