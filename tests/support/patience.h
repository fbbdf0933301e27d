// How long a test waits for something it needs to happen: the program's first frames,
// its end, a file its child writes, a sound reaching the disk, a window event. A test
// waits for the event itself and goes on as soon as it comes; the deadline is there only
// so that a fault ends the test instead of hanging it. It is far longer than the slowest
// build (under the sanitizers) takes on a machine busy with other work, so that no test
// measures speed: that is the benchmarks' work.
#pragma once

#include <chrono>
#include <thread>

namespace sw_test {

inline constexpr double kPatienceSeconds = 300;

// Calls done() until it holds, or until `seconds` have passed; whether it held. done()
// may do the work that brings the event about (pump a message queue, read a file).
template <class F>
bool WaitUntil(F done, double seconds = kPatienceSeconds,
               std::chrono::milliseconds poll = std::chrono::milliseconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(poll);
  }
}

}  // namespace sw_test
