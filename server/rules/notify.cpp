/*
 * Turns one put or patch into the notices it causes, by comparing the record before and after.
 * notificationsFor is the entry: tasks go through the assignment, status and due date rules in
 * turn, while messages and announcements are passed on only when new. The rules collect user ids
 * freely, with repeats, blanks and the actor among them, because addNotices filters those out.
 * Most task rules first pass their users through `gated`; approval requests and requests for
 * changes do not, so the task preferences cannot silence them.
 */
#include "notify.hpp"

namespace qv::rules {

// Declared outside the unnamed namespace: inside it they would get internal linkage and no longer
// match the definitions in notify_chat.cpp.
std::vector<Notice> messageNotices(const json& msg, const json& state, const std::string& actorId, int64_t nowMs);
std::vector<Notice> announcementNotices(const json& ann, const json& state, const std::string& actorId, int64_t nowMs);

namespace {

std::vector<std::string> idsIn(const json& values) {
  std::vector<std::string> ids;
  for (const auto& v : values)
    if (v.is_string()) ids.push_back(v.get<std::string>());
  return ids;
}

// Keeps the order of `now`: [a, b, c] against a `was` of [b] gives [a, c]. Removed ids are not
// reported.
std::vector<std::string> added(const std::vector<std::string>& now, const std::vector<std::string>& was) {
  std::vector<std::string> out;
  for (const auto& id : now)
    if (std::find(was.begin(), was.end(), id) == was.end()) out.push_back(id);
  return out;
}

// A part without a user yields an empty id, which is harmless because addNotices skips blanks.
std::vector<std::string> assignmentUsers(const json& task) {
  std::vector<std::string> ids;
  for (const auto& part : list(task, "assignments")) ids.push_back(str(part, "userId"));
  return ids;
}

// `field` is a flag of the "tasks" preference group. Ids that are not live members drop out here
// too, since `wants` answers false for them.
std::vector<std::string> gated(const json& state, std::vector<std::string> users, const char* field) {
  std::erase_if(users, [&](const std::string& u) { return !wants(state, u, "tasks", field); });
  return users;
}

std::string ownerOfActivity(const json& state, const json& task) {
  const json* act = liveRecord(state, "activity", str(task, "activityId"));
  return act ? str(*act, "ownerId") : std::string{};
}

// For a new task `before` is null and its fields read as empty, so everyone on the task counts as
// newly added. Someone who is both new owner and new member is collected twice but gets one
// notice, as user and record are equal.
void assignmentNotices(std::vector<Notice>& out, const json& before, const json& after, const json& state,
                       const std::string& actor, const std::string& actorId, int64_t now) {
  const auto id = str(after, "id");
  std::vector<std::string> users;
  auto owner = str(after, "ownerId");
  if (!owner.empty() && owner != str(before, "ownerId")) users.push_back(owner);
  for (const auto& u : added(idsIn(list(after, "memberIds")), idsIn(list(before, "memberIds")))) users.push_back(u);
  for (const auto& u : added(assignmentUsers(after), assignmentUsers(before))) users.push_back(u);
  addNotices(out, state, gated(state, users, "assigned"), actorId,
             noticeRecord("task", str(after, "title"), actor + " gave you this task.", taskContext(state, after),
                          "task/" + id, flag(after, "critical") ? "high" : "normal", now));

  for (const auto& item : list(after, "checklist")) {
    auto assignee = str(item, "assignee");
    if (assignee.empty()) continue;
    // Old items are found by id, not by position, so reordering the checklist notifies nobody.
    // When no old item has the id, `was` stays empty and any assignee counts as new.
    std::string was;
    for (const auto& old : list(before, "checklist"))
      if (str(old, "id") == str(item, "id")) was = str(old, "assignee");
    if (was == assignee) continue;
    addNotices(out, state, gated(state, {assignee}, "checklist"), actorId,
               noticeRecord("checklist", str(item, "text"), actor + " gave you a checklist item.", str(after, "title"),
                            "task/" + id, "normal", now));
  }
}

void completionNotices(std::vector<Notice>& out, const json& after, const json& state, const std::string& actor,
                       const std::string& actorId, int64_t now) {
  const auto id = str(after, "id");
  std::vector<std::string> users;
  const json policy = effectivePolicy(state);
  // Audiences add up, so one person may be collected under several of them. Entries that are not
  // strings, or name none of the four audiences below, add nobody.
  for (const auto& who : list(policy, "completionNotify")) {
    auto audience = who.is_string() ? who.get<std::string>() : std::string{};
    if (audience == "owner") users.push_back(str(after, "ownerId"));
    if (audience == "activityOwner") users.push_back(ownerOfActivity(state, after));
    if (audience == "followers")
      for (const auto& f : idsIn(list(after, "followers"))) users.push_back(f);
    if (audience == "coordinator")
      for (const auto& lead : leadIds(state)) users.push_back(lead);
  }
  // Leads hear about a critical task whatever the policy lists, still subject to their own
  // "completed" preference.
  if (flag(after, "critical"))
    for (const auto& lead : leadIds(state)) users.push_back(lead);
  addNotices(out, state, gated(state, users, "completed"), actorId,
             noticeRecord("task", str(after, "title"), actor + " completed this task.", taskContext(state, after),
                          "task/" + id, "normal", now));

  // People whose next task waited on this one.
  for (const json* task : liveItems(state, "task")) {
    // These notices carry the title, context and link of the waiting task, so the recipient lands
    // on their own work rather than on the finished task.
    if (!isOpenTask(*task) || !listHas(list(*task, "deps"), id)) continue;
    addNotices(
        out, state, gated(state, {str(*task, "ownerId")}, "dependency"), actorId,
        noticeRecord("task", str(*task, "title"), quoted(str(after, "title")) + " is done, so this task can go ahead.",
                     taskContext(state, *task), "task/" + str(*task, "id"), "normal", now));
  }
}

std::vector<Notice> taskNotices(const json& op, const json& before, const json& after, const json& state,
                                const std::string& actorId, int64_t now) {
  std::vector<Notice> out;
  const std::string actor = memberName(state, actorId);
  const auto id = str(after, "id");
  assignmentNotices(out, before, after, state, actor, actorId, now);

  // The status rules fire on the change, not on the state: editing a task that is already
  // completed does not announce its completion again.
  const auto was = status(before), is = status(after);
  if (is == "completed" && was != "completed") completionNotices(out, after, state, actor, actorId, now);
  if (is == "awaiting_approval" && was != "awaiting_approval") {
    // Exactly one source is used: the named approver, else the activity's owner if that is not the
    // task's owner, else all leads. The task owner is thus never picked through owning the
    // activity.
    std::vector<std::string> users;
    auto approver = str(after, "approverId");
    auto actOwner = ownerOfActivity(state, after);
    if (!approver.empty())
      users = {approver};
    else if (!actOwner.empty() && actOwner != str(after, "ownerId"))
      users = {actOwner};
    else
      users = leadIds(state);
    addNotices(
        out, state, users, actorId,
        noticeRecord("approval", str(after, "title"), actor + " marked this task completed. It needs your approval.",
                     taskContext(state, after), "approvals/" + id, "high", now));
  }
  if (was == "awaiting_approval" && is == "in_progress") {
    // The note is read from the operation's data, not from the stored task; without one the text
    // ends after the colon.
    auto note = str(field(op, "data"), "statusNote");
    addNotices(out, state, {str(after, "ownerId")}, actorId,
               noticeRecord("task", str(after, "title"), actor + " asked for changes: " + note,
                            taskContext(state, after), "task/" + id, "high", now));
  }
  auto dueBefore = num(before, "due"), dueAfter = num(after, "due");
  // A new task has a null `before` and is covered by the assignment notices. The optionals compare
  // unequal when only one holds a value, so giving an undated task its first date counts as a
  // change; removing a date sends nothing.
  if (before.is_object() && dueAfter && dueBefore != dueAfter && isOpenTask(after)) {
    std::vector<std::string> users{str(after, "ownerId")};
    for (const auto& m : idsIn(list(after, "memberIds"))) users.push_back(m);
    addNotices(out, state, gated(state, users, "changed"), actorId,
               noticeRecord("task", str(after, "title"), actor + " changed the due date.", taskContext(state, after),
                            "task/" + id, "normal", now));
  }
  return out;
}

}  // namespace

std::vector<Notice> notificationsFor(const json& op, const json& before, const json& after, const json& state,
                                     const std::string& actorId, int64_t nowMs) {
  const auto verb = str(op, "op");
  const auto kind = str(op, "kind");
  if ((verb != "put" && verb != "patch") || !after.is_object()) return {};
  // A deleted record counts as absent, so putting it back is treated like creating it. The
  // conditional yields a temporary, and binding it to the const reference keeps it alive until the
  // function returns.
  const json& was = before.is_object() && !flag(before, "del") ? before : json();
  if (kind == "task") return taskNotices(op, was, after, state, actorId, nowMs);
  if (was.is_object()) return {};  // chat and announcements notify once, when posted
  if (kind == "message") return messageNotices(after, state, actorId, nowMs);
  if (kind == "announcement") return announcementNotices(after, state, actorId, nowMs);
  return {};
}

}  // namespace qv::rules
