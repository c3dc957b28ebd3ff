/*
 * Small helpers for the request and answer records: an owner for an open file descriptor, decoding
 * of queries and paths, and masking of secrets in logged routes. Queries are split before they are
 * decoded, so an encoded separator stays part of its value.
 */
#include "api/http_types.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <utility>

namespace qv {

std::shared_ptr<BodyFile> BodyFile::open(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor from leaking into a program started by exec.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd < 0 ? nullptr : std::make_shared<BodyFile>(fd);
}

BodyFile::~BodyFile() {
  if (fd_ >= 0) ::close(fd_);
}

int BodyFile::release() {
  // Leaving -1 behind stops the destructor from closing a descriptor the caller now owns.
  return std::exchange(fd_, -1);
}

std::string percentDecode(const std::string& s, bool plusIsSpace) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // Both digits must be there: "%41" gives "A", while "%4" and "%zz" are copied as they stand.
    if (c == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::string queryParam(const std::string& query, const std::string& name) {
  size_t pos = 0;
  while (pos <= query.size()) {
    size_t end = query.find('&', pos);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(pos, end - pos);
    size_t eq = pair.find('=');
    // The first match wins: "a=1&a=2" gives "1" for "a".
    if (percentDecode(pair.substr(0, eq), true) == name)
      return eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1), true);
    pos = end + 1;
  }
  return "";
}

std::vector<std::string> pathSegments(const std::string& path) {
  std::vector<std::string> out;
  size_t pos = 1;
  // The "<=" lets a trailing slash yield a last empty segment.
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    out.push_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

std::string loggableRoute(const std::string& path) {
  for (const char* secret : {"/api/rsvp/", "/api/ics/", "/api/invite/"}) {
    const std::string prefix = secret;
    if (path.rfind(prefix, 0) != 0) continue;
    // The code follows the prefix directly, so nothing after it is kept. The other routes keep
    // their event id: "/api/rsvp/e1/secret" is logged as "/api/rsvp/e1/…".
    if (prefix == "/api/invite/") return prefix + "…";
    auto slash = path.find('/', prefix.size());
    return path.substr(0, slash == std::string::npos ? path.size() : slash) + "/…";
  }
  return path;
}

}  // namespace qv
