// The program's rand() replayed beside it from its first state (seed 1), one step per
// draw, so a test can say which values the code under test must have drawn.
#pragma once

#include <cstdint>

namespace sw_test {

class RandReplay {
 public:
  // The next draw, 0 .. 32767.
  int operator()() {
    x_ = x_ * 214013u + 2531011u;
    return static_cast<int>((x_ >> 16) & 0x7FFFu);
  }
  // The next draw, left to be drawn.
  int Peek() const {
    RandReplay copy = *this;
    return copy();
  }
  // The next draw over 32767: 0 .. 1.
  float Rnd() { return static_cast<float>((*this)()) / 32767.0f; }
  // The next draw spread over a .. b.
  float Range(float a, float b) { return a + static_cast<float>((*this)()) / 32767.0f * (b - a); }
  // Whether the next draw is odd.
  bool Odd() { return ((*this)() & 1) != 0; }
  // Skips n draws.
  void Skip(int n) {
    for (int i = 0; i < n; ++i) (*this)();
  }

 private:
  std::uint32_t x_ = 1;
};

}  // namespace sw_test
