#pragma once
// A guest's own page, reached with the guest's token and no sign-in: what
// the guest may see, and their reply.
#include <string>

#include "auth/auth.hpp"
#include "core/rate_limit.hpp"
#include "event/hub.hpp"

namespace qv {

class GuestReplies {
 public:
  explicit GuestReplies(Hub& hub) : hub_(hub), posts_(RateLimit::ofKnownKeys(kPostsPerMinute, 60'000)) {}
  Answer page(const std::string& eventId, const std::string& token, int64_t now);
  Answer reply(const std::string& eventId, const std::string& token, const json& body, int64_t now);

 private:
  static constexpr int kPostsPerMinute = 30;

  Hub& hub_;
  RateLimit posts_;  // by the token hash of a live guest only
};

// The guest with this token among the live guests of one event, or nullptr.
const json* guestByToken(const EventDoc& doc, const std::string& token);
// RsvpPageData: no secrets, no notes, only what guests are shown.
json rsvpPage(const EventDoc& doc, const json& guest, int64_t now);

}  // namespace qv
