#pragma once
// Applies one "ops" message to an event: rights, conflicts, validation,
// service bookkeeping, sequence numbers, feed entries and remembered results.
// Nothing here touches the disk or a socket; the caller stores the outcome
// and only then acknowledges it.
#include <string>
#include <vector>

#include "core/json.hpp"
#include "doc/event_commit.hpp"
#include "doc/event_doc.hpp"

namespace qv {

struct OpsOutcome {
  json results = json::array();           // one OpResult per answerable op, in order
  std::vector<RecordKey> changed;         // in change order, each record once (last place)
  EventCommit commit;                     // what must reach the disk before the ack
  std::vector<std::string> removedUsers;  // members deleted: "removed" + 4003
  std::vector<std::string> roleChanged;   // members whose filtering changed: new "snap"
  bool anyChange() const { return !changed.empty(); }
};

// Operations of one message past this many get no answer and stay in the
// sender's outbox for a later message.
inline constexpr size_t kMaxOpsPerMessage = 1000;

OpsOutcome applyOps(EventDoc& doc, const json& ops, const std::string& actor, int64_t now);
// The same, adding to `out`: several messages become one outcome, stored in one commit.
void applyOps(EventDoc& doc, const json& ops, const std::string& actor, int64_t now, OpsOutcome& out);

// The one way to change a record of an event: stamps the next `ver` and
// `upd`, puts `next` (the whole record; a tombstone carries "del": true) in
// place and notes the change: a new seq, marks on `fields` (on every field
// of a record that was not live before) and, unless `logOp` is null, the
// feed entry the shared rules make of that operation. Answers the record as
// it was (null when it was not live).
json writeRecord(EventDoc& doc, OpsOutcome& out, const std::string& kind, json next,
                 const std::vector<std::string>& fields, const json& logOp, const std::string& actor, int64_t now);

// A record of an event nobody has seen yet: stamped as its first version,
// with no change to note.
void seedRecord(EventDoc& doc, const RecordKey& key, json rec, int64_t now);

// Gives each chat file of the message's author that the message names, and
// that has no message yet, this message (and so its room).
void placeChatFiles(EventDoc& doc, OpsOutcome& out, const std::string& messageId, int64_t now);
// The same for every live message, oldest first: files attached before
// attachments recorded their message get the first message of their
// uploader that names them.
void placeEarlierChatFiles(EventDoc& doc, OpsOutcome& out, int64_t now);

// Numbers a feed entry (null: nothing to log), keeps it and queues it for the disk.
void appendFeed(EventDoc& doc, OpsOutcome& out, json entry, int64_t now);

// The state change a delta carries for a record: whole record or tombstone.
json changeFor(const EventDoc& doc, const RecordKey& key);

}  // namespace qv
