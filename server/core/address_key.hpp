#pragma once
// The key under which limits and shares count a peer's address. One home or
// host usually holds a whole IPv6 /64, so its 2^64 addresses count as one;
// an IPv4 address (also one written as IPv4-mapped IPv6) counts alone.
#include <string>

namespace qv {

// "2001:db8:1:2::/64" for any address in that /64, "192.0.2.7" for
// "192.0.2.7" or "::ffff:192.0.2.7"; text that is no address stays as it is.
std::string addressKey(const std::string& address);

}  // namespace qv
