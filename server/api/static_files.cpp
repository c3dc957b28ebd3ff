/*
 * Maps a request path to a file under the client folder and builds the response for it.
 * clientFilePath refuses paths that could leave the folder, and serveClientFile then decides
 * between the file, the app page and a 404. The caching headers depend on which of these was
 * chosen.
 */
#include "api/static_files.hpp"

#include <map>

namespace qv {

std::optional<std::filesystem::path> clientFilePath(const std::filesystem::path& root, const std::string& rawPath) {
  // Decoded before the checks, so "%2e%2e" is judged as "..".
  const std::string path = percentDecode(rawPath, false);
  if (path.empty() || path[0] != '/') return std::nullopt;
  if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return std::nullopt;
  std::filesystem::path out = root;
  if (path == "/") return out / "index.html";
  for (const auto& seg : pathSegments(path)) {
    // Refusing a leading dot covers "." and ".." as well as hidden files: "/a/../b" stops at its
    // second segment.
    if (seg.empty() || seg[0] == '.') return std::nullopt;
    out /= seg;
  }
  return out;
}

std::string contentTypeFor(const std::filesystem::path& file) {
  static const std::map<std::string, std::string> types = {{".html", "text/html; charset=utf-8"},
                                                           {".js", "text/javascript; charset=utf-8"},
                                                           {".mjs", "text/javascript; charset=utf-8"},
                                                           {".css", "text/css; charset=utf-8"},
                                                           {".svg", "image/svg+xml"},
                                                           {".png", "image/png"},
                                                           {".json", "application/json"},
                                                           {".webmanifest", "application/manifest+json"},
                                                           {".wasm", "application/wasm"},
                                                           {".ico", "image/x-icon"},
                                                           {".txt", "text/plain; charset=utf-8"}};
  // The lookup uses the last extension and is case-sensitive: "app.min.js" finds ".js", while
  // "logo.PNG" falls to the octet-stream default.
  auto it = types.find(file.extension().string());
  return it == types.end() ? "application/octet-stream" : it->second;
}

static HttpResponse notFound() {
  HttpResponse r;
  r.status = 404;
  r.contentType = "text/plain; charset=utf-8";
  r.body = "Not found";
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return r;
}

HttpResponse serveClientFile(const std::filesystem::path& root, const std::string& rawPath) {
  auto file = clientFilePath(root, rawPath);
  if (!file) return notFound();
  std::error_code ec;
  // Looks at the path as sent, before decoding.
  const bool isAsset = rawPath.rfind("/assets/", 0) == 0;
  // With ec given, a file system error does not throw and counts as no such file.
  if (!std::filesystem::is_regular_file(*file, ec)) {
    // Routes live in the hash, so any other path shows the app; assets never do.
    if (isAsset) return notFound();
    // Reassigning file makes the type and cache rules below follow the page actually sent:
    // "/some/route" goes out as HTML with no-cache.
    file = root / "index.html";
    if (!std::filesystem::is_regular_file(*file, ec)) return notFound();
  }
  // Sent from disk as the reader takes it: a slow reader holds a small piece, not a copy.
  HttpResponse r;
  r.bodyFile = BodyFile::open(*file);
  if (!r.bodyFile) return notFound();
  r.contentType = contentTypeFor(*file);
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  const std::string name = file->filename().string();
  // Assets may be cached for a year (365 * 86400 = 31536000 seconds) without asking again, so
  // changed content needs a new file name. The page and sw.js are checked with the server on each
  // use, which lets a new build show up.
  if (isAsset)
    r.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
  else if (name == "index.html" || name == "sw.js")
    r.headers.emplace_back("Cache-Control", "no-cache");
  return r;
}

}  // namespace qv
