#include <set>

#include "model.hpp"

namespace qv::rules {

namespace {

double progressOf(const json& state, const json& task, std::set<std::string>& chain) {
  const auto s = status(task);
  if (s == "completed") return 100;
  if (s == "cancelled") return 0;
  if (auto p = num(task, "progress")) return *p;

  const auto id = str(task, "id");
  chain.insert(id);
  std::vector<double> values;
  for (const json* sub : liveItems(state, "task")) {
    if (str(*sub, "parentId") != id || id.empty() || status(*sub) == "cancelled") continue;
    if (chain.count(str(*sub, "id"))) continue;  // a parentId cycle in stored data
    values.push_back(progressOf(state, *sub, chain));
  }
  chain.erase(id);
  for (const auto& item : list(task, "checklist")) values.push_back(flag(item, "done") ? 100 : 0);
  for (const auto& part : list(task, "assignments")) {
    auto ps = status(part);
    values.push_back(ps == "completed" ? 100 : ps == "in_progress" ? 50 : 0);
  }
  if (values.empty()) {
    if (s == "in_progress") return 40;
    if (s == "awaiting_approval") return 90;
    if (s == "pending") return 10;
    return 0;
  }
  double sum = 0;
  for (double v : values) sum += v;
  double mean = static_cast<double>(roundHalfUp(sum / static_cast<double>(values.size())));
  return s == "awaiting_approval" ? std::max(mean, 90.0) : std::min(mean, 99.0);
}

}  // namespace

double taskProgress(const json& state, const json& task) {
  std::set<std::string> chain;
  return progressOf(state, task, chain);
}

double taskWeight(const json& task) {
  const auto p = str(task, "priority");
  double factor = p == "low" ? 0.6 : p == "high" ? 1.5 : p == "urgent" ? 2 : 1;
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
    if (other && isOpenTask(*other)) return false;
  }
  return true;
}

}  // namespace qv::rules
