/*
 * Tests FrameClock against injected time sources, given to Sources in the order frequency query,
 * counter query, millisecond timer. Each test calls Start first, then changes what the sources
 * return and checks app, elapsed and absolute time.
 */
#include <gtest/gtest.h>

#include "host/frame_clock.h"

namespace {

TEST(FrameClock, HighResolutionCounterMeasuresFromStart) {
  LONGLONG counter = 5000;
  FrameClock clock(FrameClock::Sources{
      [](LARGE_INTEGER* f) {
        f->QuadPart = 1000;
        return TRUE;
      },
      [&](LARGE_INTEGER* c) {
        c->QuadPart = counter;
        return TRUE;
      },
      [] { return DWORD{0}; }});
  clock.Start();
  // With a frequency of 1000, the counter moving from 5000 to 7500 is 2500 ticks, so 2.5 seconds
  // since Start.
  counter = 7500;
  EXPECT_FLOAT_EQ(clock.GetAppTime(), 2.5f);
  EXPECT_FLOAT_EQ(clock.GetElapsedTime(), 2.5f);
  // Elapsed time counts from the previous read at 7500, so 500 ticks give 0.5 s; absolute time is
  // the raw counter over the frequency, 8000 / 1000 = 8.0.
  counter = 8000;
  EXPECT_FLOAT_EQ(clock.GetElapsedTime(), 0.5f);
  EXPECT_DOUBLE_EQ(clock.GetAbsoluteTime(), 8.0);
}

TEST(FrameClock, WithoutACounterTheMillisecondTimerIsReadUnsigned) {
  DWORD ms = 0xFFFFFC18u;  // one second before the wrap
  FrameClock clock(FrameClock::Sources{[](LARGE_INTEGER*) { return FALSE; },
                                       [](LARGE_INTEGER*) { return FALSE; }, [&] { return ms; }});
  clock.Start();
  // Both counter queries fail, so the millisecond timer is used: 0xFFFFFFFF minus 0xFFFFFC18 is
  // 999 ms.
  ms = 0xFFFFFFFFu;
  EXPECT_NEAR(clock.GetAppTime(), 0.999f, 1e-3);
  EXPECT_NEAR(clock.GetAbsoluteTime(), 4294967.295, 1e-6);
}

TEST(FrameClock, FixedStepAdvancesOnlyPerFrame) {
  FrameClock clock;
  clock.SetFixedStep(0.04);
  clock.Start();
  EXPECT_FLOAT_EQ(clock.GetAppTime(), 0.0f);
  clock.FrameDone();
  clock.FrameDone();
  EXPECT_FLOAT_EQ(clock.GetAppTime(), 0.08f);
  EXPECT_FLOAT_EQ(clock.GetElapsedTime(), 0.08f);
  // Each read of elapsed time restarts it, so a second read with no FrameDone between gives zero.
  EXPECT_FLOAT_EQ(clock.GetElapsedTime(), 0.0f);
}

}  // namespace
