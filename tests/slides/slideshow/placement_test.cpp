// Each slide starts from the show's picture placement, whatever the slide before it left
// in the shared view mapping.
#include <gtest/gtest.h>

#include "slides/DS_GlassBallLight.h"
#include "tests/slides/slideshow/scene_driver.h"

namespace {

using scene_test::Bytes;
using scene_test::SolidTga;

class Placement : public scene_test::SceneDriver<64, 64> {
 protected:
  // Two slides of 1 s fades and a 2 s hold over a red 128 x 64 picture: the first with
  // the glass-ball light (which draws its ball in the fitted placement), the second plain.
  Bytes BallThenPlain() {
    DS_DocResManager* previous = CurrentResourceManager;
    DS_DocResManager manager;
    CurrentResourceManager = &manager;
    DS_SlideShow_Light show;
    DocResource picture(u"red.tga");
    const Bytes tga = SolidTga(128, 64, 0xFFFF0000u);
    picture.SetData(tga.size(), tga.data());
    for (DS_2D_Light* light : {static_cast<DS_2D_Light*>(new DS_GlassBallLight), new DS_2D_Light}) {
      auto* slide = new DS_SlideContainer;
      slide->fadeIn.SetRaw(1);
      slide->hold.SetRaw(2);
      slide->fadeOut.SetRaw(1);
      light->imageLink = manager.AddImageResource(picture);
      slide->light = SharedRef<DS_2D_Light>(light);
      show.slides.emplace_back(slide);
    }
    DS_IOF_W writer;
    WriteSceneDocument(writer, show, manager);
    CurrentResourceManager = previous;
    return writer.TakeBytes();
  }
};

TEST_F(Placement, ASlideAfterTheGlassBallFillsTheScreenAgain) {
  Load(BallThenPlain(), /*Fill*/ 2);
  for (float t = 0.0f; t < 5.0f; t += 0.1f) scene_.slideShow->Update(t);
  const auto px = Frame(5.0f);
  ASSERT_EQ(scene_.slideShow->schedule().current(), 1u);
  // Filled, the 2:1 picture covers the square target; fitted, black bars would take its
  // top and bottom quarters.
  for (int y : {1, 32, 62})
    EXPECT_TRUE(render_test::Near(render_test::Rgb(At(px, 32, y)), 0xFF0000, 8)) << y << ": " << std::hex << At(px, 32, y);
}

}  // namespace
