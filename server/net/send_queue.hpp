#pragma once
// The frames one socket has yet to write to its peer. A peer that stops
// reading must not make the service keep every frame meant for it, so what
// waits is bounded; whole snapshots are counted apart, because one of them
// alone may pass the bound of the rest and every client reads one at the start.
#include <atomic>
#include <cstddef>
#include <deque>
#include <string>

namespace qv {

// A frame is refused once the frames other than snapshots waiting behind the
// one being written reach this many bytes. The frame itself is not weighed:
// one delta may be larger than a message (1,000 changes to large records),
// and a peer that keeps up has little else waiting when it comes.
inline constexpr size_t kMaxWaitingBytes = 8u << 20;
// Snapshots in the queue, the one being written included.
inline constexpr size_t kMaxQueuedSnapshots = 2;

enum class FrameKind {
  other,
  snapshot,
  // The answer to the peer's own message: it tells the peer its changes were
  // stored, so it is never dropped while the socket is open.
  ack,
};

class SendQueue {
 public:
  // Adds a frame behind the others; false when the queue is past a bound.
  // A refused frame is dropped, except an ack, which is queued all the same.
  // The first frame of an empty queue is the one being written until pop().
  bool push(std::string text, FrameKind kind);
  bool empty() const { return frames_.empty(); }
  size_t size() const { return frames_.size(); }
  const std::string& front() const { return frames_.front().text; }
  // The front frame was written.
  void pop();
  // Drops every frame but the one being written and the acks.
  void dropWaiting();
  // Whether a snapshot is queued or being written; read from any thread.
  bool holdsSnapshot() const { return snapshots_.load() > 0; }

 private:
  struct Frame {
    std::string text;
    FrameKind kind;
  };
  std::deque<Frame> frames_;
  size_t waitingBytes_ = 0;  // frames other than snapshots, behind the front
  std::atomic<size_t> snapshots_{0};
};

}  // namespace qv
