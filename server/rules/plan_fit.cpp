// A built-in plan reaches back up to a year before its event. For an event
// nearer than that, the work's dates before the start are drawn towards it in
// proportion, so the first falls due a little after now and nothing starts
// overdue; the order of the dates, and with it the order of dependencies,
// stays. A plan that fits keeps its offsets exactly.
#include <algorithm>
#include <cmath>

#include "model.hpp"
#include "zone.hpp"

namespace qv::rules {

namespace {

// Every dated piece of work: tasks' due and start, their checklist and
// responsibility dates, and payments due.
template <class Visit>
void forEachWorkDate(json& plan, const Visit& visit) {
  auto date = [&](json& rec, const char* field) {
    if (!rec.is_object()) return;
    auto it = rec.find(field);
    if (it != rec.end() && it->is_number()) visit(*it);
  };
  auto records = [&](const char* kind) -> json& {
    static json none = json::object();
    auto it = plan.find(kind);
    return it != plan.end() && it->is_object() ? *it : none;
  };
  for (auto& [id, task] : records("task").items()) {
    date(task, "due");
    date(task, "start");
    for (const char* nested : {"checklist", "assignments"}) {
      auto it = task.find(nested);
      if (it != task.end() && it->is_array())
        for (auto& item : *it) date(item, "due");
    }
  }
  for (auto& [id, line] : records("budget").items()) date(line, "due");
}

// The first of the start's local times of day, whole days before it, that is
// not before `at`; `at` lies at least one local day before the start.
int64_t nextDayMark(int64_t start, double at, const std::string& tz) {
  int days = static_cast<int>((static_cast<double>(start) - at) / DAY_MS);
  while (days > 1 && static_cast<double>(addLocalDays(start, -days, tz)) < at) --days;
  while (static_cast<double>(addLocalDays(start, -(days + 1), tz)) >= at) ++days;
  return addLocalDays(start, -days, tz);
}

}  // namespace

void fitPlanIntoTimeLeft(json& plan, int64_t eventStartMs, int64_t nowMs, const std::string& tz) {
  const double start = static_cast<double>(eventStartMs);
  const double left = start - static_cast<double>(nowMs);
  if (left <= 0) return;  // the event has begun: there is no time left to fit the work into
  double earliest = start;
  forEachWorkDate(plan, [&](const json& at) { earliest = std::min(earliest, at.get<double>()); });
  // The first task falls due a day from now, or a quarter of the time left when that is shorter.
  const double first = static_cast<double>(nowMs) + std::min<double>(DAY_MS, left / 4);
  if (earliest >= first) return;
  const double scale = (start - first) / (start - earliest);
  // Dates a day or more ahead of the start keep its time of day, as the plan's day offsets do.
  const double lastDayMark = static_cast<double>(addLocalDays(eventStartMs, -1, tz));
  forEachWorkDate(plan, [&](json& at) {
    const double was = at.get<double>();
    if (was >= start) return;
    const double fitted = start - (start - was) * scale;
    at = fitted <= lastDayMark ? nextDayMark(eventStartMs, fitted, tz) : static_cast<int64_t>(std::ceil(fitted));
  });
}

}  // namespace qv::rules
