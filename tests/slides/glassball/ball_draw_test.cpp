// The ball on real pixels: the scene refracted inside the ball, the gradient or the
// background picture around it, the layers over the ball in their order, the ball's size
// and position, the switch that turns it off, and pictures that cannot be found.
#include <vector>

#include "document/DS_DocResManager.h"
#include "tests/slides/glassball/ball_fixture.h"

namespace balltest {
namespace {

// The gradient's colour at row y of the 96-row back buffer (red at the top, blue at the
// bottom; the red/blue order proves the colour's lowest byte lands in red).
DWORD GradientAt(UINT y) {
  const float t = static_cast<float>(y) / 95.0f;
  const auto red = static_cast<DWORD>(255.0f * (1 - t)), blue = static_cast<DWORD>(255.0f * t);
  return red << 16 | blue;
}

class BallDraw : public BallTest {
 protected:
  bool ShowsGradient(const std::vector<DWORD>& px, UINT x, UINT y) {
    return Near(Rgb(At(px, x, y)), GradientAt(y), 10);
  }
};

TEST_F(BallDraw, SceneInsideTheBallAndTheGradientAroundIt) {
  Load();
  light_->motionMode.SetRaw(DS_GlassBallLight::kStill);
  const auto px = Frame();
  // Inside the ball each quadrant of the picture keeps its place.
  EXPECT_TRUE(Near(Rgb(At(px, 40, 30)), kTopLeft, 8)) << std::hex << At(px, 40, 30);
  EXPECT_TRUE(Near(Rgb(At(px, 88, 30)), kTopRight, 8)) << std::hex << At(px, 88, 30);
  EXPECT_TRUE(Near(Rgb(At(px, 40, 66)), kBottomLeft, 8)) << std::hex << At(px, 40, 66);
  EXPECT_TRUE(Near(Rgb(At(px, 88, 66)), kBottomRight, 8)) << std::hex << At(px, 88, 66);
  // Beside the ball's quad, and in the quad's corners outside the circle, the gradient.
  for (UINT y : {4u, 24u, 48u, 72u, 92u}) {
    EXPECT_TRUE(ShowsGradient(px, 2, y)) << "row " << y << ": " << std::hex << At(px, 2, y);
    EXPECT_TRUE(ShowsGradient(px, 125, y)) << "row " << y << ": " << std::hex << At(px, 125, y);
  }
  for (auto [x, y] : {std::pair{20u, 8u}, {108u, 8u}, {20u, 88u}, {108u, 88u}})
    EXPECT_TRUE(ShowsGradient(px, x, y)) << x << "," << y << ": " << std::hex << At(px, x, y);
  // Nothing of the clear colour is left.
  for (DWORD c : px) ASSERT_FALSE(Near(Rgb(c), 0xFF00FF, 30)) << std::hex << c;
  // Stage 1 takes its own coordinates again for what is drawn next.
  DWORD index = 0, flags = 0;
  dev_->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &index);
  dev_->GetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(flags, DWORD{D3DTTFF_DISABLE});
}

TEST_F(BallDraw, SizeAndPositionMoveTheBall) {
  struct Case {
    const char* name;
    unsigned size;
    POINT position;
    std::vector<std::pair<UINT, UINT>> inside, outside;
  };
  const std::vector<Case> cases = {
      {"full size, centred", 100, {0, 0}, {{20, 48}, {108, 48}, {64, 6}}, {{10, 48}, {118, 48}}},
      {"half size", 50, {0, 0}, {{40, 48}, {88, 48}}, {{30, 48}, {98, 48}, {64, 12}}},
      {"moved right", 100, {100, 0}, {{125, 48}, {50, 48}}, {{20, 48}, {2, 48}}},
      {"moved down", 50, {0, 100}, {{64, 85}}, {{64, 30}}},
  };
  Load();
  light_->motionMode.SetRaw(DS_GlassBallLight::kStill);
  for (const Case& c : cases) {
    light_->ballSize.SetRaw(c.size);
    light_->ballPosition.SetRaw(c.position);
    const auto px = Frame();
    for (auto [x, y] : c.inside)
      EXPECT_FALSE(ShowsGradient(px, x, y)) << c.name << " inside " << x << "," << y;
    for (auto [x, y] : c.outside)
      EXPECT_TRUE(ShowsGradient(px, x, y)) << c.name << " outside " << x << "," << y << ": " << std::hex << At(px, x, y);
  }
}

TEST_F(BallDraw, PicturesOverTheBallInTheirOrder) {
  // The first overlay is opaque blue, the second half-transparent white, the stand opaque
  // black. Each is drawn after the one before: the second lightens the first, the
  // circle's cut-out covers both outside the ball, and the stand covers everything.
  struct Case {
    const char* name;
    bool first, second, stand;
    DWORD centre;      // the ball's middle
    DWORD cornerLow;   // (30, 90): outside the circle, on the stand
    DWORD standMiddle; // (72, 88): inside the circle, on the stand
  };
  const DWORD grad90 = GradientAt(90);
  const std::vector<Case> cases = {
      {"none", false, false, false, 0, grad90, kBottomRight},
      {"first", true, false, false, 0x0000FF, grad90, 0x0000FF},
      {"both", true, true, false, 0x7F7FFF, grad90, 0x7F7FFF},
      {"both and stand", true, true, true, 0x7F7FFF, 0x000000, 0x000000},
      {"stand only", false, false, true, 0, 0x000000, 0x000000},
  };
  Load();
  light_->motionMode.SetRaw(DS_GlassBallLight::kStill);
  light_->overlayTexture1 = Solid(0xFF0000FF);
  light_->overlayTexture2 = Solid(0x80FFFFFF);
  light_->standTexture = Solid(0xFF000000);
  for (const Case& c : cases) {
    light_->showOverlay1.SetRaw(c.first);
    light_->showOverlay2.SetRaw(c.second);
    light_->showStand.SetRaw(c.stand);
    const auto px = Frame();
    if (c.centre) {
      EXPECT_TRUE(Near(Rgb(At(px, 50, 40)), c.centre, 4)) << c.name << ": " << std::hex << At(px, 50, 40);
    } else {
      EXPECT_TRUE(Near(Rgb(At(px, 50, 40)), kTopLeft, 8)) << c.name << ": " << std::hex << At(px, 50, 40);
    }
    EXPECT_TRUE(Near(Rgb(At(px, 30, 90)), c.cornerLow, 10)) << c.name << ": " << std::hex << At(px, 30, 90);
    EXPECT_TRUE(Near(Rgb(At(px, 72, 88)), c.standMiddle, 10)) << c.name << ": " << std::hex << At(px, 72, 88);
  }
}

TEST_F(BallDraw, OverlaysLeavingOutTheirClearPartsGiveTheSamePixels) {
  // Overlays clear within a circle and graded around it, magnified over the ball; the
  // frame drawn with the overlays left out where their picture is clear is the frame
  // drawn whole.
  const auto ring = [this](UINT seed) {
    return ComPtr<IDirect3DTexture9>(MakeTexture(16, 16, [seed](UINT x, UINT y) {
      const int dx = static_cast<int>(x) - 8, dy = static_cast<int>(y) - 8;
      const DWORD alpha = dx * dx + dy * dy < 30 ? 0u : 1u + (x * 37u + y * seed) % 255u;
      return alpha << 24 | (x * 16u) << 16 | (y * 16u) << 8 | seed;
    }));
  };
  Load();
  light_->motionMode.SetRaw(DS_GlassBallLight::kStill);
  light_->overlayTexture1 = ring(11);
  light_->overlayTexture2 = ring(29);
  const auto parts = Frame();
  EXPECT_FALSE(light_->overlayClear1.map.Empty());
  EXPECT_FALSE(light_->overlayClear2.map.Empty());
  light_->overlayClear1.map = TextureClearMap();
  light_->overlayClear2.map = TextureClearMap();
  const auto whole = Frame();
  ASSERT_EQ(parts.size(), whole.size());
  EXPECT_TRUE(parts == whole);
}

TEST_F(BallDraw, SwitchedOffTheLightShowsThePlainPicture) {
  Load();
  light_->effectOff.SetRaw(1);
  EXPECT_FALSE(light_->NeedsSceneTexture());
  const auto px = Frame();
  EXPECT_TRUE(Near(Rgb(At(px, 2, 4)), kTopLeft, 4)) << std::hex << At(px, 2, 4);
  EXPECT_TRUE(Near(Rgb(At(px, 125, 92)), kBottomRight, 4)) << std::hex << At(px, 125, 92);
  light_->effectOff.SetRaw(0);
  EXPECT_TRUE(light_->NeedsSceneTexture());
}

TEST_F(BallDraw, BackgroundPictureHasBlackBarsOnlyWhenFitted) {
  // A narrow orange background picture (48 x 96): fitted it leaves 40 pixels each side,
  // which only the Fit layout paints black; Fill and Stretch zoom the background (and
  // the ball with it) over the whole target. Neither the picture, the background nor
  // the ball has black of its own.
  struct Case {
    int layout;
    bool bars;
  };
  const std::vector<Case> cases = {{kPicFit, true}, {kPicFill, false}, {kPicStretch, false}};
  Load();
  light_->motionMode.SetRaw(DS_GlassBallLight::kStill);
  light_->backgroundTexture.texture = Solid(0xFFFF8000);
  light_->backgroundTexture.width = 48;
  light_->backgroundTexture.height = 96;
  light_->backgroundTexture.aspect = 2.0f;
  light_->backgroundMode.SetRaw(1);
  light_->ApplyBackgroundMode();
  for (const Case& c : cases) {
    light_->SetLayoutMode(c.layout);
    const auto px = Frame();
    int black = 0;
    for (DWORD p : px) black += Near(Rgb(p), 0x000000, 4);
    if (c.bars) {
      EXPECT_GE(black, 2 * 20 * 96) << "layout " << c.layout;
      EXPECT_TRUE(Near(Rgb(At(px, 3, 48)), 0x000000, 4)) << std::hex << At(px, 3, 48);
      EXPECT_TRUE(Near(Rgb(At(px, 124, 48)), 0x000000, 4)) << std::hex << At(px, 124, 48);
      // The middle stays the picture seen through the ball.
      EXPECT_TRUE(Near(Rgb(At(px, 50, 40)), kTopLeft, 8)) << std::hex << At(px, 50, 40);
    } else {
      EXPECT_EQ(black, 0) << "layout " << c.layout;
    }
  }
  // Without a background picture any layout request is Fill.
  light_->backgroundMode.SetRaw(0);
  light_->ApplyBackgroundMode();
  light_->SetLayoutMode(kPicFit);
  EXPECT_EQ(light_->layoutMode, kPicFill);
}

TEST_F(BallDraw, PicturesThatCannotBeFoundLeaveTheirLayersOut) {
  // Every link names a module that does not exist: the pictures are empty, nothing
  // fails, and the ball still shows the scene over the gradient.
  DS_DocResManager manager;
  CurrentResourceManager = &manager;
  for (DS_ImageFileLink* link : {&light_->overlayImage1, &light_->overlayImage2, &light_->standImage, &light_->backgroundImage})
    link->SetKeyRaw(FileKey{u"no_such_module.dll", 58});
  light_->showStand.SetRaw(1);
  light_->motionMode.SetRaw(DS_GlassBallLight::kStill);
  Load();
  EXPECT_FALSE(light_->overlayTexture1);
  EXPECT_FALSE(light_->overlayTexture2);
  EXPECT_FALSE(light_->standTexture);
  EXPECT_FALSE(light_->backgroundTexture.texture);
  const auto px = Frame();
  EXPECT_TRUE(Near(Rgb(At(px, 40, 30)), kTopLeft, 8)) << std::hex << At(px, 40, 30);
  EXPECT_TRUE(Near(Rgb(At(px, 72, 88)), kBottomRight, 8)) << std::hex << At(px, 72, 88);
  EXPECT_TRUE(ShowsGradient(px, 2, 48));
  light_.reset();
  CurrentResourceManager = nullptr;
}

}  // namespace
}  // namespace balltest
