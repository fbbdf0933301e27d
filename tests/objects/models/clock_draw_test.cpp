// The clock on real pixels: the dial over the background in its placement square and the
// two hands at an injected local time, hit testing in back-buffer points, and the same
// picture after a device reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "objects/models/DS_3DObjArray.h"
#include "objects/models/DS_ClockConstructor.h"
#include "tests/objects/leaves/object_fixture.h"

namespace object_test {
namespace {

std::int64_t g_now = 0;
WallClockReading FixedClock() { return {g_now, 0}; }

constexpr DWORD kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;

class ClockDraw : public ObjectScene {
 protected:
  void SetUp() override {
    ObjectScene::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("TZ", "UTC", 1);
    tzset();
    SetWallClockForTesting(&FixedClock);
    // The clock's own resources: a flat mesh 300 x 100 model units in the x-z plane, a
    // green dial and red hands.
    const FileKey meshKey{u"common_res.dll", 70};
    manager_->maps().allRecords[meshKey].push_back(Embedded(u"clock.x", RectangleX(150, 50, false)));
    for (auto [id, colour] : {std::pair{71, 0xFF00FF00u}, std::pair{72, 0xFFFF0000u}}) {
      IDirect3DTexture9* t = MakeTexture(4, 4, [c = colour](UINT, UINT) { return c; });
      manager_->maps().textureSets[FileKey{u"common_res.dll", id}].frames.emplace_back(t);
    }
  }
  void TearDown() override {
    SetWallClockForTesting(nullptr);
    ObjectScene::TearDown();
  }

  // A clock of size 100 (one model unit per pixel) in the middle of the view.
  std::unique_ptr<DS_ABObj> MakeClock() {
    DS_ClockConstructor clock;
    EXPECT_EQ(clock.placement.extraA.Get(), 64);
    EXPECT_EQ(clock.placement.extraB.Get(), 64);
    clock.size.SetRaw(100);
    return clock.CreateABObj();
  }
  static void SetLocalTime(int h, int m, int s) { g_now = 86400LL * 20000 + h * 3600 + m * 60 + s; }
};

struct ClockCase {
  int h, m;
  std::vector<std::pair<UINT, UINT>> red;    // on a hand
  std::vector<std::pair<UINT, UINT>> green;  // on the dial only
};

TEST_F(ClockDraw, DialAndHandsShowTheLocalTime) {
  auto object = MakeClock();
  const std::vector<ClockCase> cases = {
      // Hour hand 25 pixels to the right, minute hand 32 up.
      {3, 0, {{80, 64}, {88, 64}, {64, 45}, {64, 34}}, {{40, 64}, {64, 90}, {96, 64}, {64, 28}}},
      // Hour hand at 285 degrees (left, a little up), minute hand down.
      {9, 30, {{50, 60}, {64, 84}, {64, 94}}, {{80, 64}, {64, 40}, {40, 64}, {64, 100}}},
  };
  for (const ClockCase& c : cases) {
    SetLocalTime(c.h, c.m, 0);
    object->Update(1.0f);
    const auto px = Draw(*object);
    for (auto [x, y] : c.red)
      EXPECT_TRUE(Near(Rgb(At(px, x, y)), kRed, 3)) << c.h << ":" << c.m << " hand at " << x << "," << y << ": " << std::hex << At(px, x, y);
    for (auto [x, y] : c.green)
      EXPECT_TRUE(Near(Rgb(At(px, x, y)), kGreen, 3)) << c.h << ":" << c.m << " dial at " << x << "," << y << ": " << std::hex << At(px, x, y);
    // The dial spans rows 14 to 114 across the whole width; the background shows outside.
    for (auto [x, y] : {std::pair{64u, 5u}, std::pair{10u, 120u}, std::pair{120u, 10u}})
      EXPECT_TRUE(Near(Rgb(At(px, x, y)), kBlue, 3)) << c.h << ":" << c.m << " background at " << x << "," << y;
  }
}

TEST_F(ClockDraw, HitTestUsesThePlacementSquareInBackBufferPoints) {
  auto object = MakeClock();
  const struct {
    float x, y;
    bool hit;
  } cases[] = {{64, 64, true}, {14, 14, true}, {114, 114, true}, {13.5f, 64, false}, {64, 115, false}};
  for (const auto& c : cases) EXPECT_EQ(object->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(ClockDraw, ResetKeepsTheClock) {
  auto object = MakeClock();
  SetLocalTime(3, 0, 0);
  object->Update(1.0f);
  const auto before = Draw(*object);
  ResetDevice();
  if (HasFatalFailure()) return;
  object->Update(2.0f);
  EXPECT_EQ(Draw(*object), before);
}

}  // namespace
}  // namespace object_test
