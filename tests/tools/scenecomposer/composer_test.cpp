#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "slides/DS_2D_Light.h"
#include "slides/SceneLoader.h"
#include "tools/scenecomposer/compose.h"

namespace {

SceneDescription Parse(const std::string& text) {
  std::istringstream in(text);
  return ParseSceneDescription(in);
}

TEST(SceneDescription, ReadsSlidesAndMusic) {
  const auto scene = Parse(
      "# two slides\n"
      "slide Dawn over the hills\n"
      "  timing 2 8 3\n"
      "  picture pictures/dawn.tga\n"
      "  camera 100 40\n"
      "slide Night\n"
      "music Morning theme = music/theme.wav\n");
  ASSERT_EQ(scene.slides.size(), 2u);
  EXPECT_EQ(scene.slides[0].name, "Dawn over the hills");
  EXPECT_EQ(scene.slides[0].fadeIn, 2u);
  EXPECT_EQ(scene.slides[0].hold, 8u);
  EXPECT_EQ(scene.slides[0].fadeOut, 3u);
  EXPECT_TRUE(scene.slides[0].camera);
  EXPECT_EQ(scene.slides[0].zoom, 100u);
  EXPECT_FALSE(scene.slides[1].camera);
  EXPECT_EQ(scene.slides[1].hold, 10u);  // defaults 1 10 1
  ASSERT_EQ(scene.music.size(), 1u);
  EXPECT_EQ(scene.music[0].name, "Morning theme");
  EXPECT_EQ(scene.music[0].path, "music/theme.wav");
}

TEST(SceneDescription, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "no slide"},
      {"timing 1 2 3\n", "line 1: timing comes before any slide"},
      {"slide a\n timing 1 2\n", "line 2: timing takes 3 numbers"},
      {"slide a\n timing 1 -2 3\n", "line 2: \"-2\" is not"},
      {"slide a\n\n camera 1 99999999999\n", "line 3: \"99999999999\""},
      {"slide a\n picture\n", "line 2: picture needs a file"},
      {"slide a\nmusic x\n", "line 2: music needs"},
      {"slide a\nlight b\n", "line 2: unknown keyword \"light\""},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const DescriptionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

class ComposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("sw_composer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "pictures");
  }
  void TearDown() override {
    CurrentResourceManager = nullptr;
    std::filesystem::remove_all(dir_);
  }
  void Put(const std::string& name, const std::string& bytes) { std::ofstream(dir_ / name, std::ios::binary) << bytes; }
  std::filesystem::path dir_;
};

TEST_F(ComposeTest, DocumentLoadsWithPicturesTimingsCameraAndMusic) {
  Put("pictures/dawn.tga", "picture bytes");
  Put("theme.wav", "music bytes");
  const auto scene = Parse("slide Dawn\n timing 2 8 3\n picture pictures/dawn.tga\n camera 100 40\n"
                           "slide Plain\nmusic Theme = theme.wav\n");
  const auto bytes = ComposeScene(scene, dir_);
  LoadedScene loaded = LoadSceneDocumentFrom(bytes.data(), bytes.size());
  const auto& slides = loaded.slideShow->slides;
  ASSERT_EQ(slides.size(), 2u);
  EXPECT_EQ(slides[0]->name.Get(), u"Dawn");
  EXPECT_EQ(slides[0]->Durations().fadeOut, 3u);
  DS_2D_Light& light = *slides[0]->light;
  EXPECT_EQ(light.camera.enabled.Get(), 1);
  EXPECT_EQ(light.camera.zoom.Get(), 100u);
  EXPECT_EQ(light.camera.speed.Get(), 40u);
  const auto& records = loaded.manager->maps().allRecords[light.imageLink.GetKey()];
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::string(records[0].data.begin(), records[0].data.end()), "picture bytes");
  EXPECT_EQ(slides[1]->light->camera.enabled.Get(), 0);
  ASSERT_EQ(loaded.slideShow->audioFiles.size(), 1u);
  EXPECT_EQ(loaded.slideShow->audioFiles[0]->name, u"Theme");
  EXPECT_EQ(loaded.slideShow->audioFiles[0]->data.size(), 11u);
}

TEST_F(ComposeTest, MissingFileIsReported) {
  EXPECT_THROW(ComposeScene(Parse("slide a\n picture pictures/none.tga\n"), dir_), DescriptionError);
}

}  // namespace
