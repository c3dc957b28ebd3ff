/*
 * Turns a page's request for its own origin into an answer from the embedded files.
 * serveEmbeddedFile strips the address down to a decoded path, tries a few table keys for it,
 * decompresses the entry found and labels it with a MIME type. The type comes from the suffix
 * where that is enough, otherwise from the first bytes of the body. The order of the signature
 * table matters, because the first match wins.
 */
#include "core/asset_serving.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

#include "core/origin.hpp"

namespace qv {

namespace {

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

struct SuffixType {
  std::string_view suffix;
  std::string_view type;
  // True when the suffix settles the type without a look at the body. When false, the content is
  // asked first and this type is the fallback.
  bool bySuffixAlone;
};

constexpr std::array kMimeBySuffix{
    SuffixType{"css", "text/css", true},
    SuffixType{"less", "text/css", true},
    SuffixType{"sass", "text/css", true},
    SuffixType{"styl", "text/css", true},
    SuffixType{"csv", "text/csv", true},
    SuffixType{"html", "text/html", true},
    SuffixType{"js", "text/javascript", true},
    SuffixType{"mjs", "text/javascript", true},
    SuffixType{"json", "application/json", true},
    SuffixType{"jsonld", "application/ld+json", true},
    SuffixType{"svg", "image/svg+xml", true},
    SuffixType{"txt", "text/plain", true},
    SuffixType{"ico", "image/vnd.microsoft.icon", false},
    SuffixType{"mp4", "video/mp4", false},
    SuffixType{"rtf", "application/rtf", false},
    SuffixType{"bin", "application/octet-stream", false},
};

const SuffixType* suffixEntry(std::string_view suffix) {
  for (const auto& entry : kMimeBySuffix)
    if (entry.suffix == suffix) return &entry;
  return nullptr;
}

// The size test comes first, so substr never starts past the end and a body shorter than the
// signature simply does not match.
bool startsWith(std::string_view body, std::string_view magic, std::size_t at = 0) {
  return body.size() >= at + magic.size() && body.substr(at, magic.size()) == magic;
}

using std::string_view_literals::operator""sv;

struct Signature {
  std::string_view type;
  bool (*matches)(std::string_view body);
};

// Skips leading white space, then looks for a known opening tag in any letter case. The tag must
// be followed by a space or '>', so "<b>" counts and "<bogus>" does not.
bool isHtml(std::string_view body) {
  std::size_t i = 0;
  while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
  static constexpr std::array kOpenings{"<!DOCTYPE HTML"sv,
                                        "<HTML"sv,
                                        "<HEAD"sv,
                                        "<SCRIPT"sv,
                                        "<IFRAME"sv,
                                        "<H1"sv,
                                        "<DIV"sv,
                                        "<FONT"sv,
                                        "<TABLE"sv,
                                        "<A"sv,
                                        "<STYLE"sv,
                                        "<TITLE"sv,
                                        "<B"sv,
                                        "<BODY"sv,
                                        "<BR"sv,
                                        "<P"sv,
                                        "<!--"sv};
  // Sixteen bytes are enough: the longest opening has 14, plus one for the byte after it.
  const std::string head = lowerAscii(body.substr(i, 16));
  for (std::string_view opening : kOpenings) {
    if (head.size() <= opening.size() || head.compare(0, opening.size(), lowerAscii(opening)) != 0) continue;
    const char next = head[opening.size()];
    if (next == ' ' || next == '>') return true;
  }
  return false;
}

// ISO media files start with a four-byte box size, then "ftyp" at 4 and the major brand at 8. Only
// that brand is compared, not the list of compatible ones after it.
bool isIsoMedia(std::string_view body, std::initializer_list<std::string_view> brands) {
  if (!startsWith(body, "ftyp", 4)) return false;
  for (std::string_view brand : brands)
    if (startsWith(body, brand, 8)) return true;
  return false;
}

// Common file signatures, most specific first; the last three recognise text.
const std::array kSignatures{
    Signature{"application/vnd.microsoft.portable-executable", [](std::string_view b) { return startsWith(b, "MZ"); }},
    Signature{"application/x-executable",
              [](std::string_view b) {
                // Split in two because E is a hex digit and would otherwise be read as part of the
                // \x7f escape.
                return startsWith(b,
                                  "\x7f"
                                  "ELF");
              }},
    Signature{"application/wasm", [](std::string_view b) { return startsWith(b, "\0asm"sv); }},
    Signature{"image/jpeg", [](std::string_view b) { return startsWith(b, "\xFF\xD8\xFF"); }},
    Signature{"image/png", [](std::string_view b) { return startsWith(b, "\x89PNG\r\n\x1a\n"); }},
    Signature{"image/gif", [](std::string_view b) { return startsWith(b, "GIF8"); }},
    Signature{"image/webp", [](std::string_view b) { return startsWith(b, "RIFF") && startsWith(b, "WEBP", 8); }},
    Signature{"image/tiff", [](std::string_view b) { return startsWith(b, "II*\0"sv) || startsWith(b, "MM\0*"sv); }},
    Signature{"image/bmp", [](std::string_view b) { return startsWith(b, "BM"); }},
    Signature{"image/vnd.microsoft.icon", [](std::string_view b) { return startsWith(b, "\0\0\x01\0"sv); }},
    Signature{"image/heif",
              [](std::string_view b) {
                return isIsoMedia(b, {"heic", "heix", "mif1"});
              }},
    Signature{"image/avif",
              [](std::string_view b) {
                return isIsoMedia(b, {"avif", "avis"});
              }},
    Signature{"video/mp4",
              [](std::string_view b) {
                return isIsoMedia(b, {"isom", "iso2", "mp41", "mp42", "avc1"});
              }},
    Signature{"video/webm", [](std::string_view b) { return startsWith(b, "\x1A\x45\xDF\xA3"); }},
    Signature{"audio/mpeg", [](std::string_view b) { return startsWith(b, "ID3"); }},
    Signature{"audio/ogg", [](std::string_view b) { return startsWith(b, "OggS"); }},
    Signature{"audio/x-flac", [](std::string_view b) { return startsWith(b, "fLaC"); }},
    Signature{"audio/x-wav", [](std::string_view b) { return startsWith(b, "RIFF") && startsWith(b, "WAVE", 8); }},
    Signature{"font/woff", [](std::string_view b) { return startsWith(b, "wOFF"); }},
    Signature{"font/woff2", [](std::string_view b) { return startsWith(b, "wOF2"); }},
    Signature{"font/ttf", [](std::string_view b) { return startsWith(b, "\0\x01\0\0\0"sv); }},
    Signature{"font/otf", [](std::string_view b) { return startsWith(b, "OTTO"); }},
    Signature{"application/zip", [](std::string_view b) { return startsWith(b, "PK\x03\x04"); }},
    Signature{"application/gzip", [](std::string_view b) { return startsWith(b, "\x1F\x8B\x08"); }},
    Signature{"application/x-bzip2", [](std::string_view b) { return startsWith(b, "BZh"); }},
    Signature{"application/x-7z-compressed", [](std::string_view b) { return startsWith(b, "7z\xBC\xAF\x27\x1C"); }},
    Signature{"application/x-xz",
              [](std::string_view b) {
                // Split for the same reason, as 7 is a hex digit; the sv suffix keeps the closing
                // NUL in the length.
                return startsWith(b,
                                  "\xFD"
                                  "7zXZ\0"sv);
              }},
    Signature{"application/zstd", [](std::string_view b) { return startsWith(b, "\x28\xB5\x2F\xFD"); }},
    Signature{"application/pdf", [](std::string_view b) { return startsWith(b, "%PDF"); }},
    Signature{"application/vnd.sqlite3", [](std::string_view b) { return startsWith(b, "SQLite format 3\0"sv); }},
    Signature{"text/html", isHtml},
    Signature{"text/xml", [](std::string_view b) { return startsWith(b, "<?xml "); }},
    Signature{"text/x-shellscript", [](std::string_view b) { return startsWith(b, "#!"); }},
};

std::optional<std::string_view> sniff(std::string_view body) {
  for (const auto& signature : kSignatures)
    if (signature.matches(body)) return signature.type;
  return std::nullopt;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence at text[i], or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length;
  std::uint32_t min;
  if ((lead & 0xE0) == 0xC0)
    length = 2, min = 0x80;
  else if ((lead & 0xF0) == 0xE0)
    length = 3, min = 0x800;
  else if ((lead & 0xF8) == 0xF0)
    length = 4, min = 0x10000;
  else
    return 0;
  if (i + length > text.size()) return 0;
  // Keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For E5 90
  // 8D the code goes 0x5, 0x150, 0x540D.
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Refuses overlong forms, values past the last code point and surrogate halves. C0 AF, for one,
  // yields 0x2F, below the minimum of 0x80.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string replaceInvalidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    if (const std::size_t length = utf8SequenceLength(bytes, i)) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out.append("\xEF\xBF\xBD");
      // Moves on one byte only, so a valid character right after a bad byte is kept; a cut E5 90
      // becomes two replacement characters.
      ++i;
    }
  }
  return out;
}

}  // namespace

// Header names compare without regard to case. The first match is returned, and an empty string
// when there is none, which looks the same as an empty value.
std::string HttpAnswer::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (lowerAscii(key) == lowerAscii(name)) return value;
  return {};
}

// Decodes to raw bytes first and checks UTF-8 at the end, because one character may be spread over
// several escapes: %C3%A9 is one é. Each escape is decoded once, so %2541 gives %41.
std::string percentDecode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A percent sign without two hex digits after it is kept as it stands, as in "50%" or "%2".
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return replaceInvalidUtf8(bytes);
}

// The table compares keys byte for byte, so different spellings must end in one form: "a//b\.\c"
// becomes "/a/b/c". A ".." segment gets no special treatment and stays in the key.
std::string normaliseLookupKey(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // With <= a path ending in a separator makes one last pass with an empty segment; start then
  // moves past the size and ends the loop.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      key += '/';
      key += segment;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::string mimeTypeFor(std::string_view requestedPath, std::string_view body) {
  const std::size_t dot = requestedPath.rfind('.');
  // Without a dot the whole path serves as the suffix.
  const std::string suffix = lowerAscii(dot == std::string_view::npos ? requestedPath : requestedPath.substr(dot + 1));
  const SuffixType* known = suffixEntry(suffix);
  if (known && known->bySuffixAlone) return std::string(known->type);
  if (const auto sniffed = sniff(body); sniffed && *sniffed != "text/plain") return std::string(*sniffed);
  if (known) return std::string(known->type);
  return "text/html";
}

HttpAnswer serveEmbeddedFile(const AssetTable& table, std::string_view address, std::string_view origin) {
  // Cut before decoding, so an escaped %3F stays part of the path.
  address = address.substr(0, address.find_first_of("?#"));
  // A request to another host under the scheme asks for no path of ours.
  std::string_view rest = pathOnOrigin(address, origin).value_or(std::string_view{});
  if (rest.ends_with('/')) rest.remove_suffix(1);
  std::string requested = percentDecode(rest);
  // The first character, the slash, is dropped: "/guests/" ends up as "guests", while "/" has
  // become empty and asks for index.html.
  requested = requested.empty() ? "index.html" : requested.substr(1);

  const AssetEntry* entry = nullptr;
  for (const std::string& candidate :
       {requested, requested + ".html", requested + "/index.html", std::string("index.html")}) {
    // Stops at the first hit. For "guests" the keys are /guests, /guests.html, /guests/index.html
    // and last /index.html, so an unknown path gets the start page.
    if ((entry = table.find(normaliseLookupKey(candidate)))) break;
  }

  HttpAnswer answer;
  answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  if (!entry) {
    // Reached only when the table lacks /index.html as well.
    answer.status = 500;
    answer.headers.emplace_back("Content-Type", "text/plain");
    answer.body = "asset not found: " + requested;
    return answer;
  }
  // Throws when the stream is damaged; the exception passes to the caller.
  answer.body = decodeEntry(*entry);
  // The type follows the requested path, not the key found: "guests" has no known suffix, so the
  // body served for it decides.
  answer.headers.emplace_back("Content-Type", mimeTypeFor(requested, answer.body));
  return answer;
}

}  // namespace qv
