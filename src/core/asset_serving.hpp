#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/asset_table.hpp"

namespace qv {

struct HttpAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::string header(std::string_view name) const;
};

// Answers a request of the page for its own origin from the embedded table.
HttpAnswer serveEmbeddedFile(const AssetTable& table, std::string_view address, std::string_view origin);

// MIME type by suffix, then by content signature, then by suffix again.
std::string mimeTypeFor(std::string_view requestedPath, std::string_view body);

// Percent-decodes; byte sequences that are not UTF-8 become U+FFFD.
std::string percentDecode(std::string_view text);

// "/" first, "/" and "\" separate segments, empty and "." segments dropped.
std::string normaliseLookupKey(std::string_view path);

}  // namespace qv
