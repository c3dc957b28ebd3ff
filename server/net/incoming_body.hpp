#pragma once
// A request body as its bytes arrive: an upload's go on to its part file, any
// other's stay in memory. Every byte counts toward its address's share of
// bodies being read; what stays in memory (the body so far and the piece it
// is read into) is taken from the process-wide budget. Both shares go back
// when this object goes (the body handled, refused or cut off).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/http_types.hpp"
#include "net/connections.hpp"

namespace qv {

class PartFile;

class IncomingBody {
 public:
  static constexpr size_t kPiece = 16 * 1024;
  enum class Room { Yes, AddressFull, ServiceFull };

  IncomingBody(Connections::Slot& slot, std::shared_ptr<PartFile> file);
  ~IncomingBody() { slot_.releaseBody(); }
  IncomingBody(const IncomingBody&) = delete;
  IncomingBody& operator=(const IncomingBody&) = delete;

  // Makes room for the piece each read fills.
  Room start();
  char* piece() { return piece_.data(); }
  size_t pieceSize() const { return piece_.size(); }
  // Takes the first `bytes` of the piece.
  Room take(size_t bytes);
  // Hands the whole body to the request the routes get.
  void into(HttpRequest& req);

 private:
  Connections::Slot& slot_;
  ByteBudget::Share held_;
  std::shared_ptr<PartFile> file_;
  std::string text_;
  std::vector<char> piece_;
  uint64_t received_ = 0;
};

}  // namespace qv
