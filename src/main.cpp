#include <cstdio>
#include <exception>

#include "core/run_shell.h"

int main() {
  try {
    quorvel::runShell();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  return quorvel::kStartupFailureExit;
}
