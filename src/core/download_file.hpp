#pragma once
// Where a file the page downloads is saved: a name safe for the file system,
// in the download folder, never over an existing file.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace qv {

// The longest file name, in bytes, that the file systems in use take.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The page's suggested name without "/", "\" or NUL (each becomes "_") and
// without leading dots; "download" when nothing is left. A name over
// kMaxFileNameBytes is cut before its extension, never inside a UTF-8 sequence.
std::string safeDownloadName(std::string_view suggested);

// Creates an empty file for the name in dir, adding " (2)", " (3)"… before the
// extension while the name is taken (cutting more of the name for the number to
// fit), and answers its path; creating it at once keeps two downloads from
// taking the same name. Nothing, with the reason in error, when dir cannot be written.
std::optional<std::filesystem::path> reserveDownloadPath(const std::filesystem::path& dir, std::string_view suggested,
                                                         std::error_code& error);

}  // namespace qv
