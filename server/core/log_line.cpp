/*
 * Adds the newline before locking, then writes and flushes under one process-wide mutex.
 */
#include "core/log_line.hpp"

#include <cstdio>
#include <mutex>

namespace qv {

void logLine(std::string line) {
  static std::mutex mu;
  line += '\n';
  std::lock_guard lock(mu);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace qv
