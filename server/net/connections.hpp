#pragma once
// Every open connection of the service: counted against the caps (in total
// and per client address), and reachable when the service stops.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/byte_budget.hpp"

namespace qv {

// One service holds 1,000 events with 5 people connected to each (5,000
// sockets); the descriptor limit still bounds this.
inline constexpr size_t kMaxConnections = 16384;
// Generous: every client behind one front or one NAT shares an address.
inline constexpr size_t kMaxConnectionsPerAddress = 512;
// The bytes received of the uploads one address's connections are still
// sending (on their way to disk) are bounded at this many uploads at the limit.
inline constexpr size_t kLargestUploadsPerAddress = 4;

// What the stop needs of an open connection.
class Connection {
 public:
  virtual ~Connection() = default;
  // Finish what is in flight, then close. Called from any thread.
  virtual void stop() = 0;
  // Called once no thread runs the network any more: let go of everything
  // outside the connection that still holds it.
  virtual void forget() = 0;
};

struct ConnectionCaps {
  size_t total = kMaxConnections;
  size_t perAddress = kMaxConnectionsPerAddress;
  uint64_t uploadBytesPerAddress = UINT64_MAX;
  HeldBytesLimits heldBytes = {};  // what all connections' bodies and messages may hold in memory
};

class Connections {
 public:
  // One admitted connection's place; giving it up (destroying it) frees the place.
  class Slot {
   public:
    Slot(Connections& all, std::string addr) : all_(all), addr_(std::move(addr)) {}
    ~Slot() { all_.release(this); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    // The connection that now holds this place (an upgraded socket takes over its HTTP connection's).
    void attach(const std::shared_ptr<Connection>& c) { all_.attach(this, c); }
    // Room for the `bytes` received so far of the upload being read (replacing
    // this connection's last count); false when its address already holds its share.
    bool holdUpload(uint64_t bytes) { return all_.holdUpload(this, bytes); }
    void releaseUpload() { all_.holdUpload(this, 0); }
    // The process-wide budget of bytes held in memory for peers.
    ByteBudget& heldBytes() { return all_.heldBytes_; }
    // The peer's address, whose share its connections count toward.
    const std::string& address() const { return addr_; }

   private:
    friend class Connections;
    Connections& all_;
    std::string addr_;
    uint64_t upload_ = 0;
  };

  explicit Connections(ConnectionCaps caps = {}) : caps_(caps), heldBytes_(caps.heldBytes) {}
  // A place for a new connection from `addr`, or nullptr when a cap is reached.
  std::unique_ptr<Slot> admit(const std::string& addr);
  size_t open();
  // Asks every connection to stop; `whenEmpty` runs once the last place is
  // given up (at once when none is open), on the thread that gives it up.
  void stopAll(std::function<void()> whenEmpty);
  // After the network stopped: connections still open let go of what holds them.
  void forgetAll();

 private:
  void attach(Slot* slot, const std::shared_ptr<Connection>& c);
  bool holdUpload(Slot* slot, uint64_t bytes);
  void release(Slot* slot);

  struct AddressShare {
    size_t connections = 0;
    uint64_t uploadBytes = 0;
  };
  ConnectionCaps caps_;
  ByteBudget heldBytes_;
  std::mutex mu_;
  std::unordered_map<std::string, AddressShare> perAddress_;
  std::unordered_map<Slot*, std::weak_ptr<Connection>> live_;
  std::function<void()> whenEmpty_;
};

}  // namespace qv
