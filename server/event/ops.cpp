/*
 * Applies batches of member operations to an event document and gathers in an OpsOutcome what has
 * to be stored and announced. applyOps answers repeated operations from the remembered results and
 * gives the rest to OpRunner, which checks shape, membership, rights, conflicts and values before
 * it changes anything. Accepted changes of records end in writeRecord, which stamps the version,
 * replaces the record, marks the changed fields with a new sequence number and extends the commit.
 * Chat file placement and follow-up notices come after that write, because they read the stored
 * record.
 */
#include "event/ops.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <utility>

#include "core/input_json.hpp"
#include "core/numbers.hpp"
#include "core/secrets.hpp"
#include "event/actions.hpp"
#include "event/fields.hpp"
#include "event/notices.hpp"
#include "event/rights.hpp"
#include "rules.hpp"

namespace qv {

namespace {

const char* kMalformed = "Malformed operation.";
const char* kLeadOnly = "Only coordinators can do this.";
const char* kNotAllowed = "You are not allowed to do this.";
const char* kTaskRight = "You cannot change this task.";
const char* kApproval = "Only the approver or a coordinator can decide on this task.";
const char* kNoRoom = "You cannot post in this conversation.";
const char* kLastAdmin = "An event needs at least one administrator.";
const char* kAdminRole = "Only administrators can grant or change the administrator role.";

// Carries either an error text or a list of conflicts. The default conflicts value is null, so run
// tells the two apart by asking whether it is an array.
struct Refused {
  Refused(std::string error, json conflicts = json()) : error(std::move(error)), conflicts(std::move(conflicts)) {}
  std::string error;
  json conflicts;  // set instead of error for a conflict
};

// The cid is the key under which a result is remembered, so an operation without a usable one
// cannot be answered and applyOps passes over it.
bool validCid(const json& op) {
  auto it = op.find("cid");
  return it != op.end() && it->is_string() && isSafeId(it->get_ref<const std::string&>());
}

bool onlyKeys(const json& data, std::initializer_list<const char*> allowed) {
  for (auto& [k, v] : data.items())
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; })) return false;
  return true;
}

// Two lists of records that differ at most in the given fields.
bool differOnlyIn(const json& stored, const json& next, std::initializer_list<const char*> fields) {
  json a = stored.is_array() ? stored : json::array();
  // Adding or removing an entry counts as a difference outside the given fields, and a missing
  // stored list is treated as empty.
  if (!next.is_array() || a.size() != next.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].is_object() || !next[i].is_object()) return a[i] == next[i];
    json x = a[i], y = next[i];
    // The permitted fields are removed from both copies before comparing: {id: a, done: false} and
    // {id: a, done: true} are equal once done is erased.
    for (const char* f : fields) {
      x.erase(f);
      y.erase(f);
    }
    if (x != y) return false;
  }
  return true;
}

int liveAdmins(const EventDoc& doc) {
  int n = 0;
  for (auto& [id, m] : doc.state.at("member").items())
    if (!m.value("del", false) && textField(m, "role") == "admin") ++n;
  return n;
}

// Runs the operations of one batch for one actor. It keeps references to the document, the actor
// id and the outcome, so all three must outlive it. Each operation passes from run to check, then
// to put, patch, del or runAction.
class OpRunner {
 public:
  OpRunner(EventDoc& doc, const std::string& actor, int64_t now, OpsOutcome& out)
      : doc_(doc), actor_(actor), now_(now), out_(out) {}

  // Expects an object with a string cid, which applyOps has checked. The result starts as a
  // success, and check adds to it as it goes, for instance the id or a task's final status.
  json run(const json& op) {
    const std::string cid = op["cid"];
    json result = {{"cid", cid}, {"ok", true}};
    auto refused = check(op, result);
    if (refused) {
      result["ok"] = false;
      if (refused->conflicts.is_array())
        result["conflicts"] = refused->conflicts;
      else
        result["error"] = refused->error;
    }
    // A refusal is not remembered: resent, it is judged again, and a flood of
    // refused operations leaves nothing behind.
    if (result["ok"] == true) {
      // Remembered in the document for the next resend and queued in the commit for storage; the
      // two must stay in step.
      doc_.results.remember(actor_, cid, result, now_, out_.commit.resultsDropped);
      out_.commit.results.push_back({actor_, cid, now_, result});
    }
    return result;
  }

 private:
  // Looked up anew on each call, because an earlier operation of the same batch may have changed
  // the actor's own record or role.
  const json* me() const { return doc_.member(actor_); }

  // The checks run from cheap to specific: shape first, then membership, then the rules of the
  // operation. Nothing is written until the chosen branch has passed its own checks.
  std::optional<Refused> check(const json& op, json& result) {
    auto opName = op.find("op");
    auto kindIt = op.find("kind");
    auto idIt = op.find("id");
    if (opName == op.end() || !opName->is_string() || kindIt == op.end() || !kindIt->is_string() || idIt == op.end() ||
        !idIt->is_string())
      return Refused{kMalformed};
    const std::string name = *opName, kind = *kindIt, id = *idIt;
    if (name != "put" && name != "patch" && name != "del" && name != "act") return Refused{kMalformed};
    if (kind != "meta" && !isCollection(kind)) return Refused{"Unknown collection."};
    // For meta and for actions the id need only have 1 to 64 characters; ids of ordinary records
    // must also pass isSafeRecordId, since they become keys in the document.
    const bool metaLike = kind == "meta" || name == "act";
    if (metaLike ? (id.empty() || id.size() > 64) : !isSafeRecordId(id)) return Refused{kMalformed};
    const json* data = op.contains("data") ? &op["data"] : nullptr;
    if ((name == "put" || name == "patch" || name == "act") && (!data || !data->is_object()))
      return Refused{kMalformed};
    if (!me()) return Refused{kNotAllowed};
    result["id"] = id;
    if (name == "act") {
      auto refused = runAction(doc_, out_, op, actor_, now_, result);
      return refused ? std::optional<Refused>(Refused{*refused}) : std::nullopt;
    }
    if (name == "del") return del(op, kind, id);
    // A copy, because op is const and is still needed unchanged for the feed and the notices.
    json clean = *data;
    dropServiceFields(kind, clean);
    if (name == "put") return put(op, kind, id, std::move(clean), result);
    if (kind == "meta" && id != "main") return Refused{kMalformed};
    if (kind != "meta" && !doc_.live(kind, id)) return Refused{"This item no longer exists."};
    // Stays empty when the client sends no integer since; patch then skips the conflict check and
    // the last writer wins.
    std::optional<int64_t> since;
    if (op.contains("since") && op["since"].is_number_integer()) since = op["since"].get<int64_t>();
    return patch(op, kind, id, std::move(clean), since, result);
  }

  // --- put -----------------------------------------------------------------

  std::optional<Refused> put(const json& op, const std::string& kind, const std::string& id, json data, json& result) {
    if (kind == "member") return Refused{"People join through invitations."};
    if (kind == "file") return Refused{"Files are added by uploading them."};
    if (kind == "meta") return Refused{kMalformed};
    // find also returns deleted records, so a deleted id cannot be used again through put. A put
    // onto a live record becomes a patch without since, so it replaces field values but raises no
    // conflict.
    if (const json* existing = doc_.find(kind, id)) {
      if (existing->value("del", false)) return Refused{"This item was deleted."};
      return patch(op, kind, id, std::move(data), std::nullopt, result);
    }
    if (auto r = mayCreate(kind, data)) return r;
    if (auto bad = validateFields(kind, data)) return Refused{*bad};

    json rec = json::object();
    rec["id"] = id;
    // Null means "no value" here as in a patch, so such keys are left out of the new record.
    for (auto& [k, v] : data.items())
      if (!v.is_null()) rec[k] = v;
    rec["by"] = actor_;
    // A ts sent with the data is kept if it is a number in range; otherwise the current time takes
    // its place.
    if (!numberIn(rec.value("ts", json()), kMinInstant, kMaxInstant)) rec["ts"] = now_;
    if (kind == "task") {
      rec["created"] = now_;
      rec["createdBy"] = actor_;
      rec["history"] = json::array();
      // Removed so that keepTaskBooks finds no list in rec and builds it from data with its own
      // doneAt and doneBy. The empty object passed as stored is what marks the task as new.
      rec.erase("checklist");
      keepTaskBooks(rec, json::object(), data, result);
    }
    if (kind == "guest") rec["token"] = newSecret();
    if (kind == "decision") rec["approvedBy"] = actor_;
    if (rec.dump().size() > kMaxRecordBytes) return Refused{"This item is too large."};
    // No field names are needed: writeRecord marks all keys of a record that was not live before.
    write(op, kind, std::move(rec), {});
    return std::nullopt;
  }

  std::optional<Refused> mayCreate(const std::string& kind, const json& data) {
    const json* m = me();
    if (kind == "task") {
      // A parentId that is absent or names no live task gives a null parent, and canManageTask
      // decides on that basis.
      const json* parent = doc_.live("task", textField(data, "parentId"));
      return canManageTask(doc_, m, parent) ? std::nullopt : std::optional<Refused>(Refused{kTaskRight});
    }
    if (kind == "decision") {
      const json* task = doc_.live("task", textField(data, "taskId"));
      // Leads may record a decision without a live task; others need one that they can update.
      if (isLead(m) || (task && canUpdateTask(doc_, m, *task))) return std::nullopt;
      return Refused{kNotAllowed};
    }
    if (kind == "comment") {
      const json* task = doc_.live("task", textField(data, "taskId"));
      return task && canUpdateTask(doc_, m, *task) ? std::nullopt : std::optional<Refused>(Refused{kTaskRight});
    }
    if (kind == "message") {
      if (!data.contains("room") || !data["room"].is_string()) return Refused{"Invalid value for room."};
      return rules::canAccessRoom(doc_.state, m, data["room"]) ? std::nullopt
                                                               : std::optional<Refused>(Refused{kNoRoom});
    }
    if (kind == "feedback") {
      const std::string role = textField(*m, "role");
      if (role == "guest" || role == "viewer" || memberLevel(m) == 0) return Refused{kNotAllowed};
      // One live feedback record per person. Deleted ones do not count.
      for (auto& [fid, f] : doc_.state.at("feedback").items())
        if (!f.value("del", false) && textField(f, "by") == actor_) return Refused{"You have already given feedback."};
      return std::nullopt;
    }
    return isLead(m) ? std::nullopt : std::optional<Refused>(Refused{kLeadOnly});
  }

  // --- patch (and a put onto a live record) -------------------------------

  std::optional<Refused> patch(const json& op, const std::string& kind, const std::string& id, json data,
                               std::optional<int64_t> since, json& result) {
    const RecordKey key{kind, id};
    // A reference into the document, so it shows the old values until write replaces the record.
    // All changes are made on the copy in next.
    const json& stored = doc_.record(key);
    dropFieldsSetAtCreation(kind, data);
    // Rights come before conflicts, so someone who may not change the record is not told who else
    // did.
    if (auto r = mayPatch(kind, stored, data)) return r;
    if (since) {
      // One conflicting field refuses the whole patch; the fields without conflict are not applied
      // either.
      json conflicts = conflictsWith(key, stored, data, *since);
      if (!conflicts.empty()) return Refused{"", conflicts};
    }
    if (auto bad = validateFields(kind, data)) return Refused{*bad};
    if (kind == "meta" && data.contains("currency") && data["currency"].is_string()) {
      std::string c = data["currency"];
      // Turns "eur" into "EUR". The cast matters because toupper is undefined for negative char
      // values.
      for (char& ch : c) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      data["currency"] = c;
    }

    json next = stored;
    std::vector<std::string> fields;
    // Collects only the fields whose value really changes. An unchanged field gets no new mark and
    // so cannot cause a conflict for someone else later.
    for (auto& [k, v] : data.items()) {
      if (kind == "task" && ((k == "status" && v.is_string()) || (k == "checklist" && v.is_array())))
        continue;  // kept by keepTaskBooks
      if (v.is_null()) {
        // Null removes the field; erase returns 0 when it was not there, and then nothing counts
        // as changed.
        if (next.erase(k)) fields.push_back(k);
      } else if (!next.contains(k) || next[k] != v) {
        next[k] = v;
        fields.push_back(k);
      }
    }
    if (kind == "task") {
      for (const auto& f : keepTaskBooks(next, stored, data, result)) fields.push_back(f);
    }
    if (kind == "message" && std::find(fields.begin(), fields.end(), "text") != fields.end()) next["edited"] = true;
    // A patch that changes nothing still succeeds, but makes no new version, feed entry or notice.
    if (fields.empty()) return std::nullopt;
    if (next.dump().size() > kMaxRecordBytes) return Refused{"This item is too large."};
    // Compared before the write, while stored still holds the old role.
    if (kind == "member" && data.contains("role") && stored.value("role", json()) != data["role"])
      out_.roleChanged.push_back(id);
    write(op, kind, std::move(next), fields);
    return std::nullopt;
  }

  // Decides by kind, then by the fields being sent. An empty answer means the patch is allowed;
  // the lead check comes after the kinds where being a lead is not enough or works differently.
  std::optional<Refused> mayPatch(const std::string& kind, const json& stored, const json& data) {
    const json* m = me();
    const bool lead = isLead(m);
    if (kind == "task") return mayPatchTask(stored, data);
    if (kind == "member") return mayPatchMember(stored, data);
    if (kind == "message") {
      const std::string room = textField(stored, "room");
      const bool author = textField(stored, "by") == actor_;
      for (auto& [k, v] : data.items()) {
        if (k == "room") {
          // Moving it would put its text into a room its author may not read.
          if (v != stored.value("room", json())) return Refused{"Invalid value for room."};
        } else if (k == "pinned") {
          // Pinning is open to people other than the author: leads in the rooms they can access,
          // others only where the room name begins with "task:". rfind with position 0 is a prefix
          // test, so "task:7" passes and "my-task:7" does not.
          if (!rules::canAccessRoom(doc_.state, m, room) || !(lead || room.rfind("task:", 0) == 0))
            return Refused{kNoRoom};
        } else if (!author) {
          return Refused{kNotAllowed};
        }
      }
      return std::nullopt;
    }
    if (kind == "feedback")
      return textField(stored, "by") == actor_ ? std::nullopt : std::optional<Refused>(Refused{kNotAllowed});
    // Refused for leads as well, because this line stands before the general lead permission.
    if (kind == "contact" || kind == "decision" || kind == "comment" || kind == "file") return Refused{kNotAllowed};
    if (lead) return std::nullopt;
    // Owners who are not leads may change these four fields; one further key in the same patch
    // refuses all of it.
    if (kind == "activity" && textField(stored, "ownerId") == actor_ &&
        onlyKeys(data, {"title", "icon", "description", "memberIds"}))
      return std::nullopt;
    if (kind == "schedule" && onlyKeys(data, {"status"}) && (isTeam(m) || textField(stored, "ownerId") == actor_))
      return std::nullopt;
    if (kind == "vendor" && onlyKeys(data, {"status"}) && isTeam(m)) return std::nullopt;
    return Refused{kLeadOnly};
  }

  // Sorts the sent fields into those that need the right to manage the task and those that need
  // only the right to update it, then checks each right that came up. Approval decisions have a
  // rule of their own.
  std::optional<Refused> mayPatchTask(const json& stored, const json& data) {
    const json* m = me();
    const std::string from = textField(stored, "status");
    const std::string to =
        data.contains("status") && data["status"].is_string() ? data["status"].get<std::string>() : "";
    // Leaving awaiting_approval for completed or in_progress is approving or sending back. Other
    // targets, such as blocked, go through the ordinary update right.
    const bool deciding = from == "awaiting_approval" && to != from && (to == "completed" || to == "in_progress");
    if (deciding && !canApprove(doc_, m, stored)) return Refused{kApproval};
    bool needManage = false, needUpdate = false;
    for (auto& [k, v] : data.items()) {
      // An approver may lack the update right, so the decision and its note do not ask for it. A
      // title sent along would still need the right to manage.
      if (deciding && (k == "status" || k == "statusNote")) continue;
      if (k == "status" || k == "statusNote" || k == "proofNote" || k == "blockedReason" || k == "followers" ||
          k == "proofIds")
        needUpdate = true;
      else if (k == "checklist" && differOnlyIn(stored.value("checklist", json()), v, {"done", "doneAt", "doneBy"}))
        needUpdate = true;
      else if (k == "assignments" && differOnlyIn(stored.value("assignments", json()), v, {"status"}))
        needUpdate = true;
      else
        needManage = true;
    }
    if (needManage && !canManageTask(doc_, m, &stored)) return Refused{kTaskRight};
    if (needUpdate && !canUpdateTask(doc_, m, stored)) return Refused{kTaskRight};
    return std::nullopt;
  }

  std::optional<Refused> mayPatchMember(const json& stored, const json& data) {
    const json* m = me();
    const bool own = textField(stored, "userId") == actor_;
    for (auto& [k, v] : data.items()) {
      // Personal settings: not even a lead can change them for someone else.
      if (k == "away" || k == "prefs") {
        if (!own) return Refused{"You can only change your own settings."};
      } else if (k == "role") {
        if (!isLead(m)) return Refused{kLeadOnly};
        // A role sent back unchanged is no role change, so a lead can send a whole member record,
        // even their own, without being refused here.
        if (v == stored.value("role", json())) continue;
        if (own) return Refused{"You cannot change your own role."};
        if (!v.is_string() || !isRoleId(v.get<std::string>())) return Refused{"Invalid value for role."};
        // Both granting and taking away the administrator role need an administrator; a
        // coordinator can only move people among the other roles.
        const bool adminInvolved = v == "admin" || textField(stored, "role") == "admin";
        if (adminInvolved && textField(*m, "role") != "admin") return Refused{kAdminRole};
        if (textField(stored, "role") == "admin" && liveAdmins(doc_) <= 1) return Refused{kLastAdmin};
      } else if (!isLead(m)) {
        return Refused{kLeadOnly};
      }
    }
    return std::nullopt;
  }

  // Lists the fields that someone else changed after the client's since and that would now get a
  // different value. With since 40, a mark at 42 by another person conflicts, while one at 40 does
  // not.
  json conflictsWith(const RecordKey& key, const json& stored, const json& data, int64_t since) {
    json conflicts = json::array();
    auto& marks = doc_.marksOf(key);
    for (auto& [field, value] : data.items()) {
      auto has = stored.find(field);
      // Sending the value already stored is no conflict, whoever set it; for null that means the
      // field is already absent.
      const bool same = value.is_null() ? has == stored.end() : (has != stored.end() && *has == value);
      if (same) continue;
      auto mark = marks.find(field);
      if (mark == marks.end() || mark->second.seq <= since) continue;
      // Marks without an author and the actor's own marks are passed over, so nobody conflicts
      // with their own earlier change.
      if (mark->second.by.empty() || mark->second.by == actor_) continue;
      conflicts.push_back({{"by", authorName(mark->second.by)}, {"field", field}});
    }
    return conflicts;
  }

  std::string authorName(const std::string& userId) const {
    for (const char* kind : {"member", "guest"}) {
      // find includes deleted records, so a person who has left can still be named.
      const json* rec = doc_.find(kind, userId);
      if (rec && rec->is_object()) {
        std::string name = textField(*rec, "name");
        if (!name.empty()) return name;
      }
    }
    return "Someone";
  }

  // Status, approval, history and checklist bookkeeping of a task; returns the
  // service fields it changed.
  std::vector<std::string> keepTaskBooks(json& rec, const json& stored, const json& data, json& result) {
    std::vector<std::string> changed;
    if (data.contains("checklist") && data["checklist"].is_array()) {
      json storedList = stored.value("checklist", json::array());
      json list = data["checklist"];
      for (auto& item : list) {
        // Times and names sent by the client are dropped; they are set again below from the stored
        // list or from this operation.
        item.erase("doneAt");
        item.erase("doneBy");
        if (!isTrue(item, "done")) continue;
        auto before = std::find_if(storedList.begin(), storedList.end(),
                                   [&](const json& s) { return s.is_object() && s.value("id", json()) == item["id"]; });
        // An item that was already ticked keeps its first time and person. One that was unticked
        // or not in the stored list gets the current time and the actor.
        if (before != storedList.end() && isTrue(*before, "done") && before->contains("doneAt")) {
          item["doneAt"] = (*before)["doneAt"];
          if (before->contains("doneBy")) item["doneBy"] = (*before)["doneBy"];
        } else {
          item["doneAt"] = now_;
          item["doneBy"] = actor_;
        }
      }
      // Compared after the rebuild, so a list that differs only in the client's own doneAt or
      // doneBy values is no change.
      if (!rec.contains("checklist") || rec["checklist"] != list) {
        rec["checklist"] = list;
        changed.push_back("checklist");
      }
    }
    if (!data.contains("status") || !data["status"].is_string()) return changed;
    const bool isNew = stored.empty();
    const std::string from = textField(stored, "status");
    std::string to = data["status"];
    // Completing a task that needs approval parks it: in_progress to completed is stored as
    // awaiting_approval. From awaiting_approval the step goes through, since mayPatchTask has
    // already asked for the approver. needsApproval is read from rec, so a value set in the same
    // patch counts.
    if (to == "completed" && rec.value("needsApproval", false) && from != "completed" && from != "awaiting_approval")
      to = "awaiting_approval";
    if (isNew || to != from) {
      rec["status"] = to;
      changed.push_back("status");
      // A new task starts with an empty history; only later status changes are entered.
      if (!isNew) {
        json entry = {{"s", to}, {"ts", now_}, {"by", actor_}};
        std::string note = textField(data, "statusNote");
        if (note.empty() && to == "blocked") note = textField(data, "blockedReason");
        if (!note.empty()) entry["note"] = note;
        if (!rec.contains("history") || !rec["history"].is_array()) rec["history"] = json::array();
        rec["history"].push_back(entry);
        changed.push_back("history");
      }
      if (to == "completed") {
        rec["doneAt"] = now_;
        changed.push_back("doneAt");
      } else if (from == "completed" && rec.erase("doneAt")) {
        changed.push_back("doneAt");
      }
      // Set once: a task that returns to in_progress keeps the time of its first start.
      if (to == "in_progress" && !rec.contains("actualStart")) {
        rec["actualStart"] = now_;
        changed.push_back("actualStart");
      }
    }
    // Tells the client the status really stored, which may be awaiting_approval where it asked for
    // completed.
    result["status"] = rec["status"];
    return changed;
  }

  // --- del -----------------------------------------------------------------

  std::optional<Refused> del(const json& op, const std::string& kind, const std::string& id) {
    if (kind == "meta") return Refused{"Use Delete Event."};
    if (kind == "file") return Refused{"Files are added by uploading them."};
    const json* stored = doc_.live(kind, id);
    // Deleting something already gone succeeds without a write, so two people deleting the same
    // item both get a good answer.
    if (!stored) return std::nullopt;
    if (auto r = mayDelete(kind, *stored)) return r;
    // The record stays in place with all its fields and a del flag, which lets put recognize the
    // id later. changeFor strips the contents when the change is described.
    json tombstone = *stored;
    tombstone["del"] = true;
    if (kind == "member") out_.removedUsers.push_back(id);
    write(op, kind, std::move(tombstone), {"del"});
    return std::nullopt;
  }

  std::optional<Refused> mayDelete(const std::string& kind, const json& stored) {
    const json* m = me();
    if (kind == "task")
      return canManageTask(doc_, m, &stored) ? std::nullopt : std::optional<Refused>(Refused{kTaskRight});
    if (kind == "message")
      return textField(stored, "by") == actor_ ? std::nullopt : std::optional<Refused>(Refused{kNotAllowed});
    // People may remove themselves, and leads may remove others, but removing an administrator
    // takes another administrator. The last one cannot go this way, not even by their own choice.
    if (kind == "member") {
      const bool own = textField(stored, "userId") == actor_;
      if (!own && !isLead(m)) return Refused{kLeadOnly};
      if (!own && textField(stored, "role") == "admin" && textField(*m, "role") != "admin") return Refused{kAdminRole};
      if (textField(stored, "role") == "admin" && liveAdmins(doc_) <= 1) return Refused{kLastAdmin};
      return std::nullopt;
    }
    if (kind == "contact" || kind == "decision" || kind == "comment" || kind == "feedback") return Refused{kNotAllowed};
    return isLead(m) ? std::nullopt : std::optional<Refused>(Refused{kLeadOnly});
  }

  // --- bookkeeping ---------------------------------------------------------

  void write(const json& op, const std::string& kind, json next, const std::vector<std::string>& fields) {
    const std::string id = op["id"];
    const json before = writeRecord(doc_, out_, kind, std::move(next), fields, op, actor_, now_);
    if (kind == "message" && !doc_.record({kind, id}).value("del", false)) placeChatFiles(doc_, out_, id, now_);
    followUpChange(doc_, out_, op, {kind, id}, before, actor_, now_);
  }

  EventDoc& doc_;
  const std::string& actor_;
  int64_t now_;
  OpsOutcome& out_;
};

// Versions start at 1 and go on from the stored record, deleted or not: a tombstone at version 7
// is followed by version 8.
void stamp(json& rec, const json* stored, int64_t now) {
  rec["ver"] = stored ? stored->value("ver", int64_t(0)) + 1 : 1;
  rec["upd"] = now;
}

// Must run after the record is stored, because it reads the new state from the document for the
// feed.
void noteChange(EventDoc& doc, OpsOutcome& out, const json& op, const RecordKey& key, const json& before,
                const std::vector<std::string>& fields, const std::string& actor, int64_t now, bool logIt) {
  // Each write takes one sequence number. The field marks carry it, and conflictsWith compares it
  // with the client's since.
  doc.seq += 1;
  auto& marks = doc.marksOf(key);
  for (const auto& f : fields) marks[f] = FieldMark{doc.seq, actor};
  auto& changed = out.changed;
  // Keeps each record once, ordered by its latest change: A, B and then A again gives B, A.
  changed.erase(std::remove(changed.begin(), changed.end(), key), changed.end());
  changed.push_back(key);
  out.commit.records = changed;
  if (!logIt) return;
  const json& current = doc.record(key);
  json after = current.value("del", false) ? json() : current;
  appendFeed(doc, out, rules::feedEntryFor(op, before, after, doc.state, actor, now), now);
}

// A member who may invite fewer roles than before (demoted, removed or gone)
// loses the open invitations they made for the roles now beyond them.
void closeInvitationsBeyondRights(OpsOutcome& out, const std::string& userId, const json& before, const json& after) {
  const std::string was = textField(before, "role");
  // A deleted member counts as having no role, so leaving is treated like losing the rights of the
  // former role.
  const std::string is = after.value("del", false) ? "" : textField(after, "role");
  std::vector<std::string> lost;
  for (const char* role : kRoleIds)
    if (mayInvite(was, role) && !mayInvite(is, role)) lost.push_back(role);
  if (!lost.empty()) out.commit.invitesClosed.emplace_back(userId, std::move(lost));
}

}  // namespace

// Replaces a whole record, so next must hold the fields to keep, not just the changed ones, and
// outside meta it needs an id. A null logOp keeps the change out of the feed. Returns the earlier
// live state, or null when there was none.
json writeRecord(EventDoc& doc, OpsOutcome& out, const std::string& kind, json next,
                 const std::vector<std::string>& fields, const json& logOp, const std::string& actor, int64_t now) {
  const bool isMeta = kind == "meta";
  const RecordKey key{kind, isMeta ? std::string("main") : next.value("id", std::string())};
  json* stored = isMeta ? &doc.meta() : doc.find(kind, key.id);
  const bool wasLive = stored && stored->is_object() && !stored->value("del", false);
  // Copied, because the assignment further down overwrites the object that stored points to.
  json before = wasLive ? *stored : json();
  stamp(next, stored && stored->is_object() ? stored : nullptr, now);
  std::vector<std::string> marked = fields;
  // A new or revived record has all its keys marked, whatever the caller passed, since each of
  // them is new to the clients.
  if (!wasLive) {
    marked.clear();
    for (auto& [k, v] : next.items()) marked.push_back(k);
  }
  if (isMeta)
    doc.meta() = std::move(next);
  else
    doc.state[kind][key.id] = std::move(next);
  // Needs the new record in place, as it compares the role before with the one now stored.
  if (kind == "member") closeInvitationsBeyondRights(out, key.id, before, doc.record(key));
  noteChange(doc, out, logOp, key, before, marked, actor, now, !logOp.is_null());
  return before;
}

// A chat file is uploaded before its message exists; the author's message
// that first names it gives it its room (the file's attach id becomes the
// message id), and from then on the room decides who sees it.
void placeChatFiles(EventDoc& doc, OpsOutcome& out, const std::string& messageId, int64_t now) {
  const json& message = doc.record({"message", messageId});
  const std::string author = textField(message, "by");
  const json files = message.value("files", json());
  if (!files.is_array()) return;
  for (const auto& fileId : files) {
    const json* file = fileId.is_string() ? doc.live("file", fileId.get<std::string>()) : nullptr;
    if (!file || textField(*file, "by") != author) continue;
    const json attach = file->value("attach", json());
    // A file that already has a message id is left alone, so a second message naming it cannot
    // move it to another room.
    if (!attach.is_object() || textField(attach, "kind") != "message" || !textField(attach, "id").empty()) continue;
    json placed = *file;
    placed["attach"]["id"] = messageId;
    writeRecord(doc, out, "file", std::move(placed), {"attach"}, json(), author, now);
  }
}

// Can be run again without effect on files already placed. The writes go to the file collection,
// so the loop over messages is not disturbed.
void placeEarlierChatFiles(EventDoc& doc, OpsOutcome& out, int64_t now) {
  for (auto& [id, message] : doc.state.at("message").items())
    if (!message.value("del", false)) placeChatFiles(doc, out, id, now);
}

// Stores a record at version 1 without a sequence number, field marks, feed entry or commit.
void seedRecord(EventDoc& doc, const RecordKey& key, json rec, int64_t now) {
  stamp(rec, nullptr, now);
  if (key.kind == "meta")
    doc.meta() = std::move(rec);
  else
    doc.state[key.kind][key.id] = std::move(rec);
}

void appendFeed(EventDoc& doc, OpsOutcome& out, json entry, int64_t now) {
  // The rules may give no entry for a change; then nothing is added.
  if (!entry.is_object()) return;
  // Uses the current sequence number, so a caller that wants a new one must raise doc.seq first,
  // as noteChange does.
  entry["seq"] = doc.seq;
  entry["ts"] = now;
  doc.pushFeed(entry);
  out.commit.feed.push_back(entry);
  // Once the feed is full, the commit names the oldest entry still held as the limit below which
  // stored ones can go.
  if (doc.feed.size() >= kFeedKeep) out.commit.feedDropBelow = doc.feed.front().value("seq", int64_t(0));
}

OpsOutcome applyOps(EventDoc& doc, const json& ops, const std::string& actor, int64_t now) {
  OpsOutcome out;
  applyOps(doc, ops, actor, now, out);
  return out;
}

// Adds to an outcome the caller may already have filled. Operations run in order, and each sees
// the effects of those before it.
void applyOps(EventDoc& doc, const json& ops, const std::string& actor, int64_t now, OpsOutcome& out) {
  if (!ops.is_array()) return;
  OpRunner runner(doc, actor, now, out);
  // Operations beyond the limit are not run and get no result.
  const size_t count = std::min(ops.size(), kMaxOpsPerMessage);
  for (size_t i = 0; i < count; ++i) {
    const json& op = ops[i];
    if (!op.is_object() || !validCid(op)) continue;
    // A resent operation gets its first answer again and is not applied twice.
    if (const json* remembered = doc.results.find(actor, op["cid"].get<std::string>())) {
      out.results.push_back(*remembered);
      continue;
    }
    out.results.push_back(runner.run(op));
  }
  // Expiry comes after the batch, so a resend is compared with all results still held when it
  // arrived. The max keeps the limit from moving back when one outcome serves several calls.
  const int64_t cutoff = now - OpResults::kKeepMs;
  doc.results.expire(cutoff);
  out.commit.resultsExpireBefore = std::max(out.commit.resultsExpireBefore, cutoff);
}

// Describes a record's current state as a change. For a deleted record only id, del, ver and upd
// go out, so its former contents stay behind.
json changeFor(const EventDoc& doc, const RecordKey& key) {
  const json& rec = doc.record(key);
  json data = rec;
  if (rec.value("del", false))
    data = {
        {"id", key.id}, {"del", true}, {"ver", rec.value("ver", int64_t(0))}, {"upd", rec.value("upd", int64_t(0))}};
  return {{"kind", key.kind}, {"id", key.kind == "meta" ? std::string("main") : key.id}, {"data", data}};
}

}  // namespace qv
