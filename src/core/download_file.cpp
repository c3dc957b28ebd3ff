#include "core/download_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qv {

std::string safeDownloadName(std::string_view suggested) {
  std::string name;
  for (char c : suggested) name += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
  name.erase(0, name.find_first_not_of('.'));
  return name.empty() ? "download" : name;
}

std::optional<std::filesystem::path> reserveDownloadPath(const std::filesystem::path& dir, std::string_view suggested) {
  const std::string name = safeDownloadName(suggested);
  // The number goes before the extension: "plan (2).csv"; a name that is all extension keeps it whole.
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  for (int n = 1; n < 10000; ++n) {
    const auto path = dir / (n == 1 ? name : stem + " (" + std::to_string(n) + ")" + ext);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace qv
