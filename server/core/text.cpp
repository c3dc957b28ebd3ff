/*
 * Validates, counts and cuts UTF-8 text. charLength decides whether a well-formed character starts
 * at an index, and validUtf8 and withoutInvalidUtf8 walk the text by its answer. charCount and
 * firstChars just skip continuation bytes, so they rely on text that is already valid.
 */
#include "core/text.hpp"

namespace qv {

namespace {

// Length of the well-formed character at s[i], or 0.
size_t charLength(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF)
    n = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else
    return 0;
  if (i + n > s.size() || byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

bool validUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = charLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

size_t charCount(std::string_view s) {
  size_t count = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::string firstChars(const std::string& s, size_t max) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // i is where the first character too many starts, so the cut falls between characters: "éa"
    // with max 1 is cut at byte 2.
    if (count++ == max) return s.substr(0, i);
  }
  return s;
}

std::string withoutInvalidUtf8(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t n = charLength(s, i);
    if (n == 0) {
      // Skips one byte only, so a good character right after a broken lead byte survives.
      ++i;
      continue;
    }
    out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace qv
