#include "net/held_text.hpp"

#include <algorithm>

namespace qv {

ByteBudget::Room HeldText::makeRoom(size_t most) {
  if (roomSize() > 0) return ByteBudget::Room::Yes;
  const size_t now = bytes_.size();
  const size_t next = std::min(most, std::max(growth_.first, 2 * now));
  if (auto room = share_.grow(counted(next) - counted(now)); room != ByteBudget::Room::Yes) return room;
  // A string reserved from empty gets exactly the capacity asked for; growing one in place would double it.
  std::string grown;
  grown.reserve(next);
  grown.append(bytes_, 0, used_);
  grown.resize(next);
  bytes_.swap(grown);
  return ByteBudget::Room::Yes;
}

std::string HeldText::take() {
  bytes_.resize(used_);
  std::string text = std::move(bytes_);
  bytes_ = {};
  used_ = 0;
  share_.release();
  return text;
}

}  // namespace qv
