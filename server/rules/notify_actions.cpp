/*
 * Builds the notices for deliberate actions: a reminder, a shift of the schedule and a handover of
 * work. Each function words one record and leaves it to addNotices to drop the actor, repeats and
 * people who are no longer live members. None of them consults notification preferences.
 */
#include "notify.hpp"

namespace qv::rules {

// Yields nothing when the task is gone or no longer open, or when the owner reminds themselves.
std::vector<Notice> remindNotice(const json& state, const std::string& taskId, const std::string& actorId,
                                 int64_t nowMs) {
  std::vector<Notice> out;
  const json* task = liveRecord(state, "task", taskId);
  if (!task || !isOpenTask(*task)) return out;
  addNotices(
      out, state, {str(*task, "ownerId")}, actorId,
      noticeRecord("task", str(*task, "title"), memberName(state, actorId) + " sent you a reminder about this task.",
                   taskContext(state, *task), "task/" + taskId, "high", nowMs));
  return out;
}

std::vector<Notice> rippleNotices(const json& state, const json& preview, int mins, const std::string& actorId,
                                  int64_t nowMs) {
  std::vector<Notice> out;
  const json& moved = list(preview, "moved");
  // Needed before the text below: it reads moved[0], and size() - 1 would wrap around on an empty
  // list.
  if (moved.empty()) return out;
  std::vector<std::string> people;
  for (const auto& p : list(preview, "people"))
    if (p.is_string()) people.push_back(p.get<std::string>());
  // The first moved item is named and the rest counted: three items and 15 minutes give "and 2
  // linked item(s) moved by +15 min.". Negative numbers bring their own sign.
  const std::string body = quoted(str(moved[0], "title")) + " and " + std::to_string(moved.size() - 1) +
                           " linked item(s) moved by " + (mins > 0 ? "+" : "") + std::to_string(mins) + " min.";
  addNotices(
      out, state, people, actorId,
      noticeRecord("schedule", "Schedule Changed", body, str(metaOf(state), "title"), "schedule", "normal", nowMs));
  return out;
}

std::vector<Notice> handoverNotice(const json& state, const std::string& giverId, const std::string& toId, int moved,
                                   const std::string& actorId, int64_t nowMs) {
  std::vector<Notice> out;
  addNotices(out, state, {toId}, actorId,
             noticeRecord("task", "Work handed over to you",
                          memberName(state, actorId) + " moved " + std::to_string(moved) + " task(s) of " +
                              personName(state, giverId) + " to you.",
                          str(metaOf(state), "title"), "myday", "normal", nowMs));
  return out;
}

}  // namespace qv::rules
