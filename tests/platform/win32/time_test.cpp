/*
 * Checks the clock functions. The performance counter runs in nanoseconds on the same monotonic
 * clock as timeGetTime, and the wall-clock helpers read through a source that can be replaced. The
 * WallClock fixture installs FixedClock and forces TZ to UTC, so TimeOfDaySeconds and
 * GetLocalTimeOfDay see a known reading, then restores both.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/win32/time.h"

namespace {

TEST(Clock, CounterRunsInNanosecondsAgreeingWithTheTick) {
  LARGE_INTEGER freq, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&freq));
  EXPECT_EQ(freq.QuadPart, 1000000000);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  const DWORD tick = timeGetTime();
  Sleep(2);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  // Sleep(2) must advance the counter by at least 2,000,000 ns.
  EXPECT_GE(b.QuadPart - a.QuadPart, 2000000);
  // Both read the same monotonic clock: the tick is the counter in ms, modulo 2^32.
  const auto counterMs = static_cast<DWORD>(static_cast<unsigned long long>(a.QuadPart / 1000000));
  // The unsigned subtraction keeps the check valid across the 32-bit wrap, and since the tick is
  // read after a, the gap is small.
  EXPECT_LE(static_cast<DWORD>(tick - counterMs), 1000u);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

// The reading that FixedClock returns; each test sets it before calling.
WallClockReading g_reading;
WallClockReading FixedClock() { return g_reading; }

class WallClock : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    hadTz_ = tz != nullptr;
    if (hadTz_) oldTz_ = tz;
    setenv("TZ", "UTC", 1);
    // tzset makes the new TZ take effect for local-time conversions.
    tzset();
    SetWallClockForTesting(FixedClock);
  }
  void TearDown() override {
    SetWallClockForTesting(nullptr);
    if (hadTz_)
      setenv("TZ", oldTz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  bool hadTz_ = false;
  std::string oldTz_;
};

TEST_F(WallClock, TimeOfDayIsSecondsModuloThousandPlusMilliseconds) {
  struct Case {
    std::int64_t seconds;
    int ms;
    float want;
  } cases[] = {{1700000123, 250, 123.25f}, {1700000999, 999, 999.999f}, {2000, 0, 0.0f}, {-1, 500, 999.5f}};
  for (const Case& c : cases) {
    g_reading = {c.seconds, c.ms};
    EXPECT_FLOAT_EQ(TimeOfDaySeconds(), c.want) << c.seconds;
  }
}

TEST_F(WallClock, LocalTimeOfDayFollowsTheZone) {
  g_reading = {15 * 3600 + 30 * 60 + 30, 0};  // 1970-01-01 15:30:30 UTC
  LocalTimeOfDay t;
  ASSERT_TRUE(GetLocalTimeOfDay(&t));
  EXPECT_EQ(t.hour, 15);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.second, 30);

  // POSIX TZ offsets count west as positive, so UTC-2 is two hours ahead.
  setenv("TZ", "UTC-2", 1);  // two hours east
  tzset();
  ASSERT_TRUE(GetLocalTimeOfDay(&t));
  EXPECT_EQ(t.hour, 17);

  // A time the calendar cannot hold fails and keeps the previous reading.
  g_reading = {INT64_MAX / 2, 0};
  EXPECT_FALSE(GetLocalTimeOfDay(&t));
  EXPECT_EQ(t.hour, 17);
  EXPECT_EQ(t.minute, 30);
}

}  // namespace
