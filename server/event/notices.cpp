/*
 * Works out what follows from an accepted change: notifications, their mail copies and the next
 * round of a repeating task. followUpChange asks the rules what follows and passes the notices to
 * deliverNotices, which stores them per owner and queues the same JSON in the outcome's commit.
 * mailCopies is a separate step that works from a list of owner and notice pairs and leaves the
 * document alone.
 */
#include "event/notices.hpp"

#include <algorithm>

#include "core/secrets.hpp"
#include "event/rights.hpp"

namespace qv {

std::string newRecordId(const std::string& prefix) {
  return newId(prefix, 10);
}

namespace {

// The old entry with the same id goes before the insert, so a notice that comes back under its id
// moves to the front instead of appearing twice. The cut at kNotifKeep then drops from the back,
// the oldest end.
void keep(EventDoc& doc, OpsOutcome& out, const std::string& owner, json n) {
  auto& mine = doc.notifs[owner];
  std::erase_if(mine, [&](const json& old) { return old.value("id", json()) == n["id"]; });
  mine.insert(mine.begin(), n);
  if (mine.size() > kNotifKeep) mine.resize(kNotifKeep);
  out.commit.notifs.emplace_back(owner, std::move(n));
}

}  // namespace

void deliverNotices(EventDoc& doc, OpsOutcome& out, const std::vector<rules::Notice>& notices) {
  for (const auto& notice : notices) {
    json merged;
    if (textField(notice.record, "type") == "message")
      for (const auto& old : doc.notifs[notice.userId])
        if (merged = rules::aggregateMessageNotice(old, notice.record); !merged.is_null()) break;
    if (merged.is_null()) {
      merged = notice.record;
      merged["id"] = newId("nt", 12);
    }
    keep(doc, out, notice.userId, std::move(merged));
  }
}

void mailCopies(const EventDoc& doc, const std::vector<std::pair<std::string, json>>& notifs, MailDrop& mail) {
  for (const auto& [owner, n] : notifs) {
    const json* member = doc.member(owner);
    if (!member || textField(*member, "email").empty() || !rules::wantsEmailCopy(doc.state, owner, n)) continue;
    // Titles are people's text: no line breaks may reach the mail headers.
    std::string subject = textField(n, "title");
    for (char& c : subject)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    try {
      mail.send(textField(*member, "email"), subject, textField(n, "body") + "\r\n\r\n" + textField(n, "ctx"));
    } catch (const std::exception&) {
    }
  }
}

void followUpChange(EventDoc& doc, OpsOutcome& out, const json& op, const RecordKey& key, const json& before,
                    const std::string& actor, int64_t now) {
  const json& current = doc.record(key);
  if (current.value("del", false)) return;
  deliverNotices(doc, out, rules::notificationsFor(op, before, current, doc.state, actor, now));

  // Only the step into completed counts, so editing a task that was already completed creates no
  // further repeat.
  if (key.kind != "task" || textField(current, "status") != "completed" ||
      (before.is_object() && textField(before, "status") == "completed"))
    return;
  json next = rules::nextOccurrence(current, now, newRecordId);
  if (!next.is_object()) return;
  const std::string id = next["id"];
  next["by"] = actor;
  next["ts"] = now;
  next["created"] = now;
  next["createdBy"] = actor;
  next["history"] = json::array();
  // Goes straight to writeRecord and not through followUpChange, so the new task triggers no
  // notices or repeats of its own.
  writeRecord(doc, out, "task", next, {}, json{{"op", "put"}, {"kind", "task"}, {"id", id}, {"data", next}}, actor,
              now);
}

}  // namespace qv
