#pragma once
// What a push request waits on: its socket, its deadline, and the service's
// stop, which is raised once and ends every such wait at once.
#include <chrono>

namespace qv::push {

using Clock = std::chrono::steady_clock;

class StopFlag {
 public:
  StopFlag();
  ~StopFlag();
  StopFlag(const StopFlag&) = delete;
  StopFlag& operator=(const StopFlag&) = delete;

  void raise();
  bool raised() const;
  // Readable from the moment the flag is raised.
  int fd() const { return fd_; }

 private:
  int fd_;
};

enum class WaitEnd { Ready, TimedOut, Stopped };

// Waits until `fd` shows one of `events` (poll flags), `deadline` passes or `stop` is raised.
WaitEnd waitFor(int fd, short events, Clock::time_point deadline, const StopFlag& stop);

// Why a request gave up when a wait ended otherwise than Ready.
inline const char* whyEnded(WaitEnd end) {
  return end == WaitEnd::Stopped ? "stopped" : "timed out";
}

}  // namespace qv::push
