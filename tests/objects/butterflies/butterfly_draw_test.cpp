// Butterflies on real pixels: bodies and wings over the background at their flight
// position, half size at size 50, wings turned by the wing angle.
#include <gtest/gtest.h>

#include <string>

#include "objects/models/AC_Butterfly.h"
#include "objects/models/DS_3DObjArray.h"
#include "objects/models/DS_ButterflyConstructor.h"
#include "tests/objects/leaves/object_fixture.h"

namespace object_test {
namespace {

constexpr DWORD kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;

// A text .x mesh of one flat rectangle in the x-y plane, x from x0 to x1, y from -b to b;
// front faces towards the viewer of the view space unless flipped.
std::string PanelX(float x0, float x1, float b, bool flipped) {
  auto p = [](float u, float v) { return std::to_string(u) + ";" + std::to_string(v) + ";0.0;"; };
  std::string x = "xof 0303txt 0032\nMesh {\n 4;\n";
  x += " " + p(x0, -b) + ",\n " + p(x1, -b) + ",\n " + p(x0, b) + ",\n " + p(x1, b) + ";\n";
  x += flipped ? " 2;\n 3;0,2,1;,\n 3;2,3,1;;\n" : " 2;\n 3;0,1,2;,\n 3;2,1,3;;\n";
  x += " MeshNormals {\n  1;\n  0.0;0.0;-1.0;;\n  2;\n  3;0,0,0;,\n  3;0,0,0;;\n }\n";
  x += " MeshTextureCoords {\n  4;\n  0.0;1.0;,\n  1.0;1.0;,\n  0.0;0.0;,\n  1.0;0.0;;\n }\n}\n";
  return x;
}

class ButterflyDraw : public ObjectScene {
 protected:
  void SetUp() override {
    ObjectScene::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The body: 16 x 80 model units about the origin, drawn on its front face only; a wing:
    // 80 x 60 to the right of it, drawn on both faces whatever its winding.
    auto& records = manager_->maps().allRecords;
    records[FileKey{u"common_res.dll", 68}].push_back(Embedded(u"body.x", PanelX(-8, 8, 40, false)));
    records[FileKey{u"common_res.dll", 69}].push_back(Embedded(u"wing.x", PanelX(0, 80, 30, true)));
    for (auto [id, colour] : {std::pair{6, 0xFF00FF00u}, std::pair{99, 0xFFFF0000u}}) {
      IDirect3DTexture9* t = MakeTexture(4, 4, [c = colour](UINT, UINT) { return c; });
      manager_->maps().textureSets[FileKey{u"common_res.dll", id}].frames.emplace_back(t);
    }
  }

  // One butterfly of the given size, held still (speed 0) at (x, y), seen from above: at
  // heading -90 the root's quarter turn is undone and the wings spread in the view plane.
  std::unique_ptr<DS_ABObj> MakeButterfly(unsigned size, float x, float y, float wingAngle) {
    DS_ButterflyConstructor d;
    d.texture.SetKeyRaw(FileKey{u"common_res.dll", 99});
    d.size.SetRaw(size);
    d.speed.SetRaw(0);
    auto object = d.CreateABObj();
    auto& array = static_cast<DS_3DObjArray&>(*object);
    auto& b = static_cast<AC_Butterfly&>(*array.models.front()->controller);
    b.position = {x, y, 0};
    b.heading = {-90, -90, 350};
    b.horizontalSpeed = {100, 100, 350};
    b.wingAngle = wingAngle;
    object->Update(1.0f);
    return object;
  }

  void Expect(const std::vector<DWORD>& px, const std::vector<std::pair<UINT, UINT>>& points, DWORD colour,
              const char* what) {
    for (auto [x, y] : points)
      EXPECT_TRUE(Near(Rgb(At(px, x, y)), colour, 3)) << what << " at " << x << "," << y << ": " << std::hex << At(px, x, y);
  }
};

TEST_F(ButterflyDraw, BodyAndWingsAtTheFlightPosition) {
  // Size 100: the model at half scale; body 8 x 40 pixels, each wing 40 x 30 beside it.
  auto object = MakeButterfly(100, 64, 64, 0);
  auto px = Draw(*object);
  Expect(px, {{90, 64}, {100, 55}, {38, 64}, {28, 72}}, kRed, "wing");
  Expect(px, {{64, 80}, {64, 48}, {62, 46}}, kGreen, "body");
  Expect(px, {{64, 100}, {110, 64}, {18, 64}, {10, 10}, {80, 90}}, kBlue, "background");

  // Size 50 at another point: a quarter of the model's units.
  object = MakeButterfly(50, 40, 90, 0);
  px = Draw(*object);
  Expect(px, {{52, 90}, {28, 90}}, kRed, "wing");
  Expect(px, {{40, 98}}, kGreen, "body");
  Expect(px, {{64, 90}, {16, 90}, {90, 64}, {40, 104}}, kBlue, "background");
}

TEST_F(ButterflyDraw, WingsTurnByTheWingAngleAndMirrorEachOther) {
  // At 45 degrees both wings swing the same way out of the flat pose, each to its side.
  auto object = MakeButterfly(100, 64, 64, 45);
  auto px = Draw(*object);
  Expect(px, {{84, 84}, {44, 84}}, kRed, "wing");
  Expect(px, {{96, 64}, {32, 64}, {84, 44}, {44, 44}}, kBlue, "background");
}

}  // namespace
}  // namespace object_test
