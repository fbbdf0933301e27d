/*
 * Checks the scene description text and the composer that turns it into a document. The parser
 * tests feed text straight to ParseSceneDescription and look at the slides, timings, camera, music
 * and per-object settings it keeps, or at the line named in the DescriptionError it throws. The
 * ComposeTest tests write files into a private folder, compose a parsed description against it,
 * load the bytes with LoadSceneDocumentFrom and check each light, object and sound as the class it
 * was named by, with its values and its data in the resource manager.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "objects/models/DS_3D_in_2D_array_Constructor.h"
#include "objects/particles/DS_SparkleConstructor.h"
#include "objects/screenfx/DS_WaterFX.h"
#include "slides/DS_2D_Light.h"
#include "slides/FakeLake2D.h"
#include "sound/DS_WAV_Constructor.h"
#include "slides/SceneLoader.h"
#include "tools/scenecomposer/compose.h"

namespace {

// Wraps the text in a stream for ParseSceneDescription; any mistake in it leaves as a
// DescriptionError.
SceneDescription Parse(const std::string& text) {
  std::istringstream in(text);
  return ParseSceneDescription(in);
}

TEST(SceneDescription, ReadsSlidesAndMusic) {
  // A # line is skipped, a slide's name is the rest of its line spaces and all, and a music line
  // splits at " = " into name and path.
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
  // camera 100 40 turns the camera on with 100 as the zoom; a slide with no camera line keeps it
  // off.
  EXPECT_TRUE(scene.slides[0].camera);
  EXPECT_EQ(scene.slides[0].zoom, 100u);
  EXPECT_FALSE(scene.slides[1].camera);
  EXPECT_EQ(scene.slides[1].hold, 10u);  // defaults 1 10 1
  ASSERT_EQ(scene.music.size(), 1u);
  EXPECT_EQ(scene.music[0].name, "Morning theme");
  EXPECT_EQ(scene.music[0].path, "music/theme.wav");
}

// Each text must throw DescriptionError whose message contains the fragment; matching a substring
// lets the real message go on past it.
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
      {"slide a\nbrightness 3\n", "line 2: unknown keyword \"brightness\""},
      {"light FakeLake2D\n", "line 1: light comes before any slide"},
      {"slide a\n\nlight DS_NoSuchLight\n", "line 3: unknown light class \"DS_NoSuchLight\""},
      {"slide a\nobject FakeLake2D\n", "line 2: unknown object class \"FakeLake2D\""},
      {"slide a\nobject\n", "line 2: object needs a class"},
      {"slide a\nlight FakeLake2D\nlight DS_2D_Light\n", "line 3: the slide has a light already"},
      {"slide a\nlight FakeLake2D\n horizon 3\n count 3\n", "line 4: FakeLake2D has no setting \"count\""},
      {"slide a\nobject DS_FogConstructor\n size\n", "line 3: size needs a value"},
      {"slide a\nsound x.wav\n volume 3\n picture p.png\n", "line 4: DS_WAV_Constructor has no setting \"picture\""},
      // a slide's own lines come before its light, objects and sounds
      {"slide a\nobject DS_FogConstructor\n timing 1 2 3\n", "line 3: DS_FogConstructor has no setting \"timing\""},
  };
  // Only DescriptionError is caught; any other exception escapes and fails the test on its own.
  for (const Case& c : cases) {
    try {
      Parse(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const DescriptionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(SceneDescription, ReadsLightsObjectsAndSoundsWithTheirSettings) {
  const auto scene = Parse(
      "slide Lake\n"
      "  picture p.png\n"
      "  light FakeLake2D\n"
      "    horizon 30\n"
      "  object DS_FogConstructor\n"
      "    count 4\n"
      "    colour #102030\n"
      "  object DS_SparkleConstructor\n"
      "  sound birds.wav\n"
      "    mode 1\n"
      "slide Plain\n"
      "  timing 1 2 3\n"
      "music M = m.ogg\n");
  ASSERT_EQ(scene.slides.size(), 2u);
  const SlideDescription& lake = scene.slides[0];
  EXPECT_EQ(lake.light.className, "FakeLake2D");
  ASSERT_EQ(lake.light.settings.size(), 1u);
  EXPECT_EQ(lake.light.settings[0].key, "horizon");
  EXPECT_EQ(lake.light.settings[0].value, "30");
  EXPECT_EQ(lake.light.settings[0].line, 4);
  ASSERT_EQ(lake.objects.size(), 2u);
  EXPECT_EQ(lake.objects[0].className, "DS_FogConstructor");
  // The colour is still its text #102030 at this stage.
  EXPECT_EQ(lake.objects[0].settings.size(), 2u);
  EXPECT_EQ(lake.objects[0].settings[1].value, "#102030");
  EXPECT_TRUE(lake.objects[1].settings.empty());
  ASSERT_EQ(lake.sounds.size(), 1u);
  ASSERT_EQ(lake.sounds[0].settings.size(), 2u);
  // A sound's file becomes its first setting under the key "file", so one mode line gives two
  // settings.
  EXPECT_EQ(lake.sounds[0].settings[0].key, "file");
  EXPECT_EQ(lake.sounds[0].settings[0].value, "birds.wav");
  // A slide with no light line has an empty class name, while its timing line still applies.
  EXPECT_TRUE(scene.slides[1].light.className.empty());
  EXPECT_EQ(scene.slides[1].fadeOut, 3u);
  EXPECT_EQ(scene.music.size(), 1u);
}

// Each test gets a folder named by process id under the temp folder, with pictures/ made so Put
// can write there.
class ComposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("sw_composer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "pictures");
  }
  void TearDown() override {
    // The global manager is cleared before the folder goes, so no later test sees one left current
    // by a document loaded here.
    CurrentResourceManager = nullptr;
    std::filesystem::remove_all(dir_);
  }
  // Writes bytes to a path under the folder; only pictures/ exists in advance, so other names must
  // sit at the top.
  void Put(const std::string& name, const std::string& bytes) { std::ofstream(dir_ / name, std::ios::binary) << bytes; }
  std::filesystem::path dir_;
};

TEST_F(ComposeTest, DocumentLoadsWithPicturesTimingsCameraAndMusic) {
  Put("pictures/dawn.tga", "picture bytes");
  Put("theme.wav", "music bytes");
  const auto scene = Parse("slide Dawn\n timing 2 8 3\n picture pictures/dawn.tga\n camera 100 40\n"
                           "slide Plain\nmusic Theme = theme.wav\n");
  // File names in the description are read relative to dir_, and their bytes go into the document.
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
  // The picture's bytes are stored as they are, in one record under the light's image key.
  const auto& records = loaded.manager->maps().allRecords[light.imageLink.GetKey()];
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::string(records[0].data.begin(), records[0].data.end()), "picture bytes");
  EXPECT_EQ(slides[1]->light->camera.enabled.Get(), 0);
  ASSERT_EQ(loaded.slideShow->audioFiles.size(), 1u);
  EXPECT_EQ(loaded.slideShow->audioFiles[0]->name, u"Theme");
  // 11 is the length of "music bytes".
  EXPECT_EQ(loaded.slideShow->audioFiles[0]->data.size(), 11u);
}

TEST_F(ComposeTest, MissingFileIsReported) {
  // A picture named in the description but absent from the folder throws when composing, not when
  // parsing.
  EXPECT_THROW(ComposeScene(Parse("slide a\n picture pictures/none.tga\n"), dir_), DescriptionError);
}

// A light, objects and a sound are written by their classes and read back through the
// registries with the values set.
TEST_F(ComposeTest, LightObjectsAndSoundReadBackAsTheirClasses) {
  Put("pictures/spark.tga", "sparkle bytes");
  Put("leaf.x", "mesh bytes");
  Put("chirp.wav", "wav bytes");
  const auto scene = Parse(
      "slide Lake\n"
      " light FakeLake2D\n"
      "  horizon 40\n"
      "  colour #FF8000\n"
      " object DS_SparkleConstructor\n"
      "  picture pictures/spark.tga\n"
      "  area 0 50 100 100\n"
      "  count 7\n"
      "  phase 0.5 0 1\n"
      " object DS_3D_in_2D_array_Constructor\n"
      "  mesh leaf.x\n"
      "  count 3\n"
      "  direction 250\n"
      " sound chirp.wav\n"
      "  volume 30\n"
      "  mode 1\n"
      "  interval 2 5\n");
  const auto bytes = ComposeScene(scene, dir_);
  LoadedScene loaded = LoadSceneDocumentFrom(bytes.data(), bytes.size());
  ASSERT_EQ(loaded.slideShow->slides.size(), 1u);
  DS_SlideContainer& slide = *loaded.slideShow->slides[0];
  // dynamic_cast checks the class the loader built from the class name in the description.
  auto* lake = dynamic_cast<FakeLake2D*>(slide.light.get());
  ASSERT_NE(lake, nullptr);
  EXPECT_EQ(lake->horizon.Get(), 40u);
  // #FF8000 comes back as 0x0080FF: the bytes reverse, so FF lands low, 80 in the middle and 00 on
  // top.
  EXPECT_EQ(lake->lakeColour.Get(), 0x0080FFu);  // red in the low byte

  ASSERT_EQ(slide.descriptions.size(), 2u);
  auto* sparkles = dynamic_cast<DS_SparkleConstructor*>(slide.descriptions.front().get());
  ASSERT_NE(sparkles, nullptr);
  EXPECT_EQ(sparkles->count.Get(), 7u);
  // The second area value, 50, arrives as relTop 0.5, and the first phase value as phaseRate 0.5.
  EXPECT_FLOAT_EQ(sparkles->relTop, 0.5f);
  EXPECT_FLOAT_EQ(sparkles->phaseRate, 0.5f);
  const auto& picture = loaded.manager->maps().allRecords[sparkles->picture.GetKey()];
  ASSERT_EQ(picture.size(), 1u);
  EXPECT_EQ(std::string(picture[0].data.begin(), picture[0].data.end()), "sparkle bytes");
  auto* leaves = dynamic_cast<DS_3D_in_2D_array_Constructor*>(slide.descriptions.back().get());
  ASSERT_NE(leaves, nullptr);
  EXPECT_EQ(leaves->count.Get(), 3u);
  EXPECT_EQ(leaves->drift.directionAngle, 250u);
  // The mesh bytes travel inside the object itself, not as a record in the manager.
  EXPECT_EQ(std::string(leaves->mesh.data.begin(), leaves->mesh.data.end()), "mesh bytes");
  EXPECT_FALSE(leaves->mesh.module.empty()) << "an empty module would name the program's own resources";

  ASSERT_EQ(slide.soundDescriptions.size(), 1u);
  auto* sound = dynamic_cast<DS_WAV_Constructor*>(slide.soundDescriptions.front().get());
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->volume.Get(), 30u);
  EXPECT_EQ(sound->mode.Get(), 1u);
  EXPECT_EQ(sound->minInterval.Get(), 2u);
  EXPECT_EQ(sound->maxInterval.Get(), 5u);
  const auto& wav = loaded.manager->maps().allRecords[sound->file.GetKey()];
  ASSERT_EQ(wav.size(), 1u);
  // 9 is the length of "wav bytes".
  EXPECT_EQ(wav[0].size(), 9u);
}

// A water effect's mask picture travels in the document under the effect's mask key, where
// its render object looks for it; an effect without one finds nothing there.
TEST_F(ComposeTest, WaterEffectCarriesItsMaskUnderItsKey) {
  Put("pictures/sea.tga", "sea bytes");
  Put("pictures/mask.png", "mask bytes");
  const auto scene = Parse(
      "slide Coast\n"
      " picture pictures/sea.tga\n"
      " object DS_WaterFX\n"
      "  angle 30\n"
      "  mask pictures/mask.png\n"
      " object DS_WaterFX\n");
  const auto bytes = ComposeScene(scene, dir_);
  LoadedScene loaded = LoadSceneDocumentFrom(bytes.data(), bytes.size());
  ASSERT_EQ(loaded.slideShow->slides.size(), 1u);
  const auto& descriptions = loaded.slideShow->slides[0]->descriptions;
  ASSERT_EQ(descriptions.size(), 2u);
  auto* masked = dynamic_cast<DS_WaterFX*>(descriptions.front().get());
  auto* plain = dynamic_cast<DS_WaterFX*>(descriptions.back().get());
  ASSERT_NE(masked, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(masked->angle.Get(), 30u);
  // Only the masked effect puts an entry into guidTextures, under its own maskKey; the plain one's
  // key is absent.
  const auto& textures = loaded.manager->maps().guidTextures;
  EXPECT_EQ(textures.size(), 1u);
  EXPECT_EQ(textures.count(masked->maskKey), 1u);
  EXPECT_EQ(textures.count(plain->maskKey), 0u);
  // A mask file missing from the folder throws.
  EXPECT_THROW(ComposeScene(Parse("slide a\nobject DS_WaterFX\n mask none.png\n"), dir_), DescriptionError);
}

// Values that do not suit their setting are reported with their line when composing.
TEST_F(ComposeTest, BadValuesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each value is checked against its setting: "nan" is refused as a number, -4 as a whole number,
  // and a one-value drift by its count of values.
  const Case cases[] = {
      {"slide a\nlight FakeLake2D\n horizon -3\n", "line 3: horizon: \"-3\" is not a whole number of 0 or more"},
      {"slide a\nlight FakeLake2D\n colour red\n", "line 3: colour: \"red\" is not a colour"},
      {"slide a\nlight FakeLake2D\n colour #12345G\n", "line 3: colour: \"#12345G\" is not a colour"},
      {"slide a\nobject DS_FogConstructor\n drift 1\n", "line 3: drift: takes 2 values"},
      {"slide a\nobject DS_FogConstructor\n drift 1 nan\n", "line 3: drift: \"nan\" is not a number"},
      {"slide a\nobject DS_BirdConstructor\n frames -4 2\n", "line 3: frames: \"-4\" is not a whole number"},
      {"slide a\nobject DS_FogConstructor\n picture none.png\n", "line 3: picture: cannot read"},
      {"slide a\nsound none.wav\n", "line 2: file: cannot read"},
  };
  for (const Case& c : cases) {
    try {
      ComposeScene(Parse(c.text), dir_);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const DescriptionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  // Checked after a run of failed compositions, so the manager must come back even when composing
  // throws part way.
  EXPECT_EQ(CurrentResourceManager, nullptr) << "the composer puts the current manager back";
}

}  // namespace
