#include <deque>
#include <map>
#include <set>

#include "model.hpp"

namespace qv::rules {

namespace {

struct Forecast {
  double finish = 0;
  std::vector<std::string> chain;
};

// Forward schedule of the open work from t; each task computed once.
class Planner {
 public:
  Planner(const json& state, double t) : t_(t) {
    for (const json* task : liveItems(state, "task")) {
      if (status(*task) == "cancelled") continue;
      auto id = str(*task, "id");
      if (!work_.count(id)) order_.push_back(id);
      work_[id] = task;
    }
  }

  const std::vector<std::string>& order() const { return order_; }
  const json& task(const std::string& id) const { return *work_.at(id); }

  Forecast forecast(const std::string& id) {
    if (auto it = done_.find(id); it != done_.end()) return it->second;
    const json& task = *work_.at(id);
    active_.insert(id);
    Forecast best{std::max(t_, num(task, "start").value_or(t_)), {}};
    for (const auto& dep : list(task, "deps")) {
      if (!dep.is_string()) continue;
      auto depId = dep.get<std::string>();
      if (!work_.count(depId)) continue;
      Forecast f = active_.count(depId) ? Forecast{t_, {}} : forecast(depId);
      if (f.finish > best.finish) best = f;
    }
    active_.erase(id);
    if (status(task) == "completed") {
      best.finish = num(task, "doneAt").value_or(t_);
    } else {
      best.finish += duration(task);
    }
    best.chain.push_back(id);
    return done_[id] = best;
  }

 private:
  static double duration(const json& task) {
    auto est = num(task, "estMins").value_or(0);
    if (est == 0) est = 60;
    return std::max(est, 15.0) * MINUTE_MS;
  }

  double t_;
  std::map<std::string, const json*> work_;
  std::vector<std::string> order_;
  std::map<std::string, Forecast> done_;
  std::set<std::string> active_;
};

}  // namespace

json criticalPath(const json& state, int64_t nowMs) {
  const double t = static_cast<double>(nowMs);
  Planner planner(state, t);
  Forecast best{t, {}};
  json late = json::array();
  for (const auto& id : planner.order()) {
    Forecast f = planner.forecast(id);
    const json& task = planner.task(id);
    auto due = num(task, "due");
    if (isOpenTask(task) && due && f.finish > *due && !list(task, "deps").empty())
      late.push_back({{"id", id}, {"by", numberJson(f.finish - *due)}});
    if (f.chain.size() > best.chain.size() || (f.chain.size() == best.chain.size() && f.finish > best.finish)) best = f;
  }
  json path = json::array();
  double lateBy = 0;
  if (best.chain.size() >= 2) {
    for (const auto& id : best.chain) path.push_back(id);
    const json& last = planner.task(best.chain.back());
    if (isOpenTask(last)) {
      auto deadline = num(last, "due");
      if (!deadline) deadline = num(metaOf(state), "start");
      if (deadline && best.finish > *deadline) lateBy = best.finish - *deadline;
    }
  }
  return {{"path", path}, {"finish", numberJson(best.finish)}, {"lateBy", numberJson(lateBy)}, {"late", late}};
}

DependentsIndex::DependentsIndex(const json& state) {
  for (const json* task : liveItems(state, "task")) {
    std::set<std::string> named;  // a task listed twice in deps waits once
    for (const auto& dep : list(*task, "deps"))
      if (dep.is_string() && named.insert(dep.get<std::string>()).second)
        waiting_[dep.get<std::string>()].push_back(str(*task, "id"));
  }
}

std::vector<std::string> DependentsIndex::walk(const std::string& taskId) const {
  std::vector<std::string> found;
  std::set<std::string> seen;
  std::deque<std::string> queue{taskId};
  while (!queue.empty()) {
    auto current = queue.front();
    queue.pop_front();
    auto it = waiting_.find(current);
    if (it == waiting_.end()) continue;
    for (const auto& id : it->second) {
      if (!seen.insert(id).second) continue;
      found.push_back(id);
      queue.push_back(id);
    }
  }
  return found;
}

std::vector<std::string> dependentsOf(const json& state, const std::string& taskId) {
  return DependentsIndex(state).walk(taskId);
}

}  // namespace qv::rules
