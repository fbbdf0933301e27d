// Tests of X11-only paths (real GTK dialogs, preview embedding). The test command runs
// them under xvfb-run with SW_REQUIRE_DISPLAY set, so a missing X server fails them there;
// a test binary started by hand without a display runs the one test again under xvfb-run.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace sw_test {

// Runs one test of this binary again under a virtual X server; false when it cannot be
// done (no xvfb-run, or already inside such a run).
inline bool RerunUnderXvfb(const std::string& filter, int* status) {
  if (std::getenv("SW_UNDER_XVFB") || std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    return false;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = 0;
  const std::string cmd = std::string("SW_UNDER_XVFB=1 ASAN_OPTIONS=detect_leaks=0 xvfb-run -a '") + self +
                          "' --gtest_filter=" + filter + " >/dev/null 2>&1";
  *status = std::system(cmd.c_str());
  return true;
}

}  // namespace sw_test

// First statement of a test that needs an X server.
#define NEEDS_DISPLAY()                                                                    \
  if (!std::getenv("DISPLAY")) {                                                           \
    if (std::getenv("SW_REQUIRE_DISPLAY")) FAIL() << "no X server, although one is required"; \
    int status_ = 0;                                                                       \
    const auto* info_ = ::testing::UnitTest::GetInstance()->current_test_info();           \
    const std::string filter_ = std::string(info_->test_suite_name()) + "." + info_->name(); \
    if (!::sw_test::RerunUnderXvfb(filter_, &status_)) GTEST_SKIP() << "no display";       \
    EXPECT_EQ(status_, 0) << "the test failed under xvfb-run";                             \
    return;                                                                                \
  }

// The same for a fixture's SetUp: without an X server the test is skipped (failed when
// one is required).
#define SKIP_WITHOUT_DISPLAY()                                                             \
  if (!std::getenv("DISPLAY")) {                                                           \
    if (std::getenv("SW_REQUIRE_DISPLAY")) FAIL() << "no X server, although one is required"; \
    GTEST_SKIP() << "no X server";                                                         \
  }
