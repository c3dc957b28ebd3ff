#pragma once
// Bytes a peer sent, held in memory as they arrive. The room for the next
// ones is taken from a share of the budget before it is allocated, so that
// the share counts all the memory held, not only the bytes in it; it starts
// small and at most doubles, so that holding memory costs a peer about as
// many bytes sent.
#include <cstddef>
#include <string>
#include <string_view>

#include "net/byte_budget.hpp"

namespace qv {

class HeldText {
 public:
  struct Growth {
    size_t own = 0;    // room kept uncounted: part of what its holder costs anyway
    size_t first = 0;  // the first room; later ones are twice what is held
  };

  HeldText(ByteBudget& budget, std::string owner, Growth growth) : share_(budget, std::move(owner)), growth_(growth) {}

  // Room for more bytes, grown when there is none, up to `most` in all; the
  // caller asks only while fewer than `most` have arrived.
  ByteBudget::Room makeRoom(size_t most);
  char* room() { return bytes_.data() + used_; }
  size_t roomSize() const { return bytes_.size() - used_; }
  // The first `bytes` of the room now hold what arrived.
  void filled(size_t bytes) { used_ += bytes; }

  std::string_view text() const { return {bytes_.data(), used_}; }
  // Drops the text and keeps the room.
  void clear() { used_ = 0; }
  // The text; the room and its share go with it.
  std::string take();

 private:
  uint64_t counted(size_t room) const { return room > growth_.own ? room - growth_.own : 0; }

  ByteBudget::Share share_;
  const Growth growth_;
  std::string bytes_;  // all of it room: its size is what is allocated
  size_t used_ = 0;
};

}  // namespace qv
