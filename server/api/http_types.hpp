#pragma once
// Plain request and answer records, so the routes stay free of the network library.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class PartFile;

struct HttpRequest {
  std::string method;                          // upper case
  std::string path;                            // raw, still percent-encoded, without the query
  std::string query;                           // after "?", raw
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  bool hasLength = false;  // Content-Length (or chunked) was given
  std::string clientAddr;
  std::string localAddr;                         // "address:port" the connection reached ("[v6]:port")
  std::shared_ptr<PartFile> bodyFile = nullptr;  // an upload's body, written to disk as it arrived (`body` stays empty)

  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// A file whose bytes are an answer's body, written from disk a piece at a
// time as the peer reads them: a download left unread holds one piece, not the file.
class BodyFile {
 public:
  // Null when the file cannot be opened for reading.
  static std::shared_ptr<BodyFile> open(const std::filesystem::path& path);
  explicit BodyFile(int fd) : fd_(fd) {}
  ~BodyFile();
  BodyFile(const BodyFile&) = delete;
  BodyFile& operator=(const BodyFile&) = delete;
  // The open descriptor, from now on the caller's to close.
  int release();

 private:
  int fd_;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::shared_ptr<BodyFile> bodyFile;  // when set, the body instead of `body`
};

// One query parameter, percent-decoded ("" when absent).
std::string queryParam(const std::string& query, const std::string& name);
std::string percentDecode(const std::string& s, bool plusIsSpace);
// The segments of an absolute path after its leading "/" ("/a//b/" gives "a", "", "b", "").
std::vector<std::string> pathSegments(const std::string& path);
// The route as it may be logged: no query, secret segments masked.
std::string loggableRoute(const std::string& path);

}  // namespace qv
