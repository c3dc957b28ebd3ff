/*
 * Parses the address as IPv6 and shortens it to its counting key; text that does not parse, plain
 * IPv4 included, is returned unchanged.
 */
#include "core/address_key.hpp"

#include <arpa/inet.h>

#include <cstdio>

namespace qv {

std::string addressKey(const std::string& address) {
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return address;
  const unsigned char* b = v6.s6_addr;
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    char v4[INET_ADDRSTRLEN];
    // A mapped address holds its IPv4 part in the last 4 of 16 bytes.
    inet_ntop(AF_INET, b + 12, v4, sizeof v4);
    return v4;
  }
  char prefix[32];
  // Joins byte pairs into groups: 0x20 and 0x01 print as "2001". The longest result is 24
  // characters, which fits the buffer.
  std::snprintf(prefix, sizeof prefix, "%x:%x:%x:%x::/64", b[0] << 8 | b[1], b[2] << 8 | b[3], b[4] << 8 | b[5],
                b[6] << 8 | b[7]);
  return prefix;
}

}  // namespace qv
