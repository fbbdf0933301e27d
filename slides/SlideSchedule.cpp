#include "slides/SlideSchedule.h"

float FadeOverlayAlpha(float e, const SlideDurations& d) {
  const float fadeIn = static_cast<float>(d.fadeIn);
  if (e < fadeIn) return (fadeIn - e) / fadeIn;
  const float h = static_cast<float>(d.fadeIn + d.hold);
  // A zero fade-out has no darkening: the slide switches at the first frame past h.
  if (e > h && d.fadeOut > 0) {
    const float a = (e - h) / static_cast<float>(d.fadeOut);
    return a < 1.0f ? a : 1.0f;
  }
  return 0.0f;
}
