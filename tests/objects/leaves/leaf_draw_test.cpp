// Falling leaves on real pixels: each leaf's mesh and texture over the background where
// its controller put it, nothing for an empty array, and the same after a device reset.
#include <gtest/gtest.h>

#include "objects/models/DS_3D_in_2D_array.h"
#include "platform/win32/crt.h"
#include "tests/objects/leaves/object_fixture.h"

namespace object_test {
namespace {

class LeafDraw : public ObjectScene {
 protected:
  std::unique_ptr<DS_ABObj> MakeLeaves(unsigned count) {
    DS_3D_in_2D_array_Constructor d;
    d.count.SetRaw(count);
    d.mesh = Embedded(u"leaf.x", RectangleX(1, 1, true));
    d.texture = Embedded(u"leaf.tga", SolidTga(4, 4, 0xFFFF0000u));
    d.drift.size.SetRaw(24);
    d.drift.SetDirection(270);
    d.drift.speed.SetRaw(10);
    ResetRandForTesting();
    return d.CreateABObj();
  }

  // Every leaf whose centre lies well inside the view shows the leaf's red there.
  int CheckLeaves(const DS_3D_in_2D_array& array, const std::vector<DWORD>& px) {
    int checked = 0;
    for (const DS_Frame* leaf : array.leafFrame.children) {
      D3DXVECTOR3 centre(leaf->bounds[1], leaf->bounds[2], leaf->bounds[3]), at;
      D3DXVec3TransformCoord(&at, &centre, &leaf->world);
      if (at.x < 4 || at.x > 124 || at.y < 4 || at.y > 124) continue;
      const DWORD p = At(px, static_cast<UINT>(at.x), static_cast<UINT>(at.y));
      EXPECT_TRUE(Near(Rgb(p), 0xFF0000, 3)) << "leaf at " << at.x << "," << at.y << ": " << std::hex << p;
      ++checked;
    }
    return checked;
  }
  static int CountColour(const std::vector<DWORD>& px, DWORD rgb) {
    int n = 0;
    for (DWORD p : px) n += Near(Rgb(p), rgb, 3);
    return n;
  }
};

TEST_F(LeafDraw, LeavesDrawOverTheBackgroundWhereTheirControllersPutThem) {
  auto object = MakeLeaves(6);
  auto& array = static_cast<DS_3D_in_2D_array&>(*object);
  ASSERT_TRUE(array.leafFrame.vertexBuffer);
  ASSERT_TRUE(array.leafFrame.texture);
  EXPECT_NEAR(array.leafFrame.bounds[0], 1.41421f, 1e-3);
  for (float t : {0.1f, 0.5f}) {
    object->Update(t);
    const auto px = Draw(*object);
    EXPECT_GT(CheckLeaves(array, px), 2) << t;
    // About six leaves of at most 24 x 24 pixels each; the rest is the background.
    const int red = CountColour(px, 0xFF0000);
    EXPECT_GT(red, 6 * 20) << t;
    EXPECT_LT(red, 6 * 24 * 24) << t;
    EXPECT_EQ(CountColour(px, 0x0000FF) + red, 128 * 128) << t;
  }
}

TEST_F(LeafDraw, EmptyArrayDrawsNothingAndAResetKeepsTheLeaves) {
  auto none = MakeLeaves(0);
  none->Update(0.1f);
  EXPECT_EQ(CountColour(Draw(*none), 0x0000FF), 128 * 128);

  auto object = MakeLeaves(6);
  object->Update(0.1f);
  const auto before = Draw(*object);
  ResetDevice();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Draw(*object), before);
}

}  // namespace
}  // namespace object_test
