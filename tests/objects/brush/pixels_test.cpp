// The pattern brush on real pixels: the pattern lies where the mask lets it, at its own
// pixel size, mirrored and zoomed as asked; a pattern of several frames changes on the
// effect clock; no pattern or no effect leaves the picture as it was.
#include <memory>

#include "document/DS_IOF_W.h"
#include "objects/screenfx/DS_PatternBrush.h"
#include "render/ResourceTextures.h"
#include "tests/objects/screenfx/pixel_fixture.h"

namespace fxpixels {
namespace {


class PatternBrushPixels : public EffectSlideTest {
 protected:
  void SetUp() override {
    EffectSlideTest::SetUp();
    if (manager_) Embed(FileKey{u"common_res.dll", 78}, ShippedEffect("pattern_brush.fx"));
  }

  // An embedded 8 x 8 picture colour(x, y).
  template <class Colour>
  DS_ImageFileLink Picture(const char16_t* name, Colour colour) {
    const scene_test::Bytes tga = scene_test::Tga(8, 8, colour);
    DocResource record(name);
    record.SetData(tga.size(), tga.data());
    return manager_->AddImageResource(record);
  }
};

TEST_F(PatternBrushPixels, PatternPaintsOnlyThroughTheMask) {
  struct Case {
    const char* name;
    int useSceneTexture;
    bool mask;  // lets the pattern through on the lower half only
    std::vector<DWORD> top, bottom;
  };
  const std::vector<DWORD> yellow(4, 0xFFFF00);
  const Case cases[] = {
      {"no mask", 0, false, yellow, yellow},
      {"lower-half mask", 0, true, kPlain, yellow},
      {"lower-half mask over the scene texture", 1, true, kPlain, yellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fx = std::make_unique<DS_PatternBrush>();
    fx->pattern = Picture(u"yellow.tga", [](int, int) { return 0xFFFFFF00u; });
    fx->useSceneTexture.Set(c.useSceneTexture);
    if (c.mask) MaskLowerHalf(*fx);
    MakeSlide(kBands, List(std::move(fx)));
    const auto px = Frame(0.0f);
    EXPECT_EQ(BandRow(px, 6, kW), c.top);
    EXPECT_EQ(BandRow(px, 42, kW), c.bottom);
  }
}

TEST_F(PatternBrushPixels, PatternKeepsItsPixelSizeMirroredAndZoomedAsAsked) {
  // An 8 x 8 pattern, red on its left half and blue on its right, over a 64 x 48 picture:
  // at zoom 1 it repeats every 8 pixels.
  struct Case {
    const char* name;
    int flipX;
    unsigned zoomRaw;
    UINT redX, blueX;
  };
  const Case cases[] = {{"plain", 0, 100, 1, 5}, {"mirrored", 1, 100, 5, 1}, {"zoom 2", 0, 200, 5, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fx = std::make_unique<DS_PatternBrush>();
    fx->pattern = Picture(u"halves.tga", [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF0000FFu; });
    fx->flipX.Set(c.flipX);
    fx->zoom.Set(c.zoomRaw);
    MakeSlide([](int, int) { return 0xFF000000u; }, List(std::move(fx)));
    const auto px = Frame(0.0f);
    for (UINT y : {3u, 30u}) {
      EXPECT_TRUE(Near(Rgb(At(px, c.redX, y)), 0xFF0000, 4)) << std::hex << At(px, c.redX, y);
      EXPECT_TRUE(Near(Rgb(At(px, c.blueX, y)), 0x0000FF, 4)) << std::hex << At(px, c.blueX, y);
    }
  }
}

TEST_F(PatternBrushPixels, TurnedPatternKeepsItsAspect) {
  // A 16 x 8 pattern, red on its left half and blue on its right: at zoom 1 its halves are
  // 8-pixel stripes across its width, and turned by a right angle they must stay 8 pixels
  // wide, now along the other axis, not be squeezed by the pattern's aspect.
  struct Case {
    unsigned angle;
    bool alongY;  // the stripes alternate down a column rather than along a row
  };
  const Case cases[] = {{0, false}, {90, true}, {270, true}, {180, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    auto fx = std::make_unique<DS_PatternBrush>();
    const scene_test::Bytes tga = scene_test::Tga(16, 8, [](int x, int) { return x < 8 ? 0xFFFF0000u : 0xFF0000FFu; });
    DocResource record(u"wide_halves.tga");
    record.SetData(tga.size(), tga.data());
    fx->pattern = manager_->AddImageResource(record);
    fx->angle.Set(c.angle);
    MakeSlide([](int, int) { return 0xFF000000u; }, List(std::move(fx)));
    const auto px = Frame(0.0f);
    // Lengths of the runs of red and of blue along the line through the middle.
    const UINT length = c.alongY ? kH : kW;
    std::vector<int> runs;
    bool wasRed = false;
    for (UINT i = 0; i < length; ++i) {
      const DWORD p = Rgb(c.alongY ? At(px, 32, i) : At(px, i, 24));
      const bool red = (p >> 16 & 0xFF) > (p & 0xFF);
      if (runs.empty() || red != wasRed) runs.push_back(0);
      ++runs.back();
      wasRed = red;
    }
    ASSERT_GE(runs.size(), 4u) << "the stripes repeat along the line";
    // The first and last runs may be cut by the picture's edges.
    for (std::size_t r = 1; r + 1 < runs.size(); ++r) EXPECT_NEAR(runs[r], 8, 1) << "run " << r;
  }
}

TEST_F(PatternBrushPixels, FramesOfThePatternFollowTheEffectClock) {
  std::vector<DocResource> frames(2);
  frames[0] = DocResource(u"red.tga");
  frames[1] = DocResource(u"green.tga");
  const std::uint32_t colours[2] = {0xFFFF0000u, 0xFF00FF00u};
  for (int i = 0; i < 2; ++i) {
    const std::uint32_t colour = colours[i];
    const scene_test::Bytes tga = scene_test::Tga(8, 8, [colour](int, int) { return colour; });
    frames[i].SetData(tga.size(), tga.data());
  }
  auto fx = std::make_unique<DS_PatternBrush>();
  fx->pattern = manager_->AddImageFrames(frames, {0.1f, 0.2f});
  MakeSlide(kBands, List(std::move(fx)));
  EXPECT_EQ(Rgb(At(Frame(0.0f), 32, 24)), 0xFF0000u);
  EXPECT_EQ(Rgb(At(Frame(0.15f), 32, 24)), 0x00FF00u);
  EXPECT_EQ(Rgb(At(Frame(0.3f), 32, 24)), 0x00FF00u);
  EXPECT_EQ(Rgb(At(Frame(0.4f), 32, 24)), 0xFF0000u);
}

TEST_F(PatternBrushPixels, WritingKeepsThePatternFramesForTheDocument) {
  std::vector<DocResource> frames(2);
  const scene_test::Bytes tga = scene_test::Tga(8, 8, [](int, int) { return 0xFF808080u; });
  frames[0] = DocResource(u"a.tga");
  frames[1] = DocResource(u"b.tga");
  for (DocResource& f : frames) f.SetData(tga.size(), tga.data());
  DS_PatternBrushC fx;
  fx.pattern = manager_->AddImageFrames(frames, {0.25f, 0.5f});
  fx.FetchPattern();
  DS_IOF_W w;
  fx.Write(w);
  const FileKey& key = fx.pattern.GetKey();
  EXPECT_EQ(manager_->maps().imageRecords[key].size(), 2u);
  EXPECT_EQ(manager_->maps().frameTimes[key], (std::vector<float>{0.25f, 0.5f}));
}

TEST_F(PatternBrushPixels, NoPatternOrNoEffectLeavesThePicture) {
  for (bool withPattern : {false, true}) {
    // Asking for the picture drawn so far must not take it away when nothing draws it back.
    for (int useSceneTexture : {0, 1}) {
      SCOPED_TRACE(withPattern ? "no effect" : "no pattern");
      SCOPED_TRACE(useSceneTexture);
      auto fx = std::make_unique<DS_PatternBrush>();
      if (withPattern) {
        fx->pattern = Picture(u"yellow.tga", [](int, int) { return 0xFFFFFF00u; });
        fx->effectFile.SetKeyRaw(FileKey{u"nowhere.dll", 4242});
      }
      fx->useSceneTexture.Set(useSceneTexture);
      MakeSlide(kBands, List(std::move(fx)));
      EXPECT_EQ(BandRow(Frame(0.0f), 24, kW), kPlain);
      EXPECT_FALSE(slide_->objects[0]->NeedsSceneTexture());
    }
  }
}

}  // namespace
}  // namespace fxpixels
