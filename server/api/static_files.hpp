#pragma once
// Browser mode: the built client served from a folder, never outside it.
#include <filesystem>
#include <optional>
#include <string>

#include "api/http_types.hpp"

namespace qv {

// The file a request path names inside `root`, or nullopt for a refused path
// ("..", dot-leading or empty segments, "\\", NUL).
std::optional<std::filesystem::path> clientFilePath(const std::filesystem::path& root, const std::string& rawPath);
HttpResponse serveClientFile(const std::filesystem::path& root, const std::string& rawPath);
std::string contentTypeFor(const std::filesystem::path& file);

}  // namespace qv
