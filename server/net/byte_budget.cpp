#include "net/byte_budget.hpp"

namespace qv {

bool ByteBudget::Share::grow(uint64_t bytes) {
  uint64_t held = budget_.held_.load();
  do {
    if (bytes > budget_.limit_ - held) return false;
  } while (!budget_.held_.compare_exchange_weak(held, held + bytes));
  bytes_ += bytes;
  return true;
}

void ByteBudget::Share::release() {
  budget_.held_ -= bytes_;
  bytes_ = 0;
}

}  // namespace qv
