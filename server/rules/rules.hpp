// Planning rules and built-in content of the service: pure functions of an
// event state (the client's EventState shape: `meta` plus the fifteen
// collections, each an id -> record object in creation order) and a time.
// Nothing here does I/O except reading the template files and the system's
// zone database.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv::rules {

using json = nlohmann::ordered_json;

// Makes a fresh record id for a prefix ("ta", "ac", "sc", "bu", "ri", "c", ...).
using IdMaker = std::function<std::string(const std::string& prefix)>;

// ---- shared model helpers -------------------------------------------------

// Records of a collection in map order, tombstones left out.
std::vector<const json*> liveItems(const json& state, const std::string& kind);
// A record by id when present and not a tombstone, else nullptr.
const json* liveRecord(const json& state, const std::string& kind, const std::string& id);
int roleLevel(const std::string& role);  // unknown role: 0
std::string roleLabel(const std::string& role);
bool isOpenTask(const json& task);
bool isInvolved(const json& task, const std::string& userId);
// Rights of a member record (nullptr: not a member, who may do nothing). A
// parent task or an activity is looked up by id, tombstones included.
bool isLead(const json* member);  // coordinator or above
bool isTeam(const json* member);  // team member or above
// Edit the task (without one: create a task).
bool canManageTask(const json& state, const json* member, const json* task);
// Work the task: status, checklist ticks, files.
bool canUpdateTask(const json& state, const json* member, const json& task);
bool canAccessRoom(const json& state, const json* member, const std::string& room);
std::string memberName(const json& state, const std::string& userId);  // "Someone" when unknown
std::string roomTitle(const json& state, const std::string& room, const std::string& me);

// ---- overview (GET /api/overview card, all fields but `unread`) -----------

// `accountTz` decides "end of today"; empty or unknown falls back to meta.tz, then UTC.
json overviewFigures(const json& state, const std::string& userId, int64_t nowMs, const std::string& accountTz = "");
json computeReadiness(const json& state, int64_t nowMs);  // ReadinessReport
json criticalPath(const json& state, int64_t nowMs);      // CriticalPathReport
std::string eventPhase(const json& state, int64_t nowMs);

// ---- schedule delay ("ripple") --------------------------------------------

std::vector<std::string> dependentsOf(const json& state, const std::string& taskId);
// DelayPreview {moved: [{id, title, from, to, ownerId}], people: [...]}.
json cascadeScheduleDelay(const json& state, const std::string& itemId, int delayMins);
// The moved schedule items as they stand after the delay (whole records, in
// preview order): start/end shifted, delayMins added, `late` back to `planned`
// when the new start is no longer late at nowMs.
std::vector<json> rippleItems(const json& state, const std::string& itemId, int delayMins, int64_t nowMs);

// ---- hand-over -------------------------------------------------------------

struct Handover {
  std::vector<json> tasks;  // changed tasks, whole records, map order
  int moved = 0;            // tasks whose ownerId changed
};
Handover handoverTasks(const json& state, const std::string& giverId, const std::string& toId);

// ---- feed ------------------------------------------------------------------

// FeedEntry {seq: 0 (the caller numbers it), ts, kind, id, summary}, or null when
// the change is not logged (messages, "ack", "remind", away/prefs-only member
// patches, no visible change).
// `op` is the client's Op ({op, kind, id, data}); `before`/`after` the record
// (null when absent/deleted); `actorId` empty for changes without an author.
// Service-made changes use the same call with these ops:
//   join:   {op:"put", kind:"member"}           actor = the joining user
//   upload: {op:"put", kind:"file"}
//   rsvp:   {op:"rsvp", kind:"guest", id}       (the guest replied)
//   late:   {op:"late", kind:"schedule", id}    (the sweep)
//   ripple: {op:"act", data:{name:"ripple", mins}} once per moved item, before/after = the item
//   handover: {op:"act", id: giver, data:{name:"handover", to}}
//   checkin:  {op:"act", data:{name:"checkin"}}, after = the guest
//   phase:    {op:"act", data:{name:"phase", phase}}
json feedEntryFor(const json& op, const json& before, const json& after, const json& state, const std::string& actorId,
                  int64_t nowMs);

// ---- notifications ---------------------------------------------------------

// One notification to one person. `record` is a NotificationRecord whose `id`
// is still empty; `ts` = now. The caller gives it an id, stores and sends it.
struct Notice {
  std::string userId;
  json record;
};

// Notifications caused by an accepted put/patch of a record (task assignment,
// checklist assignee, completion, approval, changes requested, message,
// announcement). `state` is the state after the change.
std::vector<Notice> notificationsFor(const json& op, const json& before, const json& after, const json& state,
                                     const std::string& actorId, int64_t nowMs);
std::vector<Notice> remindNotice(const json& state, const std::string& taskId, const std::string& actorId,
                                 int64_t nowMs);
std::vector<Notice> rippleNotices(const json& state, const json& preview, int mins, const std::string& actorId,
                                  int64_t nowMs);
std::vector<Notice> handoverNotice(const json& state, const std::string& giverId, const std::string& toId, int moved,
                                   const std::string& actorId, int64_t nowMs);
// Message notifications aggregate per recipient and room: when `existing` is
// the recipient's unread notification for the same room, returns it updated
// (count + 1, new title/body/ts/link); else null.
json aggregateMessageNotice(const json& existing, const json& fresh);

// Whether a notification also goes out as an e-mail: the person turned
// e-mail delivery on, which carries high-priority notifications only.
bool wantsEmailCopy(const json& state, const std::string& userId, const json& record);

// What decides whether a member's notification may be pushed: their
// preferences over the defaults, and whether the event's policy lets critical
// notifications through quiet hours.
struct PushPrefs {
  json prefs;
  bool bypass = true;
};
PushPrefs pushPrefs(const json& state, const json& member);
// Whether the moment falls in the merged preferences' quiet hours, read on
// the wall clock of `tz` (the person's zone; unknown zones read as UTC).
bool inQuietHours(const json& prefs, int64_t ms, const std::string& tz);
// Whether a notification of priority `prio` may be presented at once: push
// delivery on, never `low`, and in quiet hours only `critical` with `bypass`.
bool shouldPush(const json& prefs, const std::string& prio, bool bypass, int64_t ms, const std::string& tz);

// Time-driven work between two sweeps, for times in (sinceMs, nowMs].
struct TimedWork {
  std::vector<Notice> notices;       // reminders and overdue escalations
  std::vector<std::string> lateIds;  // schedule items to mark `late`
};
TimedWork timedWork(const json& state, int64_t sinceMs, int64_t nowMs);

// ---- templates -------------------------------------------------------------

// GET /api/templates: [{key, name, blurb, activities: [{icon, n}], type}].
json listTemplates();
// A built-in template by key, or null.
json findTemplate(const std::string& key);
// Records to insert: {meta: {...}, activity: {id: rec}, task: {...},
// schedule: {...}, budget: {...}, risk: {...}} with new ids and references
// remapped; times planned from the event's start in zone `tz` ("-270d" keeps
// the local time of day of the start). `meta` holds the template's event
// fields (`type`, and for saved plans venue, currency, policy...); the
// request's own fields win over it.
json expandTemplate(const json& tpl, int64_t eventStartMs, const std::string& tz, const IdMaker& makeId);
// Fits a built-in plan, just expanded, into the time before a near event:
// when the work reaches back further than from `nowMs`, its dates before the
// start move towards the start in proportion, the first a day after now (a
// quarter of the time left when that is shorter), dates a day or more ahead
// keeping the start's local time of day. The order of all dates is kept, and
// a plan that fits is left exactly as it is.
void fitPlanIntoTimeLeft(json& plan, int64_t eventStartMs, int64_t nowMs, const std::string& tz);
// "Save As My Template": the event's plan as a template (times relative to
// its start). References to people other than `actorId` are dropped, and so
// is everything done or spent (statuses, ticks, payments).
json templateFromEvent(const json& state, const std::string& name, const std::string& actorId);
// Duplicate: the plan moved to a new start; `copy` {budget, risks} chooses the
// optional collections. Same shape as expandTemplate.
json copyEventPlan(const json& state, int64_t newStartMs, const json& copy, const std::string& actorId,
                   const IdMaker& makeId);

// A completed task with `recur` {everyDays > 0}: its next occurrence as a new
// record (new ids, due and start moved by that many days, work not started),
// or null when the task does not repeat. Without a due date it is due
// `everyDays` after nowMs.
json nextOccurrence(const json& task, int64_t nowMs, const IdMaker& makeId);

// ---- time zones ------------------------------------------------------------

bool knownZone(const std::string& tz);

// ---- calendar --------------------------------------------------------------

// RFC 5545 calendar of the event, its schedule and the member's open deadlines.
std::string eventCalendar(const json& state, const std::string& eventId, const std::string& userId, int64_t nowMs);

}  // namespace qv::rules
