/*
 * Runs a table of addresses through addressKey and compares each key with the expected text.
 */
#include "core/address_key.hpp"

#include <gtest/gtest.h>

namespace qv {

// Spelling must not matter: 2001:0DB8:0001:0002 gives the same key as 2001:db8:1:2, and an
// IPv4-mapped address gets its plain IPv4 key.
TEST(AddressKey, AnIpv6AddressCountsByItsSlash64AndIpv4Alone) {
  const struct {
    const char* address;
    const char* key;
  } cases[] = {
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:fffe", "2001:db8:1:2::/64"},
      {"2001:0DB8:0001:0002:0:0:0:9", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "0:0:0:0::/64"},
      {"fe80::1", "fe80:0:0:0::/64"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"192.0.2.7", "192.0.2.7"},
      {"", ""},
      {"not an address", "not an address"},
  };
  for (const auto& c : cases) EXPECT_EQ(addressKey(c.address), c.key) << c.address;
}

}  // namespace qv
