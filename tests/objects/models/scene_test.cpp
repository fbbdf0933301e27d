// Falling leaves and a clock in a whole scene document: written with a slide, read back
// through the description registry as the host loads it, built into the slide's render
// objects, and drawn over the slide's picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "document/ObjectRegistries.h"
#include "objects/models/DS_3D_in_2D_array_Constructor.h"
#include "objects/models/DS_ClockConstructor.h"
#include "tests/objects/leaves/object_fixture.h"
#include "tests/slides/slideshow/scene_driver.h"

namespace {

using object_test::Embedded;
using object_test::RectangleX;
using scene_test::Bytes;
using scene_test::SolidTga;

std::int64_t g_now = 0;
WallClockReading FixedClock() { return {g_now, 0}; }

class ModelScene : public scene_test::SceneDriver<128, 128> {
 protected:
  void SetUp() override {
    SceneDriver::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("TZ", "UTC", 1);
    tzset();
    g_now = 86400LL * 20000 + 3 * 3600;  // 03:00:00
    SetWallClockForTesting(&FixedClock);
  }
  void TearDown() override {
    SetWallClockForTesting(nullptr);
    SceneDriver::TearDown();
  }

  // One slide over a blue 128 x 128 picture with the descriptions that make(manager) gives.
  template <class Make>
  Bytes ComposeWith(Make make) {
    DS_DocResManager* previous = CurrentResourceManager;
    DS_DocResManager manager;
    CurrentResourceManager = &manager;
    DS_SlideShow_Light show;
    auto* slide = new DS_SlideContainer;
    slide->fadeIn.SetRaw(1);
    slide->hold.SetRaw(100);
    slide->fadeOut.SetRaw(1);
    auto* light = new DS_2D_Light;
    DocResource picture(u"blue.tga");
    const Bytes tga = SolidTga(128, 128, 0xFF0000FFu);
    picture.SetData(tga.size(), tga.data());
    light->imageLink = manager.AddImageResource(picture);
    slide->light = SharedRef<DS_2D_Light>(light);
    for (auto& d : make(manager)) slide->descriptions.push_back(std::move(d));
    show.slides.emplace_back(slide);
    DS_IOF_W writer;
    WriteSceneDocument(writer, show, manager);
    CurrentResourceManager = previous;
    return writer.TakeBytes();
  }

  static int Count(const std::vector<DWORD>& px, DWORD rgb) {
    int n = 0;
    for (DWORD p : px) n += render_test::Near(render_test::Rgb(p), rgb, 3);
    return n;
  }
};

TEST_F(ModelScene, LeavesAndClockDrawOverTheSlidesPicture) {
  const Bytes document = ComposeWith([](DS_DocResManager& manager) {
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> list;
    auto leaves = std::make_unique<DS_3D_in_2D_array_Constructor>();
    leaves->count.SetRaw(5);
    leaves->mesh = Embedded(u"leaf.x", RectangleX(1, 1, true));
    leaves->texture = Embedded(u"leaf.tga", SolidTga(4, 4, 0xFFFF0000u));
    leaves->drift.size.SetRaw(16);
    leaves->drift.speed.SetRaw(5);
    leaves->drift.SetDirection(270);
    list.push_back(std::move(leaves));

    auto clock = std::make_unique<DS_ClockConstructor>();
    DocResource clockMesh = Embedded(u"clock.x", RectangleX(150, 50, false));
    clock->mesh.SetKeyRaw(FileKey{clockMesh.module, 9});
    manager.maps().allRecords[clock->mesh.GetKey()].push_back(clockMesh);
    DocResource dial(u"dial.tga"), hands(u"hands.tga");
    const Bytes green = SolidTga(4, 4, 0xFF00FF00u), yellow = SolidTga(4, 4, 0xFFFFFF00u);
    dial.SetData(green.size(), green.data());
    hands.SetData(yellow.size(), yellow.data());
    clock->texture = manager.AddImageResource(dial);
    clock->handsTexture = manager.AddImageResource(hands);
    clock->size.SetRaw(60);
    clock->placement.extraA.SetRaw(90);
    clock->placement.extraB.SetRaw(90);
    list.push_back(std::move(clock));
    return list;
  });
  Load(document, kPicStretch);
  const auto px = Frame(5.0f);
  // The clock's dial: 60 x 20 pixels around (90, 90) with the hands in it (the minute
  // hand up, the hour hand to the right).
  EXPECT_TRUE(render_test::Near(render_test::Rgb(At(px, 70, 95)), 0x00FF00, 3)) << std::hex << At(px, 70, 95);
  EXPECT_TRUE(render_test::Near(render_test::Rgb(At(px, 100, 90)), 0xFFFF00, 3)) << std::hex << At(px, 100, 90);
  EXPECT_GT(Count(px, 0x00FF00), 900);
  // Five leaves of about 11 x 11 pixels, some maybe under the clock or outside.
  const int red = Count(px, 0xFF0000);
  EXPECT_GT(red, 30);
  EXPECT_LT(red, 5 * 16 * 16);
  EXPECT_GT(Count(px, 0x0000FF), 128 * 128 / 2);
}

}  // namespace
