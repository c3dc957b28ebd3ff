#pragma once
// Where a push may go. A subscription names its endpoint freely, so without
// this any signed-in person could make the service send requests into the
// network it runs in. Only public unicast addresses pass; loopback too in the
// local trial mode, whose tests run their push receiver on this machine.
#include <sys/socket.h>

#include <optional>
#include <string>

namespace qv::push {

enum class AddressKind { Public, Loopback, Internal };

AddressKind kindOf(const sockaddr& address);

// What a host is known to be before any lookup: an address literal (in any
// form the resolver reads as a number, "127.1" included) or a name kept for
// this machine ("localhost"); nullopt for other names, judged once resolved.
std::optional<AddressKind> knownKindOf(const std::string& host);

inline bool mayReceivePush(AddressKind kind, bool allowLoopback) {
  return kind == AddressKind::Public || (allowLoopback && kind == AddressKind::Loopback);
}

}  // namespace qv::push
