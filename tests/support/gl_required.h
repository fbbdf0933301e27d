// Tests that draw need an OpenGL context. On a developer's machine without one they are
// skipped; in CI (CI=true) they fail instead, so that a machine whose OpenGL broke cannot
// pass the pixel tests by skipping every one of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace sw_test {

inline bool RunningInCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string_view(ci) == "true";
}

}  // namespace sw_test

// Ends the current test (or SetUp) for want of an OpenGL context: a failure in CI, a skip
// elsewhere. `why` is streamed into the message.
#define SW_NO_GL_CONTEXT(why)                                                  \
  if (::sw_test::RunningInCi()) {                                              \
    GTEST_FAIL() << why << " (CI=true: the tests that draw need OpenGL)";      \
  } else                                                                       \
    GTEST_SKIP() << why
