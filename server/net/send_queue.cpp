/*
 * Queues one socket's frames in order, with the front one being written. A frame's weight enters
 * waitingBytes_ when it is pushed behind another, and leaves when it reaches the front or is
 * dropped.
 */
#include "net/send_queue.hpp"

#include <algorithm>

namespace qv {

namespace {

// What a frame adds to the bytes counted against the bound once it waits.
size_t weight(const std::string& text, FrameKind kind) {
  return kind == FrameKind::snapshot ? 0 : text.size();
}

}  // namespace

bool SendQueue::push(std::string text, FrameKind kind) {
  const bool waits = !frames_.empty();
  const bool fits = kind == FrameKind::snapshot ? snapshots_.load() < kMaxQueuedSnapshots
                                                : !waits || waitingBytes_ < kMaxWaitingBytes;
  if (!fits && kind != FrameKind::ack) return false;
  if (waits) waitingBytes_ += weight(text, kind);
  if (kind == FrameKind::snapshot) ++snapshots_;
  frames_.push_back({std::move(text), kind});
  return fits;
}

void SendQueue::pop() {
  if (frames_.front().kind == FrameKind::snapshot) --snapshots_;
  frames_.pop_front();
  // The new front no longer waits: with frames of 5, 3 and 2 bytes, the count goes from 5 to 2.
  if (!frames_.empty()) waitingBytes_ -= weight(frames_.front().text, frames_.front().kind);
}

void SendQueue::dropWaiting() {
  if (frames_.empty()) return;
  // The front stays because its text is still being written; a stable partition keeps the acks in
  // order.
  const auto dropped = std::stable_partition(frames_.begin() + 1, frames_.end(),
                                             [](const Frame& f) { return f.kind == FrameKind::ack; });
  for (auto f = dropped; f != frames_.end(); ++f) {
    if (f->kind == FrameKind::snapshot) --snapshots_;
    waitingBytes_ -= weight(f->text, f->kind);
  }
  frames_.erase(dropped, frames_.end());
}

}  // namespace qv
