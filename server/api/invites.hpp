#pragma once
// Invitations to an event and joining with a code.
#include <mutex>
#include <string>

#include "auth/auth.hpp"
#include "event/hub.hpp"
#include "store/repo.hpp"

namespace qv {

class Invitations {
 public:
  Invitations(Repo& repo, Hub& hub) : repo_(repo), hub_(hub) {}
  Answer list(const std::string& eventId, const User& user, int64_t now);
  Answer create(const std::string& eventId, const User& user, const json& body, int64_t now);
  Answer revoke(const std::string& eventId, const User& user, const json& body);
  Answer preview(const std::string& code, int64_t now);
  Answer join(const User& user, const json& body, int64_t now);

 private:
  // The invitation when it can still be used.
  std::optional<InviteRow> usable(const std::string& code, int64_t now);

  Repo& repo_;
  Hub& hub_;
  std::mutex joinMu_;  // uses are counted one join at a time
};

}  // namespace qv
