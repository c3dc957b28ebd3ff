#include "core/download_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qv {

namespace {

// The longest character UTF-8 writes: a cut name keeps room for at least one.
constexpr std::size_t kMaxCharBytes = 4;

bool continuesUtf8Sequence(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// At most max bytes of text, ending on a character's boundary.
std::string_view cutToBytes(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t end = max;
  while (end > 0 && continuesUtf8Sequence(text[end])) --end;
  return text.substr(0, end);
}

// The n-th name tried for a safe name: the name itself, then "plan (2).csv", cut to fit.
std::string numberedDownloadName(std::string_view safeName, int n) {
  const std::string number = n == 1 ? "" : " (" + std::to_string(n) + ")";
  // The number goes before the extension; a name that is all extension keeps it whole, and an
  // extension too long to leave room for the rest is cut like the rest.
  const auto dot = safeName.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && dot != 0 &&
                            number.size() + (safeName.size() - dot) + kMaxCharBytes <= kMaxFileNameBytes;
  const std::string_view stem = hasExtension ? safeName.substr(0, dot) : safeName;
  const std::string_view extension = hasExtension ? safeName.substr(dot) : "";
  const std::size_t room = kMaxFileNameBytes - number.size() - extension.size();
  std::string name(cutToBytes(stem, room));
  return name.append(number).append(extension);
}

}  // namespace

std::string safeDownloadName(std::string_view suggested) {
  std::string name;
  for (char c : suggested) name += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
  name.erase(0, name.find_first_not_of('.'));
  return numberedDownloadName(name.empty() ? "download" : name, 1);
}

std::optional<std::filesystem::path> reserveDownloadPath(const std::filesystem::path& dir, std::string_view suggested,
                                                         std::error_code& error) {
  const std::string name = safeDownloadName(suggested);
  for (int n = 1; n < 10000; ++n) {
    const auto path = dir / numberedDownloadName(name, n);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      error.clear();
      return path;
    }
    if (errno != EEXIST) {
      error.assign(errno, std::system_category());
      return std::nullopt;
    }
  }
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

}  // namespace qv
