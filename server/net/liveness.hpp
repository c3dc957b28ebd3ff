#pragma once
// Whether a socket's peer is still there. Bytes of ours it takes show it: a
// reader on a slow link may spend longer than the idle time-out on one large
// frame, sending nothing, and a ping would wait behind that frame. Bytes the
// kernel takes from us show nothing, as it takes them from a peer that stopped
// reading until its buffers are full; nor do bytes the peer sends while what
// waits for it stays untaken. When nothing waits for it, a byte it sends (a
// pong to our ping) shows it is there.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace qv {

// A socket whose peer shows no sign this long is closed; a ping goes out at half of it.
inline constexpr std::chrono::seconds kSocketIdleTimeout{30};
// How often a socket looks at what its peer took.
inline constexpr std::chrono::seconds kLivenessCheckEvery{5};

// Plugged into the socket's stream as its rate policy, which hears of every
// transfer; it limits nothing. Used on the socket's strand only.
class Liveness {
 public:
  using Clock = std::chrono::steady_clock;
  enum Action { wait, ping, close };

  // What to do now, given the bytes the kernel still holds for the peer
  // (sent or not, but not acknowledged).
  Action check(Clock::time_point now, std::size_t unsent);

  // The rate policy's hooks.
  std::size_t available_read_bytes() const { return std::numeric_limits<std::size_t>::max(); }
  std::size_t available_write_bytes() const { return std::numeric_limits<std::size_t>::max(); }
  void transfer_read_bytes(std::size_t n) { heard_ = heard_ || n > 0; }
  void transfer_write_bytes(std::size_t n) { handed_ += n; }
  void on_timer() {}

 private:
  Clock::time_point lastSign_ = Clock::now();
  Clock::time_point pingedAt_ = Clock::time_point::min();
  std::uint64_t handed_ = 0;  // bytes the kernel took from us, all told
  // At the last check: how far into what we handed over the peer had taken
  // (below 0 while the kernel still held bytes written before this socket's
  // first), and how much waited for it.
  std::int64_t taken_ = 0;
  std::size_t unsent_ = 0;
  bool heard_ = false;  // since the last check
};

// Bytes written to the socket that its peer has not acknowledged yet (0 where
// the system cannot tell).
std::size_t unsentBytes(int socket);

}  // namespace qv
