#pragma once
// The seam between the shell and the operating system: everything below is
// implemented once per platform (src/platform/gtk/ on Linux).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

#include "core/icon.hpp"

namespace qv {
struct ShellApp;
}

namespace qv::platform {

// A failure while building the window, web view or serving; exit 101.
struct ShellBuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string osName();

// Cryptographically secure random bytes; throws std::system_error.
void fillRandom(std::span<std::uint8_t> bytes);

// Runs work on a new named thread with the given stack and waits for it;
// throws std::system_error when the thread cannot be created.
void runOnThread(const char* name, std::size_t stackBytes, const std::function<void()>& work);

// Hands the address to the system's handler for its scheme; throws on failure.
void openWithSystemHandler(const std::string& url);

int systemIconSize();
RgbaImage decodePng(std::span<const std::uint8_t> png);

// Opens the windows, serves the page and the bridge, runs the event loop and
// returns its exit code; throws ShellBuildError when the build fails.
int runApplication(const ShellApp& app);

}  // namespace qv::platform
