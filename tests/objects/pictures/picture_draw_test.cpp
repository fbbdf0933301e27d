// Pictures on a real device through a 2D light: a turned picture on real pixels, hit
// tests in back-buffer points, and the discharge's random atlas frames as the sprite
// render object plays them.
#include <gtest/gtest.h>

#include <memory>

#include "objects/pictures/DS_DischargeConstructor.h"
#include "objects/particles/DS_SpriteArrayObj.h"
#include "tests/objects/particles/particles_fixture.h"
#include "tests/slides/light/light_fixture.h"

namespace pictures {
namespace {

using render_test::Near;
using render_test::Rgb;

class PictureDrawTest : public particletest::ParticleLightTest {
 protected:
  void SetUp() override {
    ParticleLightTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetSolidPicture(0xFF000000);
    Start();
  }

  static std::unique_ptr<DS_SpriteArrayObj> Make(DS_StatObjConstructor& d) {
    std::unique_ptr<DS_ABObj> o = d.CreateABObj();
    return std::unique_ptr<DS_SpriteArrayObj>(static_cast<DS_SpriteArrayObj*>(o.release()));
  }

  // A 20 x 10 picture, red on its left half and green on its right, 20 pixels long,
  // centred on (32, 24) and turned by angle.
  void PlaceHalves(DS_StatObjConstructor& d, unsigned angle) {
    IDirect3DTexture9* t = MakeTexture(20, 10, [](UINT x, UINT) { return x < 10 ? 0xFFFF0000u : 0xFF00FF00u; });
    d.picture.SetKeyRaw(FileKey{u"halves.png", 1});
    env_->Picture(d.picture.GetKey(), 20, 10).frames[0] = ComPtr<IDirect3DTexture9>(t);
    d.size.SetRaw(20);
    d.placement.extraA.SetRaw(32);
    d.placement.extraB.SetRaw(24);
    d.angle.SetRaw(angle);
  }

  std::vector<DWORD> Draw(DS_SpriteArrayObj& obj) {
    obj.Update(0.0f);
    DrawBackground();
    dev_->BeginScene();
    obj.Render(*light_);
    dev_->EndScene();
    return Read();
  }

};

TEST_F(PictureDrawTest, TurnedPictureOnPixelsAndItsHitTest) {
  constexpr DWORD red = 0xFF0000, green = 0x00FF00, black = 0x000000;
  struct Probe {
    UINT x, y;
    DWORD colour;
    bool hit;
  };
  struct Case {
    unsigned angle;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      // Upright: 20 x 10 around the centre, red to the left.
      {0, {{25, 24, red, true}, {39, 24, green, true}, {32, 16, black, false}, {45, 24, black, false}}},
      // A quarter turn stands the picture up with its right half at the top; the hit
      // rectangle (27..37 x 14..34) turns with it.
      {90, {{32, 30, red, true}, {32, 17, green, true}, {24, 24, black, false}, {40, 24, black, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    DS_StatObjConstructor d;
    PlaceHalves(d, c.angle);
    auto obj = Make(d);
    const auto px = Draw(*obj);
    for (const Probe& p : c.probes) {
      EXPECT_TRUE(Near(Rgb(At(px, p.x, p.y)), p.colour, 8)) << p.x << "," << p.y << ": " << std::hex << At(px, p.x, p.y);
      EXPECT_EQ(obj->HitTest(static_cast<float>(p.x), static_cast<float>(p.y)), p.hit) << p.x << "," << p.y;
    }
  }
}

TEST_F(PictureDrawTest, HitRectangleEdgesAreInside) {
  DS_StatObjConstructor d;
  PlaceHalves(d, 90);
  auto obj = Make(d);
  struct Point {
    float x, y;
    bool hit;
  };
  const Point points[] = {{27, 14, true}, {37, 34, true}, {26.9f, 24, false},
                          {37.1f, 24, false}, {32, 13.9f, false}, {32, 34.1f, false}};
  for (const Point& p : points) EXPECT_EQ(obj->HitTest(p.x, p.y), p.hit) << p.x << "," << p.y;
}

TEST_F(PictureDrawTest, DischargeShowsRandomOtherAtlasFrames) {
  DS_DischargeConstructor d;
  d.atlas = true;
  d.atlasFrameCount = 4;
  d.atlasFrameRate = 10.0f;  // a frame each tenth of local time
  d.size.SetRaw(8);
  // Making the sprite draws 41 (size factor) and 18467 (mirroring); then each frame
  // switch draws until the frame differs: 6334 % 4 = 2, 26500 % 4 = 0, 19169 % 4 = 1,
  // 15724 % 4 = 0, 11478 % 4 = 2, then 29358 and 26962 give 2 again and 24464 gives 0.
  auto obj = Make(d);
  const unsigned expected[] = {2, 0, 1, 0, 2, 0};
  float t = 0.0f;
  for (unsigned frame : expected) {
    t += 0.15f;
    obj->Update(t);
    DX_V::PCT* v = obj->Lock();
    ASSERT_NE(v, nullptr);
    const float left = v[1].u, right = v[3].u;
    obj->Unlock();
    EXPECT_FLOAT_EQ(left, 0.25f * static_cast<float>(frame)) << t;
    EXPECT_FLOAT_EQ(right, 0.25f * static_cast<float>(frame + 1)) << t;
  }
  EXPECT_EQ(rand(), 5705) << "no draw more than the frames needed";
}

}  // namespace
}  // namespace pictures
