#include "net/incoming_body.hpp"

#include "api/part_file.hpp"

namespace qv {

IncomingBody::IncomingBody(Connections::Slot& slot, std::shared_ptr<PartFile> file)
    : slot_(slot), held_(slot.heldBytes()), file_(std::move(file)) {}

IncomingBody::Room IncomingBody::start() {
  if (!held_.grow(kPiece)) return Room::ServiceFull;
  piece_.resize(kPiece);
  return Room::Yes;
}

IncomingBody::Room IncomingBody::take(size_t bytes) {
  received_ += bytes;
  if (!slot_.holdBody(received_)) return Room::AddressFull;
  if (file_) {
    file_->write(piece_.data(), bytes);
    return Room::Yes;
  }
  if (!held_.grow(bytes)) return Room::ServiceFull;
  text_.append(piece_.data(), bytes);
  return Room::Yes;
}

void IncomingBody::into(HttpRequest& req) {
  req.body = std::move(text_);
  req.bodyFile = std::move(file_);
  piece_ = {};
}

}  // namespace qv
