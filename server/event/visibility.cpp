/*
 * Works out what one viewer receives of an event. viewOf is the common gate: it hides a record,
 * passes it whole, or returns a copy with fields erased. Snapshots, deltas and the feed all ask
 * it, so a rule changed there changes all three together. Notifications bypass it, being kept by
 * user id already.
 */
#include "event/visibility.hpp"

#include <algorithm>

#include "event/rights.hpp"
#include "rules.hpp"

namespace qv {

namespace {

bool reduced(const json* viewer) {
  return memberLevel(viewer) <= 10;
}

bool isChatFile(const json& file) {
  const json attach = file.value("attach", json());
  return attach.is_object() && textField(attach, "kind") == "message";
}

// Asked only for reduced viewers, which is why "guests" passes just like "all". Any other type
// needs the user's id in `ids`, so a missing list hides the announcement.
bool announcementFor(const json& rec, const std::string& userId) {
  const json audience = rec.value("audience", json::object());
  const std::string type = audience.is_object() ? textField(audience, "type") : "";
  if (type.empty() || type == "all" || type == "guests") return true;
  const json ids = audience.value("ids", json::array());
  return ids.is_array() && std::find(ids.begin(), ids.end(), json(userId)) != ids.end();
}

// The reduced copy's rule for records other than members and messages.
bool inReducedCopy(const EventDoc& doc, const std::string& kind, const json& rec, const std::string& me) {
  if (kind == "schedule") return rec.value("guestVisible", false) == true;
  if (kind == "announcement") return announcementFor(rec, me);
  if (kind == "task") return rules::isInvolved(rec, me);
  if (kind == "comment") {
    const json* task = doc.live("task", textField(rec, "taskId"));
    return task && rules::isInvolved(*task, me);
  }
  if (kind == "file") return isChatFile(rec);  // its room was checked already
  if (kind == "contact") return true;
  if (kind == "feedback") return textField(rec, "by") == me;
  return false;  // activity, budget, vendor, risk, decision, guest
}

// A chat attachment follows the room of the message that carries it; before
// a message carries it, only its uploader sees it.
bool chatFileVisible(const EventDoc& doc, const json& file, const json& viewer) {
  // Indexing a const json needs the key to be there; viewOf calls this only after isChatFile has
  // found `attach`.
  const std::string messageId = textField(file["attach"], "id");
  if (messageId.empty()) return textField(file, "by") == textField(viewer, "userId");
  const json* message = doc.find("message", messageId);
  return message && message->is_object() && rules::canAccessRoom(doc.state, &viewer, textField(*message, "room"));
}

}  // namespace

std::optional<json> viewOf(const EventDoc& doc, const std::string& kind, const json& rec, const json* viewer) {
  if (!viewer || !rec.is_object()) return std::nullopt;
  const std::string me = textField(*viewer, "userId");
  if (kind == "meta") {
    if (!reduced(viewer)) return rec;
    json copy = rec;
    copy.erase("budgetTotal");
    return copy;
  }
  if (kind == "message")
    return rules::canAccessRoom(doc.state, viewer, textField(rec, "room")) ? std::optional<json>(rec) : std::nullopt;
  if (kind == "member") {
    // Tested before the viewer's own record, so reduced viewers get even themselves in the short
    // form. The list names what is kept: a member field added later stays hidden from them until
    // it is named here.
    if (reduced(viewer)) {
      json copy = json::object();
      for (const char* f : {"id", "userId", "name", "role", "title", "del", "ver", "upd"})
        if (rec.contains(f)) copy[f] = rec[f];
      return copy;
    }
    if (textField(rec, "userId") == me) return rec;
    json copy = rec;
    copy.erase("icsKey");
    return copy;
  }
  // Applies to full members too, and must come before the reduced copy's rule, which lets chat
  // files through on the strength of this check.
  if (kind == "file" && isChatFile(rec) && !chatFileVisible(doc, rec, *viewer)) return std::nullopt;
  if (reduced(viewer)) {
    if (!inReducedCopy(doc, kind, rec, me)) return std::nullopt;
  }
  // Reduced viewers were already refused guests above, so this concerns fuller members outside the
  // team.
  if (kind == "guest" && !isTeam(viewer)) {
    json copy = rec;
    copy.erase("token");
    return copy;
  }
  return rec;
}

// Without a viewer the shape stays the same: an empty `meta` and every collection present but
// empty.
json stateFor(const EventDoc& doc, const json* viewer) {
  json out = json::object();
  out["meta"] = viewOf(doc, "meta", doc.meta(), viewer).value_or(json::object());
  for (const char* kind : kCollections) {
    json coll = json::object();
    for (auto& [id, rec] : doc.state.at(kind).items()) {
      if (rec.value("del", false)) continue;
      if (auto seen = viewOf(doc, kind, rec, viewer)) coll[id] = std::move(*seen);
    }
    out[kind] = std::move(coll);
  }
  return out;
}

// Judges the record as it stands in the document and puts the viewer's copy over `data`, so fields
// erased by viewOf do not travel in a delta. Visibility is settled before the tombstone test, so
// the deletion of a hidden record is not announced either.
std::optional<json> changeForViewer(const EventDoc& doc, const json& change, const json* viewer) {
  const std::string kind = change["kind"];
  const json& full = doc.record({kind, change["id"].get<std::string>()});
  auto seen = viewOf(doc, kind, full, viewer);
  if (!seen) return std::nullopt;
  if (full.value("del", false)) return change;  // a tombstone carries nothing more
  json out = change;
  out["data"] = std::move(*seen);
  return out;
}

bool feedVisible(const EventDoc& doc, const json& entry, const json* viewer) {
  const std::string kind = textField(entry, "kind"), id = textField(entry, "id");
  if (kind == "meta") return viewer != nullptr;
  const json* rec = doc.find(kind, id);
  // No record is left to judge by, so fuller members see the entry and reduced viewers do not.
  if (!rec) return !reduced(viewer) && viewer != nullptr;
  return viewOf(doc, kind, *rec, viewer).has_value();
}

json feedFor(const EventDoc& doc, const json* viewer) {
  json out = json::array();
  for (auto it = doc.feed.rbegin(); it != doc.feed.rend(); ++it)
    if (feedVisible(doc, *it, viewer)) out.push_back(*it);
  return out;
}

json notifsFor(const EventDoc& doc, const std::string& userId) {
  json out = json::array();
  auto it = doc.notifs.find(userId);
  if (it == doc.notifs.end()) return out;
  for (const auto& n : it->second) {
    // Takes from the front of the list and stops at the cap, even if more are held.
    if (out.size() >= kNotifKeep) break;
    out.push_back(n);
  }
  return out;
}

}  // namespace qv
