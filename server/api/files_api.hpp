#pragma once
// Uploaded files: the bytes live under a generated id in the data folder (the
// uploaded name is display text only); the record lives in the event.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "api/http_types.hpp"
#include "api/part_file.hpp"
#include "auth/auth.hpp"
#include "event/hub.hpp"

namespace qv {

inline constexpr size_t kDefaultUploadLimit = 25u << 20;

class EventFiles {
 public:
  // Parts of uploads a killed process left behind are removed.
  EventFiles(std::filesystem::path dir, size_t limit, Hub& hub);

  size_t limit() const { return limit_; }
  Answer tooLarge() const;
  // Why an upload of `size` bytes with this query would be refused (size,
  // name, membership, attachment), or none: known before its bytes are read.
  std::optional<Answer> refusal(const std::string& eventId, const User& user, const std::string& query, size_t size);
  // Where an upload's body is written as it arrives, once its header passed refusal().
  std::shared_ptr<PartFile> newPart(const std::string& eventId);
  // Stores the upload whose body is in `req.bodyFile` (or, when none, in `req.body`).
  Answer upload(const std::string& eventId, const User& user, const HttpRequest& req);
  HttpResponse download(const std::string& eventId, const std::string& fileId, const User& user);
  void removeEvent(const std::string& eventId);

 private:
  std::filesystem::path dir_;
  size_t limit_;
  Hub& hub_;
};

// The display name of an upload: no folders, no control characters.
std::string uploadName(const std::string& raw);
// The stored type: a well-formed "type/subtype", else octet-stream.
std::string uploadType(const std::string& contentType);
// "attachment; filename*=UTF-8''…" or "inline" for safe image types.
std::string dispositionFor(const std::string& type, const std::string& name);

}  // namespace qv
