/*
 * Forecasts when the open work can finish and which chain of prerequisites decides it, and answers
 * which tasks wait on a given one. criticalPath asks a Planner for each task's forecast in turn;
 * the Planner keeps finished forecasts, so later calls reuse earlier ones. Chains are stored as
 * links shared between tasks, and only the winning one is written out as ids. DependentsIndex
 * looks the other way along deps, from a task to those that wait for it, and does not use the
 * Planner.
 */
#include <algorithm>
#include <deque>
#include <set>
#include <unordered_map>

#include "model.hpp"

namespace qv::rules {

namespace {

// A chain is a link to its last task; links point back to the chain before,
// so chains share their prefix and a long chain costs one link per task.
constexpr int kNoLink = -1;

struct Forecast {
  double finish = 0;
  int link = kNoLink;
};

struct Link {
  int slot;
  int prev;
  size_t length;
};

// Forward schedule of the open work from t; each task computed once, depth
// first with a stack of its own, so no chain in stored data can exhaust the
// call stack.
class Planner {
 public:
  Planner(const json& state, double t) : t_(t) {
    for (const json* task : liveItems(state, "task")) {
      if (status(*task) == "cancelled") continue;
      // A repeated id keeps its first slot and the later record takes it over, so slotOf_ and
      // work_ stay the same size.
      auto [at, fresh] = slotOf_.emplace(str(*task, "id"), static_cast<int>(work_.size()));
      if (fresh)
        work_.push_back(task);
      else
        work_[at->second] = task;
    }
    mark_.assign(work_.size(), kNew);
    known_.resize(work_.size());
  }

  int size() const { return static_cast<int>(work_.size()); }
  const json& task(int slot) const { return *work_[slot]; }
  size_t length(int link) const { return link == kNoLink ? 0 : links_[link].length; }
  int lastSlot(int link) const { return links_[link].slot; }

  std::vector<std::string> chain(int link) const {
    std::vector<std::string> ids;
    for (int at = link; at != kNoLink; at = links_[at].prev) ids.push_back(str(*work_[links_[at].slot], "id"));
    std::reverse(ids.begin(), ids.end());
    return ids;
  }

  // `root` must be a slot of this Planner. A frame stays on the stack until its deps are dealt
  // with, then hands its forecast to the frame below. With t at 0, a 30-minute task finishes at 30
  // and a 60-minute task that depends on it at 90, with a chain of two.
  Forecast forecast(int root) {
    if (mark_[root] == kKnown) return known_[root];
    std::vector<Frame> stack{open(root)};
    Forecast result;
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const json& deps = list(*work_[frame.slot], "deps");
      if (frame.next < deps.size()) {
        const json& dep = deps[frame.next++];
        auto found = dep.is_string() ? slotOf_.find(dep.get<std::string>()) : slotOf_.end();
        if (found == slotOf_.end()) continue;  // missing, deleted or cancelled: passed over
        const int slot = found->second;
        // A cycle in stored data: that prerequisite finishes at t with no chain, which never wins.
        if (mark_[slot] == kComputing) continue;
        if (mark_[slot] == kKnown)
          consider(frame.best, known_[slot]);
        else
          stack.push_back(open(slot));
        // push_back may have moved the frames, so `frame` is fetched again before any further use.
        continue;
      }
      const Frame done = frame;
      stack.pop_back();
      const json& task = *work_[done.slot];
      result.finish =
          status(task) == "completed" ? num(task, "doneAt").value_or(t_) : done.best.finish + duration(task);
      links_.push_back({done.slot, done.best.link, length(done.best.link) + 1});
      result.link = static_cast<int>(links_.size()) - 1;
      known_[done.slot] = result;
      mark_[done.slot] = kKnown;
      if (!stack.empty()) consider(stack.back().best, result);
    }
    return result;
  }

 private:
  enum Mark : unsigned char { kNew, kComputing, kKnown };

  struct Frame {
    int slot;
    size_t next;
    Forecast best;
  };

  Frame open(int slot) {
    mark_[slot] = kComputing;
    // Work begins no sooner than t or the task's own start. A prerequisite has to finish after
    // that to join the chain, so one completed in the past drops out.
    return {slot, 0, {std::max(t_, num(*work_[slot], "start").value_or(t_)), kNoLink}};
  }

  // Strictly later only: among equal finishes the first prerequisite in deps order wins.
  static void consider(Forecast& best, const Forecast& before) {
    if (before.finish > best.finish) best = before;
  }

  // A missing or zero estimate counts as 60 minutes and others as at least 15, so 5 becomes 15.
  static double duration(const json& task) {
    auto est = num(task, "estMins").value_or(0);
    if (est == 0) est = 60;
    return std::max(est, 15.0) * MINUTE_MS;
  }

  double t_;
  std::vector<const json*> work_;
  std::unordered_map<std::string, int> slotOf_;
  std::vector<Mark> mark_;
  std::vector<Forecast> known_;
  std::vector<Link> links_;
};

}  // namespace

json criticalPath(const json& state, int64_t nowMs) {
  const double t = static_cast<double>(nowMs);
  Planner planner(state, t);
  Forecast best{t, kNoLink};
  json late = json::array();
  for (int slot = 0; slot < planner.size(); ++slot) {
    Forecast f = planner.forecast(slot);
    const json& task = planner.task(slot);
    auto due = num(task, "due");
    if (isOpenTask(task) && due && f.finish > *due && !list(task, "deps").empty())
      late.push_back({{"id", str(task, "id")}, {"by", numberJson(f.finish - *due)}});
    const size_t length = planner.length(f.link), bestLength = planner.length(best.link);
    // The longest chain by number of tasks wins, and the finish time only breaks ties: three tasks
    // ending at 90 beat two ending at 200.
    if (length > bestLength || (length == bestLength && f.finish > best.finish)) best = f;
  }
  json path = json::array();
  double lateBy = 0;
  if (planner.length(best.link) >= 2) {
    for (const auto& id : planner.chain(best.link)) path.push_back(id);
    const json& last = planner.task(planner.lastSlot(best.link));
    if (isOpenTask(last)) {
      auto deadline = num(last, "due");
      // A last task without a due date is measured against the start of the event.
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

// Breadth first, so direct dependents come before indirect ones. The start itself is not marked as
// seen, so a cycle in deps can list it once.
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

// Builds the index for one question; a caller with several should keep its own DependentsIndex, as
// delayWalk does.
std::vector<std::string> dependentsOf(const json& state, const std::string& taskId) {
  return DependentsIndex(state).walk(taskId);
}

}  // namespace qv::rules
