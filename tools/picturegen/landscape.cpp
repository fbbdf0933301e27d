/*
 * Paints a landscape into a float canvas in two passes, and builds an alpha mask of the water for
 * the same style. For each column, PaintLandscape first works out every ridge's top, with and
 * without trees. For each row above the shore it then starts from Sky and lets the ridges, listed
 * far to near, paint over it in turn. The lake pass needs the finished rows above the shore,
 * because it samples them as a mirror image. PaintWaterMap repeats only the shore arithmetic, so a
 * mask of any size lines up with a landscape of the same style.
 */
#include "tools/picturegen/landscape.h"

#include <algorithm>
#include <cmath>

#include "tools/picturegen/noise.h"

namespace picturegen {
namespace {

Colour Sky(const LandscapeStyle& s, float u, float v, float aspect) {
  // Vertical gradient, then the sun's glow and disc.
  const float t = std::pow(Clamp01(v / std::max(0.05f, s.waterLine > 0 ? s.waterLine : 0.75f)), 0.8f);
  Colour c = Mix(s.skyTop, s.skyHorizon, t);
  // The horizontal offset is scaled by the aspect ratio so the sun and its glow stay round on a
  // wide picture.
  const float dx = (u - s.sunX) * aspect, dy = v - s.sunY;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Two exponential falloffs: a tight one that scales with the sun's radius and a broad one 0.35
  // wide.
  const float glow = s.sunGlow * std::exp(-d / (s.sunRadius * 6)) + 0.35f * s.sunGlow * std::exp(-d / 0.35f);
  c = Mix(c, s.sunColour, Clamp01(glow));
  // The disc is fully white inside 0.85 of the radius and fades to nothing at the radius.
  const float disc = 1 - SmoothStep(s.sunRadius * 0.85f, s.sunRadius, d);
  c = Mix(c, Rgb(0xFFFDF0), disc);
  // Clouds: fractal noise stretched sideways, thinning towards the horizon and lit from
  // the sun's side.
  if (s.cloudCover > 0) {
    // Dividing v by a smaller scale makes the noise vary faster vertically, so cloud shapes come
    // out wider than they are tall.
    const float cu = u * aspect / s.cloudScale, cv = v / (s.cloudScale * 0.45f);
    const float n = Fractal(cu, cv, s.seed + 11, 6);
    const float fade = 1 - SmoothStep(0.45f, 0.95f, v / std::max(0.1f, s.waterLine > 0 ? s.waterLine : 0.7f));
    const float threshold = 1 - s.cloudCover;
    // Example: with cloudCover 0.4 the threshold is 0.6, so density rises from 0 at n = 0.54 to
    // full at n = 0.76.
    const float density = SmoothStep(threshold * 0.9f, threshold * 0.9f + 0.22f, n) * fade;
    if (density > 0) {
      const float toSunX = std::clamp((s.sunX - u) * 0.2f, -0.02f, 0.02f);
      // Noise is sampled again, shifted towards the sun and upwards. Where the cloud is thicker
      // here than towards the light, n - n2 is positive and the cloud is lit.
      const float n2 = Fractal(cu + toSunX * 4, cv - 0.08f, s.seed + 11, 6);
      const float light = Clamp01(0.55f + (n - n2) * 5.0f);
      Colour cloud = Mix(s.cloudShadow, s.cloudLight, light);
      cloud = Mix(cloud, s.sunColour, 0.5f * Clamp01(s.sunGlow * std::exp(-d / 0.25f)));
      c = Mix(c, cloud, density * 0.92f);
    }
  }
  return c;
}

// The top of a ridge at column u (fraction of the height), trees included.
float RidgeTop(const Ridge& r, unsigned seed, float u, float aspect, bool withTrees = true) {
  // Fractal noise lies in [0, 1), so the outline wanders within base ± amplitude. A smaller value
  // sits higher in the picture.
  float top = r.base - r.amplitude * (Fractal(u * r.frequency, 0.5f, seed, 5, 0.45f) - 0.5f) * 2;
  // Example: with start = 0.62, the ridge sits 0.4 lower at u = 0.62 and reaches its full height
  // from u = 0.82 on.
  if (r.start > 0) top += 0.4f * (1 - SmoothStep(r.start, r.start + 0.2f, u));
  if (r.start < 0) top += 0.4f * SmoothStep(-r.start - 0.2f, -r.start, u);
  if (withTrees && r.trees > 0) {
    const float spacing = 1.0f / r.trees;
    // Trees occupy slots of one spacing each, with jittered centres. Only the seven slots around
    // u's own slot are tested.
    const int first = static_cast<int>(std::floor(u / spacing)) - 3;
    float tree = 0;
    for (int i = first; i <= first + 6; ++i) {
      const float jitter = Lattice(i, 7, seed);
      const float centre = (i + jitter) * spacing;
      if (Lattice(i, 5, seed) < 0.18f) continue;  // gaps in the wood
      // Tree heights range from 0.4 up to just under 1.8 times treeHeight.
      const float h = r.treeHeight * (0.4f + 1.1f * Lattice(i, 9, seed) * Lattice(i, 11, seed) + 0.3f * Lattice(i, 13, seed));
      // Dividing by the aspect ratio turns a width measured in height units into a fraction of the
      // width.
      const float halfWidth = h * 0.28f / aspect;
      const float dx = std::fabs(u - centre);
      if (dx < halfWidth) {
        // A conifer: a narrow triangle with a few ragged tiers.
        const float profile = h * (1 - dx / halfWidth);
        const float tiers = 0.85f + 0.15f * std::fabs(std::sin((1 - dx / halfWidth) * 9.0f + i));
        // Where crowns overlap, the tallest one at this column wins.
        tree = std::max(tree, profile * tiers);
      }
    }
    top -= tree;
  }
  return top;
}

}  // namespace

Canvas PaintLandscape(int width, int height, const LandscapeStyle& s) {
  Canvas canvas(width, height);
  const float aspect = static_cast<float>(width) / height;
  // With no water, the horizon is the bottom row, so the lake loop never runs.
  const int horizon = s.waterLine > 0 ? static_cast<int>(s.waterLine * height) : height;
  std::vector<float> tops(s.ridges.size()), bare(s.ridges.size());
  for (int x = 0; x < width; ++x) {
    const float u = (x + 0.5f) / width;
    for (size_t i = 0; i < s.ridges.size(); ++i) {
      // Both calls use the same per-ridge seed, so bare is the same outline without its trees.
      tops[i] = RidgeTop(s.ridges[i], s.seed + 101 * (i + 1), u, aspect);
      bare[i] = RidgeTop(s.ridges[i], s.seed + 101 * (i + 1), u, aspect, false);
    }
    for (int y = 0; y < horizon; ++y) {
      const float v = (y + 0.5f) / height;
      Colour c = Sky(s, u, v, aspect);
      for (size_t i = 0; i < s.ridges.size(); ++i) {
        const Ridge& r = s.ridges[i];
        // The pixel lies above this ridge, so it keeps the colour of the sky and the farther
        // ridges. The mist only tints it within 0.12 above the bare outline.
        if (v < tops[i]) {
          // Mist rising from the valley in front of this ridge.
          if (s.mist > 0) {
            const float m = s.mist * SmoothStep(bare[i] - 0.12f, bare[i], v) * 0.35f;
            c = Mix(c, s.skyHorizon, m);
          }
          continue;
        }
        // Depth is 0 at the ridge top and reaches 1 at 0.25 of the height below it. Under trees,
        // it counts from 0.02 above the bare outline.
        const float depth = Clamp01((v - std::max(tops[i], bare[i] - 0.02f)) / 0.25f);
        const float grain = Fractal(u * 60 * aspect, v * 60, s.seed + 31 * i, 4);
        const float sunSide = Clamp01(1 - std::fabs(u - s.sunX) * 1.5f);
        Colour ground = Mix(r.lit, r.shadow, Clamp01(depth * 1.4f - 0.15f * sunSide));
        ground = Scale(ground, 1 + (0.24f * grain - 0.12f) * (1 - r.haze));
        ground.a = 1;
        // The pixel is replaced rather than blended, so a nearer ridge hides every farther one.
        c = Mix(ground, s.skyHorizon, r.haze);
      }
      canvas.At(x, y) = c;
    }
  }
  // The lake mirrors the rows above its shore line, rippled sideways, darker and tinted
  // with distance, with the sun's glitter in a band below it.
  for (int y = horizon; y < height; ++y) {
    // Runs from 0 at the shore towards 1 at the bottom row.
    const float below = static_cast<float>(y - horizon) / std::max(1, height - horizon);
    // Reflects about the shore: row horizon reads row horizon - 1, and row horizon + 1 reads row
    // horizon - 2.
    const float mirrorY = 2.0f * horizon - y - 1;
    for (int x = 0; x < width; ++x) {
      const float u = (x + 0.5f) / width;
      const float ripple = (Fractal(u * 40 * aspect, (y - horizon) * 0.6f / (1 + below * 8) * 0.08f * height / 100, s.seed + 7, 3) - 0.5f);
      // The ripple lies in [-0.5, 0.5), so the sideways shift grows from ±2 px at the shore to
      // nearly ±22 px at the bottom.
      const float dx = ripple * (4 + below * 40);
      Colour c = canvas.Sample(x + dx, std::max(0.0f, mirrorY + ripple * 3 * below * 10));
      // The tint grows from 0.25 at the shore to nearly 0.7 at the bottom.
      c = Mix(c, s.waterTint, 0.25f + 0.45f * below);
      // The glitter band is centred on the sun's column and widens further from the shore.
      const float streak = std::exp(-std::fabs(u - s.sunX) * aspect / (0.04f + below * 0.1f));
      const float glitter = SmoothStep(0.62f, 0.8f, Fractal(u * 300, (y - horizon) * 0.5f, s.seed + 5, 2)) * streak * s.sunGlow;
      c = Mix(c, s.sunColour, Clamp01(glitter * 1.5f));
      c.a = 1;
      canvas.At(x, y) = c;
    }
  }
  return canvas;
}

Canvas PaintWaterMap(int width, int height, const LandscapeStyle& s, float margin) {
  Canvas canvas(width, height, {1, 1, 1, 0});
  // Without water, the mask stays clear everywhere.
  if (s.waterLine <= 0) return canvas;
  // PaintLandscape starts the water at row trunc(waterLine x height) of its own size.
  const float shore = s.waterLine * height;
  for (int y = 0; y < height; ++y) {
    const float band = std::max(1.0f, margin * height);
    // Example: with a height of 512, waterLine 0.6 and margin 0.03, shore = 307.2 and band =
    // 15.36. The mask is then clear until row 322.56 and fully opaque from row 337.92.
    const float water = SmoothStep(shore + band, shore + 2 * band, y + 0.5f);
    for (int x = 0; x < width; ++x) canvas.At(x, y).a = water;
  }
  return canvas;
}

}  // namespace picturegen
