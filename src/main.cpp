/*
 * Runs the shell; a start-up exception is printed and ends in exit code 101.
 */
#include <cstdio>
#include <exception>

#include "core/run_shell.hpp"

int main() {
  try {
    qv::runShell();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  return qv::kStartupFailureExit;
}
