#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace qv {

// Z85 text encoding (ZeroMQ RFC 32): every four bytes, read big-endian, become
// five base-85 digits. The input length must be a multiple of four.
std::string z85Encode(std::span<const std::uint8_t> bytes);

}  // namespace qv
