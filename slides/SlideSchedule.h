// The slide show's clock: which slide is current, when it started, which comes next, and
// the alpha of the black overlay that fades each slide in and out. It knows nothing of
// drawing, so the timing can be checked on its own.
#pragma once

#include <cstddef>
#include <cstdint>

// A slide's durations in whole seconds.
struct SlideDurations {
  std::uint32_t fadeIn = 1;
  std::uint32_t fadeOut = 1;
  std::uint32_t hold = 10;
};

// Overlay alpha at e seconds after the slide started: opaque black fading out over fadeIn,
// clear over hold, darkening again over fadeOut. Sums wrap as unsigned 32-bit values.
float FadeOverlayAlpha(float e, const SlideDurations& d);

class SlideSchedule {
 public:
  // What one step did.
  struct Step {
    bool started = false;   // the first slide has just become current
    bool switched = false;  // the previous slide ended and current() has just changed
    float alpha = 0.0f;     // the overlay alpha for this frame
  };

  bool IsStarted() const { return started_; }
  std::size_t current() const { return current_; }
  std::size_t next() const { return next_; }
  float slideStart() const { return slideStart_; }

  // Advances to time t for a show of count slides; durationsOf(i) gives slide i's
  // durations. With no slide nothing starts. The first slide starts fadeIn seconds before
  // the first t, so it shows at once without its fade-in.
  template <class DurationsOf>
  Step Advance(float t, std::size_t count, DurationsOf&& durationsOf) {
    Step step;
    if (count == 0) return step;
    if (current_ >= count) current_ = 0;  // the show has lost slides: start again
    if (!started_) {
      started_ = true;
      current_ = 0;
      next_ = count > 1 ? 1 : 0;
      slideStart_ = t - static_cast<float>(durationsOf(std::size_t{0}).fadeIn);
      step.started = true;
      return step;  // alpha 0: the first slide shows clear
    }
    if (count < 2) return step;
    const SlideDurations d = durationsOf(current_);
    const std::uint32_t total = d.fadeIn + d.fadeOut + d.hold;
    if (t - slideStart_ > static_cast<float>(total)) {
      current_ = next_ < count ? next_ : 0;
      slideStart_ = t;
      next_ = current_ + 1 < count ? current_ + 1 : 0;
      step.switched = true;
    }
    // In the frame of a switch the durations are still those of the slide that ended.
    step.alpha = FadeOverlayAlpha(t - slideStart_, d);
    return step;
  }

 private:
  bool started_ = false;
  std::size_t current_ = 0;
  std::size_t next_ = 1;
  float slideStart_ = 0.0f;
};
