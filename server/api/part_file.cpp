/*
 * Collects an upload in a ".part" file beside its target. An open fd_ means the part is still ours
 * to remove: keep() and discard() both set it to -1, which makes the destructor's discard() do
 * nothing afterwards.
 */
#include "api/part_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qv {

PartFile::PartFile(std::filesystem::path target) : target_(std::move(target)), temp_(target_.string() + ".part") {
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  failed_ = fd_ < 0;
}

PartFile::~PartFile() {
  discard();
}

void PartFile::write(const char* data, size_t size) {
  size_ += size;
  // One call may take only some bytes: if 60 of 100 go out, the next round sends 40 from data +
  // 60.
  while (!failed_ && size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n <= 0)
      failed_ = true;
    else {
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
}

bool PartFile::keep() {
  if (fd_ < 0) return false;
  // Flushed before the rename, so the target name does not appear ahead of its bytes.
  const bool ok = !failed_ && ::fsync(fd_) == 0 && std::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    discard();
    return false;
  }
  ::close(fd_);
  fd_ = -1;
  // The rename is an entry in the folder, which needs its own flush to outlast a power cut;
  // failure here does not undo the keep.
  int dirFd = ::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

void PartFile::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  std::remove(temp_.c_str());
}

void removeUnfinishedParts(const std::filesystem::path& filesDir) {
  std::error_code ec;
  for (const auto& folder : std::filesystem::directory_iterator(filesDir, ec)) {
    if (!folder.is_directory(ec)) continue;
    std::error_code inner;
    for (const auto& file : std::filesystem::directory_iterator(folder.path(), inner))
      if (file.path().extension() == ".part") std::filesystem::remove(file.path(), inner);
  }
}

}  // namespace qv
