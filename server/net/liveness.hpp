#pragma once
// Whether a socket's peer is still there. Bytes it sends show it, and so do
// bytes of ours it takes: a reader on a slow link may spend longer than the
// idle time-out on one large frame, sending nothing, and a ping would wait
// behind that frame. A socket is closed only when neither direction moves.
#include <chrono>
#include <cstddef>
#include <limits>

namespace qv {

// A socket on which neither side moves this long is closed; a ping goes out at half of it.
inline constexpr std::chrono::seconds kSocketIdleTimeout{30};
// How often a socket looks at what its peer took.
inline constexpr std::chrono::seconds kLivenessCheckEvery{5};

// Plugged into the socket's stream as its rate policy, which hears of every
// transfer; it limits nothing. Used on the socket's strand only.
class Liveness {
 public:
  using Clock = std::chrono::steady_clock;
  enum Action { wait, ping, close };

  // Whether the bytes now written are a frame's: our own pings show nothing
  // about the peer, and a kernel takes them from a peer that no longer reads.
  void writingFrame(bool on) { writingFrame_ = on; }

  // What to do now, given the bytes the kernel still holds for the peer: a
  // shrinking pile shows the peer reading what was written before.
  Action check(Clock::time_point now, std::size_t unsent);

  // The rate policy's hooks.
  std::size_t available_read_bytes() const { return std::numeric_limits<std::size_t>::max(); }
  std::size_t available_write_bytes() const { return std::numeric_limits<std::size_t>::max(); }
  void transfer_read_bytes(std::size_t n) { moved_ = moved_ || n > 0; }
  void transfer_write_bytes(std::size_t n) { moved_ = moved_ || (n > 0 && writingFrame_); }
  void on_timer() {}

 private:
  Clock::time_point lastSign_ = Clock::now();
  Clock::time_point pingedAt_ = Clock::time_point::min();
  std::size_t unsent_ = 0;
  bool writingFrame_ = false;
  bool moved_ = false;  // since the last check
};

// Bytes written to the socket that its peer has not taken yet (0 where the
// system cannot tell).
std::size_t unsentBytes(int socket);

}  // namespace qv
