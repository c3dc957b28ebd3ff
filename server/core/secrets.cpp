/*
 * Turns OpenSSL's random bytes into secrets, digit codes and ids, and hashes, encodes and checks
 * strings. The random values come from randomBytes, which throws when the source fails, so
 * newSecret, newDigitCode and newId can throw too. Codes and ids draw each character through
 * uniformBelow, while newSecret encodes raw bytes directly.
 */
#include "core/secrets.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <chrono>
#include <stdexcept>

namespace qv {

std::string randomBytes(size_t n) {
  std::string out(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("random source failed");
  return out;
}

std::string base64url(std::string_view bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    // acc is never cleared: old high bits shift out of the unsigned value, and the mask below
    // picks just the six wanted.
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += abc[(acc >> bits) & 63];
    }
  }
  // The last group is filled up with zero bits and gets no padding: the single byte 0xFF becomes
  // "_w".
  if (bits > 0) out += abc[(acc << (6 - bits)) & 63];
  return out;
}

std::optional<std::string> fromBase64url(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '-'             ? 62
            : c == '_'             ? 63
                                   : -1;
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // A lone trailing character carries fewer than eight bits: not base64.
  if (bits >= 6) return std::nullopt;
  return out;
}

std::string hexOf(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string sha256Hex(std::string_view data) {
  unsigned char md[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md);
  return hexOf({reinterpret_cast<char*>(md), sizeof md});
}

std::string hmacSha256Hex(std::string_view key, std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), md, &len);
  return hexOf({reinterpret_cast<char*>(md), len});
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads the same count from both sides, so the lengths must match first; its time
  // does not depend on where the contents differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string newSecret() {
  return base64url(randomBytes(32));
}

// Rejection sampling keeps every digit uniform.
static uint32_t uniformBelow(uint32_t bound) {
  // A multiple of bound, which must not be 0. For bound 10 it is 4294967290: the six values from
  // there up are drawn again, or the remainders 0 to 5 would come up slightly more often.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
  for (;;) {
    std::string b = randomBytes(4);
    uint32_t v = 0;
    for (unsigned char c : b) v = (v << 8) | c;
    if (v < limit) return v % bound;
  }
}

std::string newDigitCode(int digits) {
  std::string out;
  for (int i = 0; i < digits; ++i) out += static_cast<char>('0' + uniformBelow(10));
  return out;
}

// len counts the random part alone, and the prefix comes on top; ten characters give 36^10, about
// 3.7e15, possible ids.
std::string newId(std::string_view prefix, int len) {
  static const char* abc = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out(prefix);
  for (int i = 0; i < len; ++i) out += abc[uniformBelow(36)];
  return out;
}

bool isSafeId(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool isSafeRecordId(std::string_view s) {
  if (!isSafeId(s)) return false;
  if (s == "__proto__" || s == "constructor" || s == "prototype") return false;
  // "0" and "42" are refused, but "007" passes: JavaScript objects list canonical integer keys in
  // numeric order ahead of the others, which would lose the insertion order.
  bool allDigits = true;
  for (char c : s) allDigits = allDigits && c >= '0' && c <= '9';
  if (allDigits && (s == "0" || s[0] != '0')) return false;  // canonical integer
  return true;
}

// Reads the wall clock, which can be set back, so a later call may return a smaller value.
int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace qv
