// Sound effects in a loaded scene: each slide's sounds play only while the slide is shown,
// and a scene whose sound device could not start runs on in silence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "document/ObjectRegistries.h"
#include "tests/slides/slideshow/scene_driver.h"
#include "tests/sound/effects/sound_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

using render_test::Near;
using render_test::Rgb;
using scene_test::SolidTga;
using sfx_test::Bytes;

class SoundScene : public scene_test::SceneDriver<32, 24> {
 protected:
  void TearDown() override {
    SceneDriver::TearDown();
    TheDirectSound = nullptr;
  }

  // Two slides, red then blue (fade in 1 s, hold 2 s, fade out 2 s), each with a looping
  // sound of one constant level: 0.25 on the red slide, 0.5 on the blue one.
  Bytes ComposeWithSounds() {
    DS_DocResManager manager;
    CurrentResourceManager = &manager;
    DS_SlideShow_Light show;
    const std::pair<std::uint32_t, std::int16_t> plans[] = {{0xFFFF0000, 8192}, {0xFF0000FF, 16384}};
    for (const auto& [colour, level] : plans) {
      const std::u16string n(1, static_cast<char16_t>(u'0' + show.slides.size()));
      const Bytes picture = SolidTga(8, 6, colour);
      DocResource image(u"p" + n + u".tga");
      image.SetData(picture.size(), picture.data());
      auto description = sfx_test::EmbeddedSound(manager, u"s" + n + u".wav", sfx_test::ConstantWav(level, 4800));

      auto* slide = new DS_SlideContainer;
      slide->fadeIn.SetRaw(1);
      slide->hold.SetRaw(2);
      slide->fadeOut.SetRaw(2);
      auto* light = new DS_2D_Light;
      light->imageLink = manager.AddImageResource(image);
      slide->light = SharedRef<DS_2D_Light>(light);
      slide->soundDescriptions.push_back(std::move(description));
      show.slides.emplace_back(slide);
    }
    DS_IOF_W writer;
    WriteSceneDocument(writer, show, manager);
    CurrentResourceManager = nullptr;
    return writer.TakeBytes();
  }

  std::vector<DS_ABObj*> Sounds() {
    std::vector<DS_ABObj*> all;
    for (const auto& slide : scene_.slideShow->slides)
      for (const auto& object : slide->soundObjects) all.push_back(object.get());
    return all;
  }
};

TEST_F(SoundScene, EachSlideSoundsOnlyWhileShown) {
  auto mixer = std::make_shared<SoundMixer>(48000);
  ComPtr<IDirectSound8> ds;
  ASSERT_EQ(CreateDirectSoundOnMixer(mixer, ds.ReleaseAndGetAddressOf()), DS_OK);
  TheDirectSound = ds.Get();
  const Bytes document = ComposeWithSounds();
  Load(document, /*Fit*/ 1);
  ASSERT_EQ(Sounds().size(), 2u);
  float out[2 * 16];
  const auto level = [&] {
    mixer->Render(out, 16);
    return out[30];
  };
  EXPECT_EQ(level(), 0.0f) << "nothing sounds before the first slide is shown";

  auto px = Frame(10.0f);
  EXPECT_TRUE(Near(Rgb(At(px, 16, 12)), 0xFF0000));
  EXPECT_NEAR(level(), 0.25f, 1e-4f);

  // After the switch only the blue slide's sound plays.
  Frame(14.1f);
  px = Frame(15.2f);
  EXPECT_TRUE(Near(Rgb(At(px, 16, 12)), 0x0000FF));
  EXPECT_NEAR(level(), 0.5f, 1e-4f);
}

TEST_F(SoundScene, SoundsKeepPlayingOnceTheDocumentsFileBytesAreReleased) {
  auto mixer = std::make_shared<SoundMixer>(48000);
  ComPtr<IDirectSound8> ds;
  ASSERT_EQ(CreateDirectSoundOnMixer(mixer, ds.ReleaseAndGetAddressOf()), DS_OK);
  TheDirectSound = ds.Get();
  Load(ComposeWithSounds(), 1);
  ASSERT_EQ(Sounds().size(), 2u);
  // The document holds two pictures and two sounds; every one of them is made now.
  ASSERT_GT(scene_.manager->HeldFileBytes(), 2 * sfx_test::ConstantWav(0, 4800).size());
  scene_.manager->ReleaseFileBytes();
  EXPECT_EQ(scene_.manager->HeldFileBytes(), 0u);

  float out[2 * 16];
  Frame(10.0f);
  mixer->Render(out, 16);
  EXPECT_NEAR(out[30], 0.25f, 1e-4f);
  Frame(14.1f);
  Frame(15.2f);
  mixer->Render(out, 16);
  EXPECT_NEAR(out[30], 0.5f, 1e-4f);
}

TEST_F(SoundScene, FailedSoundDeviceLeavesTheSceneRunningSilently) {
  bool started = false;
  {
    sw_test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    started = InitDirectSound(nullptr);
  }
  ASSERT_FALSE(started);
  ASSERT_EQ(TheDirectSound, nullptr);

  Load(ComposeWithSounds(), 1);
  ASSERT_EQ(Sounds().size(), 2u);
  for (DS_ABObj* sound : Sounds()) EXPECT_EQ(sfx_test::BufferOf(*sound), nullptr);
  EXPECT_TRUE(Near(Rgb(At(Frame(10.0f), 16, 12)), 0xFF0000));
  Frame(14.1f);
  EXPECT_TRUE(Near(Rgb(At(Frame(15.2f), 16, 12)), 0x0000FF));
}

}  // namespace
