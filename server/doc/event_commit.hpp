#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "doc/event_doc.hpp"

namespace qv {

// What one accepted change of an event adds to disk, written in one transaction.
struct EventCommit {
  std::vector<RecordKey> records;
  std::vector<json> feed;
  struct Result {
    std::string userId, cid;
    int64_t at;
    json result;
  };
  std::vector<Result> results;                       // remembered operation results
  std::vector<UserCid> resultsDropped;               // remembered results pushed out by newer ones
  int64_t resultsExpireBefore = 0;                   // remembered results older than this are forgotten
  std::vector<std::pair<std::string, json>> notifs;  // owner → notification
  int64_t feedDropBelow = 0;                         // feed entries with a smaller seq fall out
  std::vector<std::string> invitesUsed;              // codes of invitations a join used once more
  // Makers who may no longer invite some roles, and those roles: their open invitations for them close.
  std::vector<std::pair<std::string, std::vector<std::string>>> invitesClosed;
};

}  // namespace qv
