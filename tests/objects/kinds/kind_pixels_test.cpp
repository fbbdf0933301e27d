// A kind on real pixels: god rays drawn through the slide's 2D light stand as high as the
// view and lean by their angle.
#include <gtest/gtest.h>

#include <memory>

#include "objects/particles/DS_GodRayConstructor.h"
#include "objects/particles/DS_SpriteArrayObj.h"
#include "tests/objects/kinds/kinds_fixture.h"
#include "tests/slides/light/light_fixture.h"

namespace kindtest {
namespace {

using render_test::Near;
using render_test::Rgb;

class KindPixelsTest : public particletest::ParticleLightTest {
 protected:
  void SetUp() override {
    ParticleLightTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    light_->SetViewSize(64, 48);
  }
};

TEST_F(KindPixelsTest, GodRaySpansTheViewHeightAndLeansByItsAngle) {
  SetSolidPicture(0xFF808080);
  Start();
  IDirect3DTexture9* green = MakeTexture(4, 4, [](UINT, UINT) { return 0xFF00FF00u; });
  DS_GodRayConstructor kind;
  kind.count.SetRaw(1);
  kind.size.SetRaw(8);
  kind.relLeft = kind.relRight = 0.5f;  // the ray stands at x = 32
  kind.phaseMin = kind.phaseMax = 1.0f;  // fully opaque after the first update
  kind.picture.SetKeyRaw(FileKey{u"ray.png", 3});
  env_->Picture(kind.picture.GetKey(), 4, 4).frames[0] = ComPtr<IDirect3DTexture9>(green);

  struct Case {
    unsigned angle;
    UINT topLit, topDark, bottomLit, bottomDark;  // x at rows 4 and 44
  };
  // Centre x at row r: 32 + lean x (r - 24); half width 4.
  const Case cases[] = {{90, 32, 38, 32, 26}, {80, 37, 27, 27, 37}, {100, 27, 37, 37, 27}};
  for (const Case& c : cases) {
    kind.angle.SetRaw(c.angle);
    std::unique_ptr<DS_ABObj> obj = kind.CreateABObj();
    obj->Update(0.0f);
    DrawBackground();
    dev_->BeginScene();
    obj->Render(*light_);
    dev_->EndScene();
    const auto px = Read();
    EXPECT_TRUE(Near(Rgb(At(px, c.topLit, 4)), 0x00FF00, 3)) << c.angle << std::hex << " " << At(px, c.topLit, 4);
    EXPECT_TRUE(Near(Rgb(At(px, c.bottomLit, 44)), 0x00FF00, 3)) << c.angle;
    EXPECT_TRUE(Near(Rgb(At(px, c.topDark, 4)), 0x808080, 3)) << c.angle;
    EXPECT_TRUE(Near(Rgb(At(px, c.bottomDark, 44)), 0x808080, 3)) << c.angle;
    EXPECT_TRUE(Near(Rgb(At(px, 32, 24)), 0x00FF00, 3)) << c.angle;
    EXPECT_TRUE(Near(Rgb(At(px, 32, 0)), 0x00FF00, 3) || c.angle != 90) << "top row";
    EXPECT_TRUE(Near(Rgb(At(px, 32, 47)), 0x00FF00, 3) || c.angle != 90) << "bottom row";
  }
}

TEST_F(KindPixelsTest, GodRayAlongTheHorizonStillDrawsAFiniteSprite) {
  SetSolidPicture(0xFF808080);
  Start();
  IDirect3DTexture9* green = MakeTexture(4, 4, [](UINT, UINT) { return 0xFF00FF00u; });
  DS_GodRayConstructor kind;
  kind.count.SetRaw(1);
  kind.size.SetRaw(8);
  kind.relLeft = kind.relRight = 0.5f;
  kind.phaseMin = kind.phaseMax = 1.0f;
  kind.picture.SetKeyRaw(FileKey{u"ray.png", 3});
  env_->Picture(kind.picture.GetKey(), 4, 4).frames[0] = ComPtr<IDirect3DTexture9>(green);
  for (unsigned angle : {0u, 180u, 360u}) {
    SCOPED_TRACE(angle);
    kind.angle.SetRaw(angle);
    std::unique_ptr<DS_ABObj> obj = kind.CreateABObj();
    obj->Update(0.0f);
    DrawBackground();
    dev_->BeginScene();
    obj->Render(*light_);
    dev_->EndScene();
    const auto px = Read();
    // Nearly flat, the ray crosses the view's middle rows as a short band 8 pixels wide.
    int lit = 0, litAwayFromTheMiddle = 0;
    for (UINT y = 0; y < 48; ++y)
      for (UINT x = 0; x < 64; ++x)
        if (Near(Rgb(At(px, x, y)), 0x00FF00, 3)) {
          ++lit;
          if (y < 20 || y > 28) ++litAwayFromTheMiddle;
        }
    EXPECT_GE(lit, 4);
    EXPECT_EQ(litAwayFromTheMiddle, 0);
  }
}

}  // namespace
}  // namespace kindtest
