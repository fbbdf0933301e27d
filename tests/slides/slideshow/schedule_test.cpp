/*
 * Runs SlideSchedule::Advance over a plain list of slide durations and checks when a show starts,
 * which slide is current, when it switches and the alpha of the black overlay at each time. Show
 * keeps the durations and the schedule together, and At hands Advance the slide count and a
 * callback that reads slide i's durations. FadeOverlayAlpha is also checked directly at chosen
 * elapsed times within one slide.
 */
#include <gtest/gtest.h>

#include <vector>

#include "slides/SlideSchedule.h"

namespace {

struct Show {
  std::vector<SlideDurations> slides;
  SlideSchedule schedule;
  // The lambda captures by reference, so durations changed in slides between calls are seen by the
  // next Advance.
  SlideSchedule::Step At(float t) {
    return schedule.Advance(t, slides.size(), [&](std::size_t i) { return slides[i]; });
  }
};

TEST(SlideSchedule, TwoDefaultSlidesFadeThroughBlackAndWrap) {
  Show show{{SlideDurations{}, SlideDurations{}}, {}};
  auto first = show.At(100.0f);
  EXPECT_TRUE(first.started);
  EXPECT_EQ(first.alpha, 0.0f);
  EXPECT_EQ(show.schedule.slideStart(), 99.0f);  // started fadeIn seconds early

  struct Case {
    float t;
    std::size_t current;
    bool switched;
    float alpha;
  };
  // slide 0 started at 99: clear to 110, darkening 110..111, switch past 111.
  const Case cases[] = {
      {100.5f, 0, false, 0.0f}, {110.0f, 0, false, 0.0f}, {110.5f, 0, false, 0.5f},
      {111.0f, 0, false, 1.0f}, {111.25f, 1, true, 1.0f}, {111.75f, 1, false, 0.5f},
      {112.25f, 1, false, 0.0f}, {123.0f, 1, false, 0.75f}, {123.5f, 0, true, 1.0f},
  };
  // The schedule keeps state between calls, so the cases must rise in time. Slide 1 starts at
  // 111.25, the time the switch was seen, not at 111. So its fade-in clears at 112.25, it darkens
  // from 122.25 to 123.25 (0.75 at 123), and the switch back comes at 123.5.
  for (const Case& c : cases) {
    auto step = show.At(c.t);
    EXPECT_EQ(show.schedule.current(), c.current) << c.t;
    EXPECT_EQ(step.switched, c.switched) << c.t;
    EXPECT_FLOAT_EQ(step.alpha, c.alpha) << c.t;
  }
}

// With a single slide its fade times pass again and again, yet the overlay stays clear and the
// index stays 0.
TEST(SlideSchedule, OneSlideNeverSwitchesNorDarkens) {
  Show show{{SlideDurations{2, 2, 1}}, {}};
  show.At(0.0f);
  for (float t : {1.0f, 4.0f, 5.5f, 50.0f, 1e6f}) {
    auto step = show.At(t);
    EXPECT_FALSE(step.switched);
    EXPECT_EQ(step.alpha, 0.0f);
    EXPECT_EQ(show.schedule.current(), 0u);
  }
}

TEST(SlideSchedule, EmptyShowNeverStarts) {
  Show show;
  auto step = show.At(3.0f);
  EXPECT_FALSE(step.started);
  EXPECT_FALSE(show.schedule.IsStarted());
}

TEST(SlideSchedule, ZeroLengthFades) {
  Show show{{SlideDurations{0, 0, 5}, SlideDurations{0, 0, 5}}, {}};
  show.At(10.0f);  // starts at 10
  EXPECT_EQ(show.At(10.0f).alpha, 0.0f);
  EXPECT_EQ(show.At(15.0f).alpha, 0.0f);
  auto step = show.At(15.5f);
  EXPECT_TRUE(step.switched);
  EXPECT_EQ(step.alpha, 0.0f);  // the ended slide had no fade-in either
  EXPECT_EQ(show.schedule.current(), 1u);
}

TEST(SlideSchedule, DurationSumWrapsAsUnsigned) {
  // 0xFFFFFFFF + 1 + 1 wraps to 1 second.
  Show show{{SlideDurations{0, 0xFFFFFFFFu, 2}, SlideDurations{}}, {}};
  show.At(0.0f);
  EXPECT_FALSE(show.At(1.0f).switched);
  EXPECT_TRUE(show.At(1.5f).switched);
}

TEST(FadeOverlayAlpha, ValuesAcrossASlide) {
  const SlideDurations d{2, 4, 3};  // in 0..2, hold 2..5, out 5..9
  struct Case {
    float e, alpha;
  };
  // Past the slide's whole length the alpha stays at 1 rather than wrapping back.
  for (Case c : {Case{0, 1}, Case{1, 0.5f}, Case{2, 0}, Case{5, 0}, Case{6, 0.25f}, Case{9, 1}, Case{20, 1}})
    EXPECT_FLOAT_EQ(FadeOverlayAlpha(c.e, d), c.alpha) << c.e;
}

}  // namespace
