// Landscape pictures: a sky with sun and clouds, ridges of hills or forest from far to
// near with haze between them, and optionally a lake that mirrors what lies above it.
#pragma once

#include <vector>

#include "tools/picturegen/canvas.h"

namespace picturegen {

struct Ridge {
  float base = 0.6f;        // the ridge's mean top, as a fraction of the height from the top
  float amplitude = 0.08f;  // how far its outline wanders up and down
  float frequency = 3.0f;   // outline bumps across the picture's width
  float trees = 0;          // conifers per width unit; 0 for bare hills
  float treeHeight = 0.05f; // fraction of the height
  Colour shadow, lit;       // colour at the ridge's foot and on its sunny top
  float haze = 0;           // 0 crisp, 1 dissolved into the horizon colour
  // 0: across the whole picture; > 0: rises from below the horizon from u = start on;
  // < 0: sinks away after u = -start.
  float start = 0;
};

struct LandscapeStyle {
  unsigned seed = 1;
  Colour skyTop, skyHorizon;
  float sunX = 0.5f, sunY = 0.5f, sunRadius = 0.03f, sunGlow = 0.5f;
  Colour sunColour{1, 1, 1, 1};
  float cloudCover = 0.4f, cloudScale = 0.35f;
  Colour cloudLight{1, 1, 1, 1}, cloudShadow{0.6f, 0.6f, 0.7f, 1};
  std::vector<Ridge> ridges;  // far to near
  float waterLine = 0;        // fraction of the height; 0 for no water
  Colour waterTint{0.1f, 0.2f, 0.3f, 1};
  float mist = 0;             // valley mist between ridges
};

Canvas PaintLandscape(int width, int height, const LandscapeStyle& style);
// Where the landscape of this style shows water, at any size, for the mask of a screen
// effect that moves the water: white, clear down to `margin` of the height below the shore
// line and growing opaque over the next `margin`. An effect that shifts what it shows by
// up to `margin` then never draws sky or land across the shore line; the far water next to
// the shore, where waves look smallest, stays still.
Canvas PaintWaterMap(int width, int height, const LandscapeStyle& style, float margin);

}  // namespace picturegen
