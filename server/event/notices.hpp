#pragma once
// What the service adds on its own to an accepted change: notifications for
// the people concerned and the next occurrence of a repeating task.
#include <string>
#include <vector>

#include "core/json.hpp"
#include "doc/event_doc.hpp"
#include "event/ops.hpp"
#include "mail/mail_drop.hpp"
#include "rules.hpp"

namespace qv {

inline constexpr size_t kNoticeTextMax = 140;

// Stores notifications for their owners and queues them for sending. A
// message notification folds into its owner's unread one for the same room.
void deliverNotices(EventDoc& doc, OpsOutcome& out, const std::vector<rules::Notice>& notices);

// Notifications and repeats that follow one accepted change of a record.
void followUpChange(EventDoc& doc, OpsOutcome& out, const json& op, const RecordKey& key, const json& before,
                    const std::string& actor, int64_t now);

// E-mail copies, into the mail drop, of the notifications whose owners asked
// for them. A copy that cannot be written is skipped: the notification stands.
void mailCopies(const EventDoc& doc, const std::vector<std::pair<std::string, json>>& notifs, MailDrop& mail);

// A fresh record id for the service's own records ("ta", "c", ...).
std::string newRecordId(const std::string& prefix);

}  // namespace qv
