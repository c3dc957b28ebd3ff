/*
 * Sorts a socket address or a host string into public, loopback or internal by matching address
 * bytes against prefix tables. An IPv4 address is public unless a table lists it, an IPv6 address
 * only inside the global block and outside its exceptions, and any other family is internal. A
 * numeric host is parsed into a socket address first, so both entry points share the same checks.
 */
#include "push/address_policy.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace qv::push {

namespace {

struct Block {
  const char* prefix;
  int bits;
};

// IPv4 ranges that are not public unicast (IANA's special-purpose registry).
constexpr Block kLoopbackV4 = {"127.0.0.0", 8};
constexpr Block kInternalV4[] = {
    {"0.0.0.0", 8},       {"10.0.0.0", 8},     {"100.64.0.0", 10},  {"169.254.0.0", 16}, {"172.16.0.0", 12},
    {"192.0.0.0", 24},    {"192.0.2.0", 24},   {"192.88.99.0", 24}, {"192.168.0.0", 16}, {"198.18.0.0", 15},
    {"198.51.100.0", 24}, {"203.0.113.0", 24}, {"224.0.0.0", 4},    {"240.0.0.0", 4},
};

// IPv6: public unicast lies in 2000::/3, less the blocks below; the two
// prefixes that carry an IPv4 address are judged by that address.
constexpr Block kGlobalV6 = {"2000::", 3};
constexpr Block kNotPublicInGlobalV6[] = {
    {"2001::", 23},      // protocol assignments, Teredo among them
    {"2001:db8::", 32},  // documentation
    {"2002::", 16},      // 6to4
    {"3fff::", 20},      // documentation
};
constexpr Block kLoopbackV6 = {"::1", 128};
constexpr Block kCarriesV4[] = {
    {"::ffff:0:0", 96},  // IPv4-mapped
    {"64:ff9b::", 96},   // NAT64
};

bool within(const unsigned char* address, int family, const Block& block) {
  unsigned char net[16] = {};
  inet_pton(family, block.prefix, net);
  const int whole = block.bits / 8, rest = block.bits % 8;
  if (std::memcmp(address, net, whole) != 0) return false;
  const unsigned mask = (0xFFu << (8 - rest)) & 0xFFu;
  // Testing rest first matters for a /128, where whole is 16 and address[16] would lie past the
  // end.
  return rest == 0 || ((address[whole] ^ net[whole]) & mask) == 0;
}

AddressKind kindOfV4(const unsigned char* a) {
  if (within(a, AF_INET, kLoopbackV4)) return AddressKind::Loopback;
  const bool internal = std::any_of(std::begin(kInternalV4), std::end(kInternalV4),
                                    [&](const Block& b) { return within(a, AF_INET, b); });
  return internal ? AddressKind::Internal : AddressKind::Public;
}

AddressKind kindOfV6(const unsigned char* a) {
  for (const Block& b : kCarriesV4)
    if (within(a, AF_INET6, b)) return kindOfV4(a + 12);
  if (within(a, AF_INET6, kLoopbackV6)) return AddressKind::Loopback;
  const bool publicUnicast =
      within(a, AF_INET6, kGlobalV6) && std::none_of(std::begin(kNotPublicInGlobalV6), std::end(kNotPublicInGlobalV6),
                                                     [&](const Block& b) { return within(a, AF_INET6, b); });
  return publicUnicast ? AddressKind::Public : AddressKind::Internal;
}

bool namesThisMachine(std::string host) {
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  // A fully qualified name may end in a dot, so "localhost." counts too.
  if (!host.empty() && host.back() == '.') host.pop_back();
  const std::string suffix = ".localhost";
  return host == "localhost" ||
         (host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0);
}

}  // namespace

AddressKind kindOf(const sockaddr& address) {
  if (address.sa_family == AF_INET)
    return kindOfV4(reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in&>(address).sin_addr));
  if (address.sa_family == AF_INET6) return kindOfV6(reinterpret_cast<const sockaddr_in6&>(address).sin6_addr.s6_addr);
  return AddressKind::Internal;
}

std::optional<AddressKind> knownKindOf(const std::string& host) {
  if (namesThisMachine(host)) return AddressKind::Loopback;
  addrinfo hints{};
  // With this flag getaddrinfo only parses, so no name server is asked and an ordinary name yields
  // nullopt.
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);
  return kindOf(*found->ai_addr);
}

}  // namespace qv::push
