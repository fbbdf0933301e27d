/*
 * Tests UINTSclaleTo and MediaSpeedParam. UINTSclaleTo keeps a raw unsigned value plus a copy
 * computed as raw times scale plus offset, and MediaSpeedParam integrates that scaled value over
 * time. The parameter observes itself after its undo controller, so any announced change, an undo
 * write-back included, refreshes the scaled copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/MediaSpeedParam.h"
#include "document/UINTSclaleTo.h"
#include "tests/support/change_counter.h"

namespace {

using Counter = ChangeCounter<>;

struct ByteCase {
  float scale, offset;
  unsigned raw;
  unsigned char scaled;
};

TEST(UINTSclaleTo, ByteKeepsLowEightBitsOfTheTruncatedValue) {
  const ByteCase cases[] = {
      {-2.55f, 255.0f, 0, 255},    {-2.55f, 255.0f, 50, 127},  // 127.5 truncated
      {-2.55f, 255.0f, 100, 0},    {-2.55f, 255.0f, 101, 254},  // trunc(-2.55) = -2
      {1.0f, 0.0f, 256, 0},        {1.0f, -1.0f, 0, 255},
      {1.0f, 0.0f, 0xFFFFFFFFu, 0},  // beyond 32 bits: the integer indefinite, low byte 0
  };
  // For 101: 101 × -2.55 + 255 = -2.55, truncated to -2, whose low byte is 254; for 0 with offset
  // -1, the result -1 gives 255.
  for (const auto& c : cases) {
    UINTSclaleTo<unsigned char> p;
    p.SetScale(c.scale, c.offset);
    p.Set(c.raw);
    EXPECT_EQ(p.scaled(), c.scaled) << c.scale << " " << c.offset << " " << c.raw;
  }
}

TEST(UINTSclaleTo, FloatReadsTheRawValueAsUnsigned) {
  struct Case {
    float scale, offset;
    unsigned raw;
    float scaled;
  } const cases[] = {
      {1.0f, 0.0f, 0xFFFFFFFFu, 4294967296.0f},
      {0.01f, 0.0f, 120, 1.2f},
      {-0.009f, 1.0f, 88, 0.208f},
      {-0.01f, 0.0f, 0x80000000u, -21474836.48f},
      {1.0f / 60, 0.0f, 30, 0.5f},
  };
  for (const auto& c : cases) {
    UINTSclaleTo<float> p(c.scale, c.offset, c.raw);
    // 0xFFFFFFFF reads as 4294967295, which rounds to 2^32 as a float; 0x80000000 stays positive
    // until the negative scale is applied.
    EXPECT_FLOAT_EQ(p.scaled(), c.scaled) << c.raw;
  }
}

TEST(UINTSclaleTo, ObserversAreUndoThenSelfAndChangesFollow) {
  UINTSclaleTo<float> p;
  ASSERT_EQ(p.Observers().size(), 2u);
  EXPECT_EQ(p.Observers()[0], &p.undo());
  EXPECT_EQ(p.Observers()[1], static_cast<MediaControl*>(&p));
  EXPECT_EQ(p.scaled(), 0.0f);

  p.SetScale(0.5f, 1.0f);
  // SetScale recomputes at once: 0 × 0.5 + 1 = 1.
  EXPECT_EQ(p.scaled(), 1.0f);
  p.undo().Checkpoint();
  p.Set(4);
  // 4 × 0.5 + 1 = 3.
  EXPECT_EQ(p.scaled(), 3.0f);
  p.undo().Undo();  // the write-back reaches the scaled copy
  EXPECT_EQ(p.Get(), 0u);
  EXPECT_EQ(p.scaled(), 1.0f);
}

TEST(UINTSclaleTo, CopyAnnouncesANonZeroRawValueInTheCopy) {
  UINTSclaleTo<float> a(0.02f, 0.0f, 75);
  UINTSclaleTo<float> b(a);
  EXPECT_EQ(b.Get(), 75u);
  // 75 × 0.02 = 1.5.
  EXPECT_FLOAT_EQ(b.scaled(), 1.5f);
  EXPECT_EQ(b.undo().current(), 75u);
  EXPECT_TRUE(b.undo().history().Entries().empty());
  ASSERT_EQ(b.Observers().size(), 2u);
  EXPECT_EQ(b.Observers()[1], static_cast<MediaControl*>(&b));

  Counter listener(&b);
  UINTSclaleTo<float> c(0.5f, 3.0f, 0);
  c.CopyFrom(b);  // scale changes and the raw value differs: one announcement
  EXPECT_FLOAT_EQ(c.scaled(), 1.5f);
  b.CopyFrom(c);  // same values: nobody told
  // The listener is on b, so c's copy never reaches it and b's own copy changes nothing.
  EXPECT_EQ(listener.calls, 0);
}

TEST(UINTSclaleTo, ObserverOutlivingTheParameterIsDetached) {
  auto* p = new MediaFloat<unsigned int>(3.0f, 0.0f, 2);
  EXPECT_FLOAT_EQ(p->scaled(), 6.0f);
  Counter c(p);
  delete p;
  EXPECT_EQ(c.param(), nullptr);
}

TEST(MediaSpeedParam, AdvanceIntegratesClampedSteps) {
  MediaSpeedParam s(0.02f, 0.0f, 50);  // 1.0 per second
  s.Advance(3.0f);                      // first call: clamped to 0.2 s
  EXPECT_FLOAT_EQ(s.step(), 0.2f);
  // The position grows by the scaled value times the step: 1.0 × 0.2.
  EXPECT_FLOAT_EQ(s.position(), 0.2f);
  s.Advance(3.1f);
  EXPECT_NEAR(s.step(), 0.1f, 1e-6);
  EXPECT_NEAR(s.position(), 0.3f, 1e-6);
  EXPECT_EQ(s.lastTime(), 3.1f);

  s.SetClock(0.0f, 1.0f, 5.0f);
  s.Advance(0.1f);  // time went backwards: no step
  // The new time is kept even though no step was taken.
  EXPECT_EQ(s.lastTime(), 0.1f);
  EXPECT_EQ(s.step(), 0.0f);
  EXPECT_EQ(s.position(), 1.0f);

  // The copy keeps the position and the last time, not only the scaled value.
  MediaSpeedParam copy(s);
  EXPECT_EQ(copy.position(), 1.0f);
  EXPECT_EQ(copy.lastTime(), 0.1f);
  EXPECT_FLOAT_EQ(copy.scaled(), 1.0f);
}

}  // namespace
