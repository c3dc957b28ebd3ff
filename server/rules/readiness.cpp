/*
 * Scores an event's readiness from 0 to 100 and explains the score. It starts from the weighted
 * mean progress of the top-level tasks; the checks on tasks, vendors, the critical path and risks
 * then take points off, each leaving a factor that gives its reason. The state is chosen last,
 * from the findings as well as the score, so a high score can still come out as at_risk.
 */
#include "model.hpp"

namespace qv::rules {

namespace {

constexpr double SOON_MS = 172'800'000;      // 48 hours
constexpr double VENDOR_MS = 1'209'600'000;  // 14 days

// Titles beyond `limit` are left out without a mark; the count in the factor's label still covers
// them.
std::string joinTitles(const std::vector<const json*>& tasks, size_t limit, const char* sep, bool withReason = false) {
  std::string out;
  for (size_t i = 0; i < tasks.size() && i < limit; ++i) {
    if (i) out += sep;
    out += str(*tasks[i], "title");
    if (withReason) {
      auto reason = str(*tasks[i], "blockedReason");
      if (!reason.empty()) out += " \u2014 " + reason;
    }
  }
  return out;
}

json idsOf(const std::vector<const json*>& records) {
  json ids = json::array();
  for (const json* r : records) ids.push_back(str(*r, "id"));
  return ids;
}

json factor(const std::string& label, long long effect, const std::string& detail, const char* kind,
            const json* ids = nullptr) {
  json f = {{"label", label}, {"effect", effect}, {"detail", detail}};
  // Without ids the key is absent, not null.
  if (ids) f["ids"] = *ids;
  f["kind"] = kind;
  return f;
}

std::string plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n > 1 ? "s" : "");
}

}  // namespace

json computeReadiness(const json& state, int64_t nowMs) {
  const double t = static_cast<double>(nowMs);
  const auto counted = countedTasks(state);
  // Returning here also keeps the division by `weights` below from being a division by zero.
  if (counted.empty()) {
    return {{"score", 0},
            {"state", "needs_attention"},
            {"label", "Needs Attention"},
            {"expected", 0},
            {"factors",
             json::array({factor("No tasks yet", 0, "Add activities and tasks, or start from a template.", "warn")})}};
  }

  // One instance serves the whole report, so the progress asked for again in the `soon` check
  // comes from its memory where possible.
  ProgressOf progress(state);
  double weighted = 0, weights = 0;
  for (const json* task : counted) {
    double w = taskWeight(*task);
    weighted += w * progress(*task);
    weights += w;
  }
  // The smallest weight is 0.6, so the divisor is positive. A finished critical task of weight 3
  // beside an untouched one of weight 1 gives 75.
  const double W = weighted / weights;
  const long long E = expectedProgress(state, t);
  // Positive when the work is behind what was due by now.
  const double G = static_cast<double>(E) - W;
  double score = W;
  json factors = json::array();
  // Every factor goes through here, so the score and the listed effects cannot drift apart.
  auto add = [&](json f) {
    score += f["effect"].get<double>();
    factors.push_back(std::move(f));
  };

  // The effect is 0 because the score already starts at W; adding it here would count the work
  // twice.
  add(factor("Work completed", 0,
             std::to_string(roundHalfUp(W)) + "% of weighted work is done (critical and urgent tasks count more).",
             W >= static_cast<double>(E) ? "good" : "warn"));
  if (E > 0) {
    std::string detail = G > 5 ? "By now about " + std::to_string(E) + "% of tasks were due; you are " +
                                     std::to_string(roundHalfUp(G)) + " points behind."
                               : "About " + std::to_string(E) + "% of tasks were due by now; you are keeping pace.";
    // Falling behind takes no points here, since a low W has already lowered the score. G counts
    // again when the state is chosen.
    add(factor("Against plan", 0, detail, G > 15 ? "bad" : G > 5 ? "warn" : "good"));
  }

  std::vector<const json*> overdue, blocked, soon, approval, unowned;
  // A task can land in several lists and costs points in each: one that is overdue and has no
  // owner is charged for both.
  for (const json* task : counted) {
    const bool open = isOpenTask(*task);
    auto due = num(*task, "due");
    if (open && due && *due < t) overdue.push_back(task);
    if (status(*task) == "blocked") blocked.push_back(task);
    // The window includes t and excludes t + SOON_MS. A task due exactly now is therefore not
    // overdue yet, but may be listed here.
    if (open && due && *due >= t && *due < t + SOON_MS && progress(*task) < 50) soon.push_back(task);
    if (status(*task) == "awaiting_approval") approval.push_back(task);
    if (open && str(*task, "ownerId").empty()) unowned.push_back(task);
  }
  auto anyCritical = [](const std::vector<const json*>& tasks) {
    for (const json* t : tasks)
      if (flag(*t, "critical")) return true;
    return false;
  };

  if (!overdue.empty()) {
    long long cost = 0;
    // Two critical tasks and one ordinary one cost 6 + 6 + 3 = 15; the cap of 25 keeps a long list
    // from swallowing the whole score.
    for (const json* task : overdue) cost += flag(*task, "critical") ? 6 : 3;
    json ids = idsOf(overdue);
    add(factor(std::to_string(overdue.size()) + " overdue", -std::min(25LL, cost), joinTitles(overdue, 4, ", "), "bad",
               &ids));
  }
  if (!blocked.empty()) {
    json ids = idsOf(blocked);
    // The cap takes hold at the fourth blocked task, where 16 becomes 15.
    add(factor(std::to_string(blocked.size()) + " blocked",
               -std::min<long long>(15, 4 * static_cast<long long>(blocked.size())), joinTitles(blocked, 3, "; ", true),
               "bad", &ids));
  }
  if (!soon.empty()) {
    json ids = idsOf(soon);
    add(factor(std::to_string(soon.size()) + " due within 48 hours, under half done",
               -std::min<long long>(10, 2 * static_cast<long long>(soon.size())), joinTitles(soon, 4, ", "), "warn",
               &ids));
  }
  if (!approval.empty()) {
    json ids = idsOf(approval);
    add(factor(std::to_string(approval.size()) + " awaiting approval",
               -std::min<long long>(6, 2 * static_cast<long long>(approval.size())), joinTitles(approval, 3, ", "),
               "warn", &ids));
  }
  if (!unowned.empty()) {
    json ids = idsOf(unowned);
    add(factor(std::to_string(unowned.size()) + " without an owner",
               -std::min<long long>(8, static_cast<long long>(unowned.size())), "Every task needs someone accountable.",
               "warn", &ids));
  }

  const auto start = num(metaOf(state), "start");
  std::vector<const json*> unconfirmed;
  for (const json* v : liveItems(state, "vendor")) {
    auto s = status(*v);
    if (s == "considering" || s == "booked") unconfirmed.push_back(v);
  }
  // Without a start there is no deadline to measure against, so unconfirmed vendors cost nothing.
  if (!unconfirmed.empty() && start && *start - t < VENDOR_MS) {
    std::string names;
    for (size_t i = 0; i < unconfirmed.size(); ++i) names += (i ? ", " : "") + str(*unconfirmed[i], "name");
    add(factor(plural(unconfirmed.size(), "vendor") + " not confirmed",
               -std::min<long long>(8, 2 * static_cast<long long>(unconfirmed.size())), names, "warn"));
  }

  const json path = criticalPath(state, nowMs);
  const double lateBy = path["lateBy"].get<double>();
  if (lateBy > 0) {
    json ids = path["path"];
    // A part of an hour counts as a whole one: an hour and a half late costs 2 points, and from
    // twelve hours on the cost stays at 12.
    add(factor("Critical path runs late", -std::min<long long>(12, static_cast<long long>(std::ceil(lateBy / HOUR_MS))),
               "The longest chain of dependent work finishes about " + formatDuration(lateBy) + " after it is needed.",
               "bad", &ids));
  }

  std::vector<const json*> risks;
  for (const json* r : liveItems(state, "risk"))
    if (status(*r) == "monitoring" && str(*r, "impact") == "high" && str(*r, "probability") != "low" &&
        str(*r, "mitigation").empty())
      risks.push_back(r);
  if (!risks.empty()) {
    // This deduction has no cap of its own: four such risks cost 12 points. The limit equals the
    // list's size, so all titles are shown.
    add(factor(std::to_string(risks.size()) + " high risk without a plan B", -3 * static_cast<long long>(risks.size()),
               joinTitles(risks, risks.size(), ", "), "warn"));
  }

  if (overdue.empty() && blocked.empty())
    add(factor("Nothing overdue or blocked", 0, "Good shape on deadlines.", "good"));

  // The deductions together can exceed W, so the rounded sum is held within 0 to 100.
  const long long finalScore = std::clamp(roundHalfUp(score), 0LL, 100LL);
  // Comparisons with NaN are false, so an event without a start skips the two tests on days left
  // below.
  const double D = start ? (*start - t) / DAY_MS : std::nan("");
  std::string st;
  // The harsher state is tested first. With nothing else wrong, a score of 75 is at_risk two days
  // before the start but on_track ten days before it, while 55 at ten days is needs_attention.
  if (anyCritical(overdue) || anyCritical(blocked) || lateBy > 0 || G > 20 || (D < 3 && finalScore < 80))
    st = "at_risk";
  else if (!overdue.empty() || !blocked.empty() || G > 8 || (D < 14 && finalScore < 60))
    st = "needs_attention";
  else
    st = "on_track";
  const char* label = st == "at_risk" ? "At Risk" : st == "needs_attention" ? "Needs Attention" : "On Track";
  return {{"score", finalScore}, {"state", st}, {"label", label}, {"factors", factors}, {"expected", E}};
}

}  // namespace qv::rules
