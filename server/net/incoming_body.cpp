#include "net/incoming_body.hpp"

#include <algorithm>

#include "api/part_file.hpp"

namespace qv {

IncomingBody::IncomingBody(Connections::Slot& slot, std::shared_ptr<PartFile> file, uint64_t most)
    : slot_(slot),
      file_(std::move(file)),
      held_(slot.heldBytes(), bodiesFrom(slot.address()), {.own = 0, .step = kPiece}),
      most_(most) {}

IncomingBody::Room IncomingBody::makeRoom() {
  // The parser hands on no more than `most_` bytes, so room is asked for only while more may come.
  const uint64_t most = file_ ? std::min<uint64_t>(kPiece, most_) : most_;
  return held_.makeRoom(most);
}

IncomingBody::Room IncomingBody::filled(size_t bytes) {
  held_.filled(bytes);
  received_ += bytes;
  if (!file_) return Room::Yes;
  if (!slot_.holdUpload(received_)) return Room::OwnerFull;
  const auto piece = held_.text();
  file_->write(piece.data(), piece.size());
  held_.clear();
  return Room::Yes;
}

void IncomingBody::into(HttpRequest& req) {
  req.body = held_.take();
  req.bodyFile = std::move(file_);
}

}  // namespace qv
