#include "net/send_queue.hpp"

namespace qv {

bool SendQueue::push(std::string text, bool snapshot) {
  const bool waits = !frames_.empty();
  if (snapshot && snapshots_.load() >= kMaxQueuedSnapshots) return false;
  if (!snapshot && waits && text.size() > kMaxWaitingBytes - waitingBytes_) return false;
  if (!snapshot && waits) waitingBytes_ += text.size();
  if (snapshot) ++snapshots_;
  frames_.push_back({std::move(text), snapshot});
  return true;
}

void SendQueue::pop() {
  if (frames_.front().snapshot) --snapshots_;
  frames_.pop_front();
  if (!frames_.empty() && !frames_.front().snapshot) waitingBytes_ -= frames_.front().text.size();
}

void SendQueue::dropWaiting() {
  while (frames_.size() > 1) {
    if (frames_.back().snapshot) --snapshots_;
    frames_.pop_back();
  }
  waitingBytes_ = 0;
}

}  // namespace qv
