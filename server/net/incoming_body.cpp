#include "net/incoming_body.hpp"

#include <algorithm>

#include "api/part_file.hpp"

namespace qv {

IncomingBody::IncomingBody(Connections::Slot& slot, std::shared_ptr<PartFile> file, uint64_t most)
    : slot_(slot),
      file_(std::move(file)),
      held_(slot.heldBytes(), bodiesFrom(slot.address()), {.own = 0, .first = kFirstRoom}),
      most_(most) {}

// The parser hands on no more than `most_` bytes, so room is asked for only while more may come.
uint64_t IncomingBody::largestRoom() const {
  return file_ ? std::min<uint64_t>(kPiece, most_) : most_;
}

IncomingBody::Room IncomingBody::makeRoom() {
  return held_.makeRoom(largestRoom());
}

IncomingBody::Room IncomingBody::filled(size_t bytes) {
  held_.filled(bytes);
  received_ += bytes;
  if (!file_) return Room::Yes;
  if (!slot_.holdUpload(received_)) return Room::OwnerFull;
  // The piece grows with what arrived, as any body's room does, and goes to disk once full at its largest.
  if (held_.roomSize() == 0 && held_.text().size() >= largestRoom()) writePiece();
  return Room::Yes;
}

void IncomingBody::writePiece() {
  const auto piece = held_.text();
  file_->write(piece.data(), piece.size());
  held_.clear();
}

void IncomingBody::into(HttpRequest& req) {
  if (file_) writePiece();
  req.body = held_.take();
  req.bodyFile = std::move(file_);
}

}  // namespace qv
