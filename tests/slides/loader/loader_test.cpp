/*
 * Tests loading scene documents. A two-slide document built with the classes' own writers must
 * load and then write back to the same bytes. Every truncation and several corrupted counts and
 * names must throw SceneLoadError with one fixed code, and must leave CurrentResourceManager and
 * CurrentTextureCache as they were. A successful load makes the scene's manager current and its
 * texture cache current. The fixture installs a separate manager before each test, so a failed
 * load that replaced the globals would be detected.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "document/DS_IOF_W.h"
#include "document/TextureCache.h"
#include "slides/DS_2D_Light.h"
#include "slides/SceneLoader.h"

namespace {

// A document of two slides (the second of version 1 style timing values) and a playlist
// of two entries, written with the classes' own writers.
std::vector<std::uint8_t> TwoSlideDocument() {
  // Both globals are saved and restored around building the document, so the caller's manager and
  // texture cache are left as they were.
  DS_DocResManager* before = CurrentResourceManager;
  TextureCache* cacheBefore = CurrentTextureCache;
  DS_DocResManager manager;
  CurrentResourceManager = &manager;
  DS_SlideShow_Light show;
  for (unsigned i = 0; i < 2; ++i) {
    auto* slide = new DS_SlideContainer;
    // Fade-in is 1 + i and hold is 7 + i, so slide 1 gets 2 and 8, the values the round-trip test
    // checks.
    slide->fadeIn.SetRaw(1 + i);
    slide->fadeOut.SetRaw(3);
    slide->hold.SetRaw(7 + i);
    slide->storedValue.SetRaw(-5);
    slide->name.SetRaw(i ? u"dusk" : u"dawn");
    // Every slide gets a light, so the loader must read a light record for each slide.
    slide->light = SharedRef<DS_2D_Light>(new DS_2D_Light);
    show.slides.emplace_back(slide);
  }
  for (const char16_t* name : {u"one", u"two"}) {
    auto* item = new DS_AudioFile;
    item->name = name;
    item->data.name = u"C:\\music.mp3";
    item->data.data = {1, 2, 3};
    show.audioFiles.emplace_back(item);
  }
  DS_IOF_W writer;
  WriteSceneDocument(writer, show, manager);
  CurrentResourceManager = before;
  auto bytes = writer.TakeBytes();
  CurrentTextureCache = cacheBefore;
  return bytes;
}

// Writes the value little-endian; for example, 3 becomes 03 00 00 00 at bytes at through at + 3.
void WriteInt(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// Offset of the slide count: the header string (3 + 1 + 22 bytes), the class name
// "DS_SlideShow_Light" (3 + 1 + 36) and the version.
constexpr std::size_t kSlideCountAt = 26 + 40 + 4;

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A manager distinct from any a load creates, so ExpectFailureKeepsCurrent can tell whether a
    // load replaced it.
    previous_ = std::make_unique<DS_DocResManager>();  // another unit's manager
    CurrentResourceManager = previous_.get();
    previousCache_ = CurrentTextureCache;
  }
  void TearDown() override { CurrentResourceManager = nullptr; }
  // Only SceneLoadError is caught; any other exception escapes and fails the test. A load that
  // returns at all is reported as a failure.
  void ExpectFailureKeepsCurrent(const std::vector<std::uint8_t>& bytes, const char* what) {
    try {
      LoadSceneDocumentFrom(bytes.data(), bytes.size());
      ADD_FAILURE() << what << " loaded";
    } catch (const SceneLoadError& error) {
      EXPECT_EQ(error.code(), static_cast<HRESULT>(0x8200000B)) << what;
    }
    EXPECT_EQ(CurrentResourceManager, previous_.get()) << what;
    EXPECT_EQ(CurrentTextureCache, previousCache_) << what;
  }
  std::unique_ptr<DS_DocResManager> previous_;
  TextureCache* previousCache_ = nullptr;
};

TEST_F(LoaderTest, RoundTripKeepsSlidesPlaylistAndBytes) {
  const auto bytes = TwoSlideDocument();
  // Loading switches the globals to the scene's own manager and that manager's texture cache.
  LoadedScene scene = LoadSceneDocumentFrom(bytes.data(), bytes.size());
  ASSERT_TRUE(scene.slideShow && scene.manager);
  EXPECT_EQ(CurrentResourceManager, scene.manager.get());
  EXPECT_EQ(CurrentTextureCache, &scene.manager->GetTextureCache());
  const auto& slides = scene.slideShow->slides;
  ASSERT_EQ(slides.size(), 2u);
  EXPECT_EQ(slides[1]->fadeIn.Get(), 2u);
  EXPECT_EQ(slides[1]->fadeOut.Get(), 3u);
  EXPECT_EQ(slides[1]->hold.Get(), 8u);
  EXPECT_EQ(slides[1]->storedValue.Get(), -5);
  EXPECT_EQ(slides[0]->name.Get(), u"dawn");
  EXPECT_TRUE(slides[0]->light);
  ASSERT_EQ(scene.slideShow->audioFiles.size(), 2u);
  EXPECT_EQ(scene.slideShow->audioFiles[1]->name, u"two");

  DS_IOF_W again;
  WriteSceneDocument(again, *scene.slideShow, *scene.manager);
  // Equal bytes on the second write show the loader kept every field it read.
  EXPECT_EQ(again.bytes(), bytes);
}

TEST_F(LoaderTest, EmptyHeaderAndEmptyShowLoad) {
  DS_DocResManager manager;
  DS_SlideShow_Light show;
  DS_IOF_W writer;
  writer.WriteString(u"");
  show.WriteRecord(writer);
  manager.WriteRecord(writer);
  // The globals are put back to the fixture's values just before loading, so the check at 589 can
  // only pass if the load switched them.
  CurrentResourceManager = previous_.get();
  CurrentTextureCache = previousCache_;
  const auto bytes = writer.TakeBytes();
  ASSERT_EQ(bytes[3], 0);  // FF FE FF 00
  LoadedScene scene = LoadSceneDocumentFrom(bytes.data(), bytes.size());
  EXPECT_TRUE(scene.slideShow->slides.empty());
  EXPECT_EQ(CurrentResourceManager, scene.manager.get());
  // A show without slides updates and draws nothing.
  EXPECT_EQ(scene.slideShow->Update(1.0f), 0);
  EXPECT_EQ(scene.slideShow->Draw(), 0);
  EXPECT_FALSE(scene.slideShow->currentSlide);
}

TEST_F(LoaderTest, EveryTruncationFailsCleanly) {
  const auto bytes = TwoSlideDocument();
  // Covers every proper prefix, from empty up to one byte short of the full document.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    ExpectFailureKeepsCurrent(cut, ("cut at " + std::to_string(n)).c_str());
  }
}

TEST_F(LoaderTest, BogusCountsAndNamesFail) {
  const auto good = TwoSlideDocument();
  ASSERT_EQ(good[kSlideCountAt], 2);
  struct Case {
    const char* what;
    std::uint32_t value;
  };
  // 0xFFFFFFFF is negative when read as a signed count, and 3 is one more slide than the data
  // holds.
  for (Case c : {Case{"huge slide count", 0x7FFFFFFFu}, Case{"negative slide count", 0xFFFFFFFFu},
                 Case{"one slide too many", 3u}}) {
    auto bytes = good;
    WriteInt(bytes, kSlideCountAt, c.value);
    ExpectFailureKeepsCurrent(bytes, c.what);
  }
  // The slide's class name "DS_SlideContainer" starts right after the count.
  auto unknownSlide = good;
  // Skips the 4-byte count and the name's 4-byte length prefix, then overwrites the low byte of
  // the first UTF-16 character, so "DS_SlideContainer" becomes "XS_SlideContainer".
  unknownSlide[kSlideCountAt + 4 + 4] = 'X';
  ExpectFailureKeepsCurrent(unknownSlide, "unknown slide class");
  // A string length beyond the data, in the header.
  auto longHeader = good;
  // Byte 3 holds the header string's length, which is zero for an empty header (see 586).
  longHeader[3] = 0xFE;
  ExpectFailureKeepsCurrent(longHeader, "long header");
}

TEST_F(LoaderTest, MissingOrEmptyResourceFails) {
  // A per-process directory; the environment variable points LoadSceneDocument at it, and the test
  // places the resource at DDS/107 inside it.
  const auto dir = std::filesystem::temp_directory_path() / ("sw_loader_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "DDS");
  ::setenv("SCENEWEAVER_RESOURCES", dir.c_str(), 1);
  ExpectFailureKeepsCurrent({}, "empty data");
  { std::ofstream(dir / "DDS" / "107", std::ios::binary); }
  EXPECT_THROW(LoadSceneDocument(), SceneLoadError);
  const auto bytes = TwoSlideDocument();
  {
    std::ofstream out(dir / "DDS" / "107", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  LoadedScene scene = LoadSceneDocument();
  EXPECT_EQ(scene.slideShow->slides.size(), 2u);
  ::unsetenv("SCENEWEAVER_RESOURCES");
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(EmbeddedScene, TheProgramsSceneDocumentLoads) {
  ::unsetenv("SCENEWEAVER_RESOURCES");
  // With the variable unset, LoadSceneDocument reads the program's built-in document, which holds
  // 8 slides and 2 audio files.
  LoadedScene scene = LoadSceneDocument();
  EXPECT_EQ(scene.slideShow->slides.size(), 8u);
  EXPECT_EQ(scene.slideShow->audioFiles.size(), 2u);
  for (const auto& slide : scene.slideShow->slides) EXPECT_TRUE(slide->light);
  EXPECT_EQ(CurrentResourceManager, scene.manager.get());
  // Replacing the loaded scene with an empty one sets the current manager back to null.
  scene = {};
  EXPECT_EQ(CurrentResourceManager, nullptr);
}

}  // namespace
