// How long a test waits for something it needs to happen: the program's first frames,
// its end, a file its child writes, a sound reaching the disk, a window event. A test
// waits for the event itself and goes on as soon as it comes; the deadline is there only
// so that a fault ends the test instead of hanging it. It is far longer than the slowest
// test takes (under the sanitizers) on a machine busy with other work, so that no test
// measures speed: that is the benchmarks' work.
//
// One patience covers a whole test: every wait draws on what is left of it. A test whose
// events never come therefore ends, each wait with its own message, inside ctest's
// per-test timeout of 600 s (scripts/test.sh) however many waits it has; the time between
// is for ending what the test started.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace sw_test {

inline constexpr double kPatienceSeconds = 420;

// A test run again inside another one (on an X server of its own) is given a shorter
// patience by the outer test through this variable, so that it ends with its own
// messages while the outer test still waits for it.
inline constexpr char kPatienceVariable[] = "SW_TEST_PATIENCE";

// This test's whole patience, in seconds.
inline double TestPatience() {
  if (const char* given = std::getenv(kPatienceVariable)) {
    char* end = nullptr;
    const double seconds = std::strtod(given, &end);
    if (end != given && seconds > 0) return std::min(seconds, kPatienceSeconds);
  }
  return kPatienceSeconds;
}

// What is left of the running test's patience; all of it outside a test.
inline double PatienceLeft() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return TestPatience();
  const std::chrono::system_clock::time_point started{std::chrono::milliseconds(test->result()->start_timestamp())};
  const std::chrono::duration<double> spent = std::chrono::system_clock::now() - started;
  return std::max(0.0, TestPatience() - spent.count());
}

// The environment entry that gives a test run inside this one its patience: what is left
// of ours, less the time the outer test needs to start the inner one and to see it end.
inline std::string InnerTestPatience() {
  constexpr double kOuterSeconds = 60;
  return std::string(kPatienceVariable) + "=" + std::to_string(std::max(1.0, PatienceLeft() - kOuterSeconds));
}

// Calls done() until it holds, or until `seconds` have passed (by default, until the
// test's patience runs out); whether it held. done() may do the work that brings the
// event about (pump a message queue, read a file).
template <class F>
bool WaitUntil(F done, double seconds = PatienceLeft(),
               std::chrono::milliseconds poll = std::chrono::milliseconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(poll);
  }
}

}  // namespace sw_test
