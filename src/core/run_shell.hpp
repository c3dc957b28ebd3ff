#pragma once
#include <stdexcept>

namespace qv {

// A start-up failure whose text goes to the error stream before exit 101.
struct StartupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr int kStartupFailureExit = 101;

// Makes the bridge key and script, registers the open-URL facility, builds the
// application context on its own thread, then runs the window's event loop.
[[noreturn]] void runShell();

}  // namespace qv
