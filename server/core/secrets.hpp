#pragma once
// Randomness, hashing and identifier checks shared by sign-in, sessions and ids.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

std::string randomBytes(size_t n);
std::string base64url(std::string_view bytes);
// Padding is optional; nullopt for any other character or a truncated group.
std::optional<std::string> fromBase64url(std::string_view text);
std::string hexOf(std::string_view bytes);
std::string sha256Hex(std::string_view data);
std::string hmacSha256Hex(std::string_view key, std::string_view data);
bool constantTimeEqual(std::string_view a, std::string_view b);

// A secret of 256 random bits written base64url (session tokens, keys).
std::string newSecret();
// A uniform decimal code of the given length.
std::string newDigitCode(int digits);
// prefix + `len` random base-36 characters ("us" ids are always 12 long).
std::string newId(std::string_view prefix, int len = 10);

// `^[A-Za-z0-9_-]{1,64}$`: the only ids accepted in paths and records.
bool isSafeId(std::string_view s);
// Record ids must also not look like an integer or a special object key.
bool isSafeRecordId(std::string_view s);

int64_t nowMs();

}  // namespace qv
