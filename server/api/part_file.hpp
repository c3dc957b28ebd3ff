#pragma once
// An upload's bytes on their way to disk: written to "<target>.part" as they
// arrive and moved to the target once complete. A part never kept (a refused
// or cut-off upload) is removed with its object; one left by a killed process
// is removed at the next start.
#include <cstdint>
#include <filesystem>
#include <string>

namespace qv {

class PartFile {
 public:
  explicit PartFile(std::filesystem::path target);
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // A failed write (a full disk) makes keep() fail; the caller need not stop sending.
  void write(const char* data, size_t size);
  uint64_t size() const { return size_; }
  const std::filesystem::path& target() const { return target_; }
  // Flushes the bytes to disk and moves them to the target; false when any
  // write failed or the move did not happen (the part is removed then).
  bool keep();

 private:
  void discard();

  std::filesystem::path target_;
  std::string temp_;
  int fd_ = -1;
  uint64_t size_ = 0;
  bool failed_ = false;
};

// Removes the parts of uploads cut off by a killed process (every "*.part"
// one folder down, where event folders keep their files).
void removeUnfinishedParts(const std::filesystem::path& filesDir);

}  // namespace qv
