#pragma once
// A request body as its bytes arrive: an upload's go on to its part file, any
// other's stay in memory. What stays in memory (the body so far, or the piece
// an upload is read into) counts toward its address's share of the budget,
// taken once bytes arrived, never for a length only announced; an upload's
// bytes also count toward its address's bound on uploads being received.
// Both go back when this object goes (the body handled, refused or cut off).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "api/http_types.hpp"
#include "net/connections.hpp"
#include "net/held_text.hpp"

namespace qv {

class PartFile;

class IncomingBody {
 public:
  // The most an upload holds in memory at once.
  static constexpr size_t kPiece = 16 * 1024;
  // A body's first bytes get this much room; it doubles as more arrive.
  static constexpr size_t kFirstRoom = 1024;
  using Room = ByteBudget::Room;

  // `most`: the most bytes the body can have (its announced length, else its route's limit).
  IncomingBody(Connections::Slot& slot, std::shared_ptr<PartFile> file, uint64_t most);
  ~IncomingBody() { slot_.releaseUpload(); }
  IncomingBody(const IncomingBody&) = delete;
  IncomingBody& operator=(const IncomingBody&) = delete;

  // Room for bytes that arrived and found none.
  Room makeRoom();
  // Where the next bytes go (none until room was made).
  char* room() { return held_.room(); }
  size_t roomSize() const { return held_.roomSize(); }
  // The first `bytes` of the room hold what arrived.
  Room filled(size_t bytes);
  // Hands the whole body to the request the routes get.
  void into(HttpRequest& req);

 private:
  uint64_t largestRoom() const;
  void writePiece();

  Connections::Slot& slot_;
  std::shared_ptr<PartFile> file_;
  HeldText held_;
  const uint64_t most_;
  uint64_t received_ = 0;
};

}  // namespace qv
