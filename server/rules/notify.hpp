// Building blocks shared by the notification rules.
#pragma once

#include "model.hpp"

namespace qv::rules {

// A NotificationRecord without its id (the caller makes one).
json noticeRecord(const std::string& type, const std::string& title, const std::string& body, const std::string& ctx,
                  const std::string& link, const std::string& prio, int64_t nowMs);
// Live member user ids of the leads, in map order.
std::vector<std::string> leadIds(const json& state);
// The task's activity title, else the event's title.
std::string taskContext(const json& state, const json& task);
// Whether a preference flag (group.field, defaults applied) is on for a member.
bool wants(const json& state, const std::string& userId, const char* group, const char* field);
// Appends a notice for each live member in `users` other than the actor, once each.
void addNotices(std::vector<Notice>& out, const json& state, const std::vector<std::string>& users,
                const std::string& actorId, const json& record);

}  // namespace qv::rules
