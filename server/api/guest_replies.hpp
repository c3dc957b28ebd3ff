#pragma once
// A guest's own page, reached with the guest's token and no sign-in: what
// the guest may see, and their reply.
#include <mutex>
#include <string>
#include <unordered_map>

#include "auth/auth.hpp"
#include "event/hub.hpp"

namespace qv {

class GuestReplies {
 public:
  explicit GuestReplies(Hub& hub) : hub_(hub) {}
  Answer page(const std::string& eventId, const std::string& token, int64_t now);
  Answer reply(const std::string& eventId, const std::string& token, const json& body, int64_t now);

 private:
  bool overLimit(const std::string& token, int64_t now);

  Hub& hub_;
  std::mutex mu_;
  std::unordered_map<std::string, std::pair<int64_t, int>> posts_;  // token hash → minute, count
};

// The guest with this token among the live guests of one event, or nullptr.
const json* guestByToken(const EventDoc& doc, const std::string& token);
// RsvpPageData: no secrets, no notes, only what guests are shown.
json rsvpPage(const EventDoc& doc, const json& guest, int64_t now);

}  // namespace qv
