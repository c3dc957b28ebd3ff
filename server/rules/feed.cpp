/*
 * Turns one operation on the event into a line of the activity log, or into null when it leaves no
 * trace. feedEntryFor gets the record before and after the change and sorts the operation by verb
 * and kind, with the special cases first and plain create, delete and update last. Named actions
 * and member changes have helpers of their own. Updates rest on changedFields, which decides what
 * is worth naming, and fieldWords, which puts it into words. Labels for phases, replies and
 * statuses fall back to the stored text when the value is unknown.
 */
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "model.hpp"

namespace qv::rules {

namespace {

struct Noun {
  const char* noun;
  const char* labelField;
};

// Kinds outside this table, such as comment or feedback, have no label field; recordLabel then
// gives an empty label and described shows the kind itself.
const std::map<std::string, Noun>& nouns() {
  static const std::map<std::string, Noun> table = {
      {"task", {"task", "title"}},
      {"activity", {"activity", "title"}},
      {"schedule", {"schedule item", "title"}},
      {"vendor", {"vendor", "name"}},
      {"budget", {"budget item", "label"}},
      {"risk", {"risk", "title"}},
      {"decision", {"decision", "title"}},
      {"guest", {"guest", "name"}},
      {"contact", {"contact", "name"}},
      {"announcement", {"announcement", "title"}},
      {"member", {"member", "name"}},
      {"file", {"file", "name"}},
  };
  return table;
}

const std::map<std::string, std::string>& taskStatusLabels() {
  static const std::map<std::string, std::string> table = {
      {"not_started", "Not Started"},
      {"pending", "Pending"},
      {"in_progress", "In Progress"},
      {"blocked", "Blocked"},
      {"awaiting_approval", "Awaiting Approval"},
      {"completed", "Completed"},
      {"cancelled", "Cancelled"},
  };
  return table;
}

std::string phaseLabel(const std::string& phase) {
  if (phase == "plan") return "Plan And Prepare";
  if (phase == "day") return "Coordinate And Execute";
  if (phase == "wrap") return "Close And Review";
  return phase;
}

std::string rsvpLabel(const std::string& rsvp) {
  if (rsvp == "accepted") return "Accepted";
  if (rsvp == "maybe") return "Maybe";
  if (rsvp == "declined") return "Declined";
  return rsvp;
}

// Bookkeeping the service writes itself: never named in a summary.
const std::set<std::string>& quietFields() {
  // A change that touches only these fields makes changedFields empty, and feedEntryFor then
  // writes no entry.
  static const std::set<std::string> fields = {"id",       "by",      "ts",        "ver",    "upd",
                                               "del",      "pending", "history",   "doneAt", "actualStart",
                                               "progress", "created", "createdBy", "edited"};
  return fields;
}

// Fields whose value differs between the two records, in the order the
// operation named them, then any other changed field in record order.
std::vector<std::string> changedFields(const json& op, const json& before, const json& after) {
  std::vector<std::string> out;
  // A key missing from both records is no change; one present on a single side is, even if its
  // value is null.
  auto differs = [&](const std::string& key) {
    const json* b = before.is_object() && before.contains(key) ? &before[key] : nullptr;
    const json* a = after.is_object() && after.contains(key) ? &after[key] : nullptr;
    if (!a && !b) return false;
    return !a || !b || *a != *b;
  };
  auto consider = [&](const std::string& key) {
    if (quietFields().count(key) || !differs(key)) return;
    // Keeps the first mention, as the same key can come from the operation and from either record.
    for (const auto& k : out)
      if (k == key) return;
    out.push_back(key);
  };
  const json& data = field(op, "data");
  if (data.is_object())
    for (auto it = data.begin(); it != data.end(); ++it) consider(it.key());
  // `after` goes first; `before` then adds only fields that were removed.
  for (const json* rec : {&after, &before})
    if (rec->is_object())
      for (auto it = rec->begin(); it != rec->end(); ++it) consider(it.key());
  return out;
}

// People read the feed: fields are named in words, never as the code names them.
std::string fieldWords(const std::string& field) {
  static const std::map<std::string, std::string> words = {
      {"ownerId", "owner"},
      {"activityId", "activity"},
      {"memberIds", "team"},
      {"approverId", "approver"},
      {"needsApproval", "approval"},
      {"deps", "dependencies"},
      {"due", "due date"},
      {"start", "start"},
      {"end", "end"},
      {"estMins", "estimated time"},
      {"recur", "repeat"},
      {"reminders", "reminders"},
      {"pinned", "pinned note"},
      {"critical", "critical flag"},
      {"proof", "proof"},
      {"proofIds", "proof files"},
      {"followers", "followers"},
      {"checklist", "checklist"},
      {"assignments", "responsibilities"},
      {"guestVisible", "guest visibility"},
      {"delayMins", "delay"},
      {"tz", "time zone"},
      {"policy", "notification policy"},
  };
  if (auto it = words.find(field); it != words.end()) return it->second;
  // Fields without an entry are split at their capitals, so guestCount reads as guest count.
  std::string out;
  for (char c : field) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      if (!out.empty()) out += ' ';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

std::string joinedWords(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? ", " : "") + fieldWords(fields[i]);
  return out;
}

// The plus sign is added by hand because to_string writes only a minus: 15 gives +15, 0 stays 0
// and -5 stays -5.
std::string signedMins(double mins) {
  auto n = roundHalfUp(mins);
  return (n > 0 ? "+" : "") + std::to_string(n);
}

// Every entry is made here, so all share one shape, with `seq` at 0.
json entry(const std::string& kind, const std::string& id, const std::string& summary, int64_t now) {
  return {{"seq", 0}, {"ts", now}, {"kind", kind}, {"id", id}, {"summary", summary}};
}

std::string recordLabel(const std::string& kind, const json& rec) {
  auto it = nouns().find(kind);
  return it == nouns().end() ? std::string{} : str(rec, it->second.labelField);
}

std::string described(const std::string& kind, const json& rec) {
  auto it = nouns().find(kind);
  return std::string(it == nouns().end() ? kind.c_str() : it->second.noun) + " " + quoted(recordLabel(kind, rec));
}

// Only the actions tested below produce an entry. Some need no target record: phase always points
// at the meta record, and handover takes the giver from the operation's id.
json actionEntry(const json& op, const json& before, const json& after, const json& state, const std::string& actor,
                 int64_t now) {
  const json& data = field(op, "data");
  const auto name = str(data, "name");
  if (name == "phase") {
    auto phase = str(data, "phase");
    return entry("meta", "main", actor + " set the event mode to " + (phase.empty() ? "automatic" : phaseLabel(phase)),
                 now);
  }
  if (name == "ripple") {
    const json& item = after.is_object() ? after : before;
    return entry(
        "schedule", str(item, "id"),
        actor + " moved " + quoted(str(item, "title")) + " by " + signedMins(num(data, "mins").value_or(0)) + " min",
        now);
  }
  if (name == "handover") {
    // personName also finds members marked as deleted, so a giver who has left is still named; the
    // receiver goes through memberName and must be a live member to be named.
    auto giver = str(op, "id");
    auto to = str(data, "to");
    return entry("member", giver,
                 actor + " handed " + personName(state, giver) + "'s open work to " + memberName(state, to), now);
  }
  if (name == "checkin") return entry("guest", str(after, "id"), str(after, "name") + " checked in", now);
  return nullptr;  // "ack", "remind" and unknown actions leave no trace
}

// Checks run in order: leaving, joining, a new role, then other fields. The first that fits gives
// the entry, so a role change hides the other fields changed with it.
json memberEntry(const json& op, const json& before, const json& after, const std::string& actorId,
                 const std::string& actor, int64_t now) {
  const auto verb = str(op, "op");
  const auto id = str(op, "id");
  if (verb == "del") {
    // The name is read from `before`, and a member who deletes their own record is said to have
    // left rather than been removed.
    auto name = str(before, "name");
    return entry("member", id, actorId == id ? name + " left the event" : actor + " removed " + name, now);
  }
  // A record marked as deleted counts as absent, so someone who comes back joins again.
  if (!before.is_object() || flag(before, "del"))
    return entry("member", id, str(after, "name") + " joined as " + roleLabel(str(after, "role")), now);
  auto fields = changedFields(op, before, after);
  if (std::find(fields.begin(), fields.end(), "role") != fields.end())
    return entry("member", id, actor + " made " + str(after, "name") + " " + roleLabel(str(after, "role")), now);
  // A change to only away or prefs gives no entry; next to other fields the two are just not
  // named.
  std::vector<std::string> shown;
  for (const auto& f : fields)
    if (f != "away" && f != "prefs") shown.push_back(f);
  if (shown.empty()) return nullptr;
  return entry("member", id, actor + " changed " + joinedWords(shown) + " of " + str(after, "name"), now);
}

}  // namespace

// The order of the tests matters. Actions go first, whatever their kind, and messages are dropped
// before the general create, update and delete branches could put them in the log.
json feedEntryFor(const json& op, const json& before, const json& after, const json& state, const std::string& actorId,
                  int64_t nowMs) {
  const auto verb = str(op, "op");
  const auto kind = str(op, "kind");
  const auto id = str(op, "id");
  const std::string actor = memberName(state, actorId);

  if (verb == "act") return actionEntry(op, before, after, state, actor, nowMs);
  if (kind == "message") return nullptr;  // chat texts stay out of the shared log
  if (verb == "late") return entry("schedule", id, quoted(str(after, "title")) + " is running late", nowMs);
  if (verb == "rsvp")
    return entry("guest", id, str(after, "name") + " replied: " + rsvpLabel(str(after, "rsvp")), nowMs);
  if (kind == "member") return memberEntry(op, before, after, actorId, actor, nowMs);

  // A put over a deleted record counts as creating it again.
  const bool created = verb == "put" && (!before.is_object() || flag(before, "del"));
  if (created) {
    if (kind == "comment") {
      // The comment is named by its task; if that is deleted or missing, the title is empty.
      const json* task = liveRecord(state, "task", str(after, "taskId"));
      return entry("comment", id, actor + " commented on " + quoted(task ? str(*task, "title") : ""), nowMs);
    }
    if (kind == "feedback") return entry("feedback", id, actor + " gave feedback", nowMs);
    if (kind == "file") return entry("file", id, actor + " uploaded " + quoted(str(after, "name")), nowMs);
    return entry(kind, id, actor + " added " + described(kind, after), nowMs);
  }
  if (verb == "del") return entry(kind, id, actor + " deleted " + described(kind, before), nowMs);

  auto fields = changedFields(op, before, after);
  if (fields.empty()) return nullptr;
  if (kind == "meta") return entry("meta", "main", actor + " changed " + joinedWords(fields) + " of the event", nowMs);
  // A new status takes the whole entry, and other fields changed by the same operation go unnamed.
  if (kind == "task" && status(before) != status(after)) {
    const auto title = quoted(str(after, "title"));
    // The operation asked for completed but the stored status is awaiting_approval, so the text
    // tells of a request for approval and not of a finished task.
    const bool sentForApproval =
        status(after) == "awaiting_approval" && str(field(op, "data"), "status") == "completed";
    if (sentForApproval) return entry("task", id, actor + " sent " + title + " for approval", nowMs);
    auto label = taskStatusLabels().find(status(after));
    return entry("task", id,
                 actor + " marked " + title + " " + (label == taskStatusLabels().end() ? status(after) : label->second),
                 nowMs);
  }
  if (kind == "feedback") return entry("feedback", id, actor + " changed their feedback", nowMs);
  return entry(kind, id, actor + " changed " + joinedWords(fields) + " of " + described(kind, after), nowMs);
}

}  // namespace qv::rules
