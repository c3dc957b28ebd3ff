/*
 * Works out how complete tasks are and how complete they should be by a given time. ProgressOf
 * indexes subtasks by parent once, then derives each task's percentage recursively and remembers
 * it. It keeps pointers into the state, so the state must outlive it and stay unchanged while it
 * is in use.
 */
#include <map>
#include <set>

#include "model.hpp"

namespace qv::rules {

namespace {

double statusOnlyProgress(const std::string& s) {
  if (s == "in_progress") return 40;
  if (s == "awaiting_approval") return 90;
  if (s == "pending") return 10;
  return 0;
}

}  // namespace

ProgressOf::ProgressOf(const json& state) {
  for (const json* task : liveItems(state, "task")) {
    auto parent = str(*task, "parentId");
    // Cancelled subtasks are left out of the index, so they do not pull the parent's mean down.
    if (!parent.empty() && status(*task) != "cancelled") children_[parent].push_back(task);
  }
}

double ProgressOf::operator()(const json& task) {
  const auto s = status(task);
  if (s == "completed") return 100;
  if (s == "cancelled") return 0;
  // A stored number wins over subtasks, checklist and assignments, and is returned as it is.
  if (auto p = num(task, "progress")) return *p;
  if (auto known = known_.find(&task); known != known_.end()) return known->second;

  active_.insert(&task);
  // The flag is set aside so that this task sees only cycles met below itself; the caller's own
  // finding is merged back at the end.
  const bool outerCycle = cycleMet_;
  cycleMet_ = false;
  std::vector<double> values;
  if (auto kids = children_.find(str(task, "id")); kids != children_.end())
    for (const json* child : kids->second) {
      // A parentId cycle in stored data: a task already on the chain adds nothing.
      if (active_.count(child))
        cycleMet_ = true;
      else
        values.push_back((*this)(*child));
    }
  for (const auto& item : list(task, "checklist")) values.push_back(flag(item, "done") ? 100 : 0);
  for (const auto& part : list(task, "assignments")) {
    auto ps = status(part);
    values.push_back(ps == "completed" ? 100 : ps == "in_progress" ? 50 : 0);
  }
  active_.erase(&task);

  // Stands only when the task has no parts to average.
  double value = statusOnlyProgress(s);
  if (!values.empty()) {
    double sum = 0;
    for (double v : values) sum += v;
    double mean = static_cast<double>(roundHalfUp(sum / static_cast<double>(values.size())));
    // Finished parts alone do not complete a task: parts of 100, 100 and 0 give 67, but all at 100
    // give 99 until the status says completed. Awaiting approval never shows less than 90.
    value = s == "awaiting_approval" ? std::max(mean, 90.0) : std::min(mean, 99.0);
  }
  // A value that depended on where a cycle was entered is not reused.
  if (!cycleMet_) known_[&task] = value;
  // Passes the finding up, so that the parent's value, which rests on this one, is not remembered
  // either.
  cycleMet_ = cycleMet_ || outerCycle;
  return value;
}

double taskWeight(const json& task) {
  const auto p = str(task, "priority");
  double factor = p == "low" ? 0.6 : p == "high" ? 1.5 : p == "urgent" ? 2 : 1;
  // A critical urgent task weighs 3 * 2 = 6, an ordinary one 1 and a low one 0.6.
  return (flag(task, "critical") ? 3 : 1) * factor;
}

std::vector<const json*> countedTasks(const json& state) {
  std::vector<const json*> out;
  for (const json* t : liveItems(state, "task"))
    if (str(*t, "parentId").empty() && status(*t) != "cancelled") out.push_back(t);
  return out;
}

long long expectedProgress(const json& state, double t) {
  int dated = 0, due = 0;
  for (const json* task : countedTasks(state)) {
    auto d = num(*task, "due");
    // Undated tasks stay out of both counts: with five tasks, three dated and one of those due,
    // the result is 33.
    if (!d) continue;
    ++dated;
    if (*d <= t) ++due;
  }
  return dated == 0 ? 0 : roundHalfUp(100.0 * due / dated);
}

bool dependenciesMet(const json& state, const json& task) {
  for (const auto& dep : list(task, "deps")) {
    if (!dep.is_string()) continue;
    const json* other = liveRecord(state, "task", dep.get<std::string>());
    // A dependency that is deleted or unknown does not hold the task back.
    if (other && isOpenTask(*other)) return false;
  }
  return true;
}

}  // namespace qv::rules
