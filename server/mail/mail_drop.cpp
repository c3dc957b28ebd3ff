/*
 * Composes a plain-text mail and leaves it as one .eml file; until the final rename it bears a
 * leading dot and a .tmp ending, so a reader taking only .eml names never meets a half-written
 * message.
 */
#include "mail/mail_drop.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <stdexcept>

#include "core/secrets.hpp"

namespace qv {

MailDrop::MailDrop(std::filesystem::path dir) : dir_(std::move(dir)) {
  std::filesystem::create_directories(dir_);
}

void MailDrop::send(const std::string& to, const std::string& subject, const std::string& body) {
  char date[64];
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  const std::string text = "From: Quorvel <no-reply@quorvel.local>\r\nTo: " + to + "\r\nSubject: " + subject +
                           "\r\nDate: " + date + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body;
  const std::string name = std::to_string(nowMs()) + "-" + newId("", 8) + ".eml";
  const auto tmp = dir_ / ("." + name + ".tmp");
  // O_EXCL makes a name clash fail rather than overwrite, and 0600 keeps the file to the service's
  // own user.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) throw std::runtime_error("mail drop not writable");
  // A short write counts as failure, just like a failed flush.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    std::filesystem::remove(tmp);
    throw std::runtime_error("mail drop write failed");
  }
  std::filesystem::rename(tmp, dir_ / name);
}

}  // namespace qv
