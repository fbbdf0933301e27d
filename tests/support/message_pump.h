// Waiting for what arrives through the thread's message queue: the queue is dispatched
// while the test waits.
#pragma once

#include <chrono>

#include "platform/win32/winuser.h"
#include "tests/support/patience.h"

namespace sw_test {

// Dispatches every message waiting until done() holds; whether it held within what is
// left of the test's patience.
template <class F>
bool PumpMessagesUntil(F done, std::chrono::milliseconds poll = std::chrono::milliseconds(10)) {
  return WaitUntil([&] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return done();
  }, PatienceLeft(), poll);
}

}  // namespace sw_test
