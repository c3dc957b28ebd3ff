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
  std::vector<std::pair<std::string, json>> cids;
  std::vector<std::pair<std::string, json>> notifs;  // owner → notification
  int64_t feedDropBelow = 0;                         // feed entries with a smaller seq fall out
};

}  // namespace qv
