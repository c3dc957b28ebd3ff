#pragma once
// The local mail drop: each outgoing message becomes one file in data/mail/.
#include <filesystem>
#include <string>

namespace qv {

class MailDrop {
 public:
  explicit MailDrop(std::filesystem::path dir);
  // Written to a temporary name, flushed, then renamed into place.
  void send(const std::string& to, const std::string& subject, const std::string& body);

 private:
  std::filesystem::path dir_;
};

}  // namespace qv
