/*
 * Reads the key from an existing file, or generates one and stores it before returning it, so a
 * key that could not be saved is not handed out.
 */
#include "push/vapid_key_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace qv::push {

namespace {

void writePrivate(const std::filesystem::path& file, const std::string& pem) {
  const std::filesystem::path temp = file.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + temp.string());
  // A short write counts as failure, and the data is synced before the rename below.
  const bool written = ::write(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) throw std::runtime_error("cannot write " + temp.string());
  // The rename replaces the name in one step, so `file` does not appear half written.
  std::filesystem::rename(temp, file);
}

}  // namespace

EcKey loadOrCreateVapidKey(const std::filesystem::path& file) {
  if (std::filesystem::exists(file)) {
    std::ifstream in(file);
    std::stringstream pem;
    pem << in.rdbuf();
    try {
      return EcKey::fromPem(pem.str());
    } catch (const CryptoError&) {
      throw std::runtime_error(file.string() + " holds no usable push key; move it away to make a new one");
    }
  }
  EcKey key = EcKey::generate();
  writePrivate(file, key.privatePem());
  return key;
}

}  // namespace qv::push
