/*
 * Checks that runOnThread applies the given name and stack size, waits for the work, and throws
 * when the thread cannot be made.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <system_error>

#include "platform/platform.hpp"

namespace qv {
namespace {

TEST(ContextThread, RunsTheWorkOnANamedThreadWithTheGivenStackAndWaits) {
  std::size_t stack = 0;
  char name[16] = {};
  // The work writes to this test's locals by reference, so the call must not return before it
  // ends.
  platform::runOnThread("app-context", 8 * 1024 * 1024, [&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), name, sizeof name);
  });
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_STREQ(name, "app-context");
}

TEST(ContextThread, ReportsAThreadThatCannotBeCreated) {
  bool ran = false;
  // A stack of 2^62 bytes exceeds the address space, so creation fails before the work runs.
  EXPECT_THROW(platform::runOnThread("too-big", std::size_t{1} << 62, [&] { ran = true; }), std::system_error);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace qv
