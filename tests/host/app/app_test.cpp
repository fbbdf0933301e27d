// The application run in process on real devices (offscreen GL): each unit's splash, its
// loading frame and its scene; the primary buffer's and the music's volume from the
// user's settings, and what a muted or silent saver lets be heard; a device reset in test
// mode, and one that fails; a missing scene document.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_W.h"
#include "document/TextureCache.h"
#include "host/AppSettings.h"
#include "host/CMoireScreensaver.h"
#include "platform/d3d9/gl_device.h"
#include "platform/dsound/sound_mixer.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource_table.h"
#include "slides/DS_2D_Light.h"
#include "slides/SceneLoader.h"
#include "sound/DS_AudioFile.h"
#include "sound/InitDirectSound.h"
#include "sound/MusicPlayer.h"
#include "tests/sound/effects/sound_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What one RenderFrame left behind.
struct FrameRecord {
  int unit;
  bool loaded;
  bool splashShown;
  bool error;
  LONG primaryVolume;   // 1 when there is no primary buffer
  LONG musicVolume;     // 1 when there is no music graph
  bool musicRunning;    // the music graph exists and runs
  DWORD centre, corner; // back-buffer pixels (0xAARRGGBB)
  bool musicGraph = false;  // the music graph exists
  // What the unit was given to draw through when its frame began.
  const DS_DocResManager* manager;
  const TextureCache* cache;
  float heard = 0;  // the loudest sample mixed after the frame (a hand-mixed run)
};

// The loudest sample of the next tenth of a second of what the mixer plays.
float MixPeak(SoundMixer& mixer) {
  std::vector<float> out(2 * 4800);
  mixer.Render(out.data(), 4800);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  return peak;
}

class ObservedApp : public CMoireScreensaver {
 public:
  HRESULT InvalidateDeviceResources() override {
    CMoireScreensaver::InvalidateDeviceResources();
    // What plays once the device objects are gone, before a reset and as the run ends: at
    // the end the scene and its sounds go only after the devices, and a device's mixing
    // thread plays on in between.
    if (mixer) heardAfterInvalidating.push_back(MixPeak(*mixer));
    return S_OK;
  }
  HRESULT RenderFrame() override {
    // Every reset of this run fails.
    if (failResets && device) sw::d3d9::AsGlDevice(device)->FailNextReset();
    const DS_DocResManager* manager = CurrentResourceManager;
    const TextureCache* cache = CurrentTextureCache;
    CMoireScreensaver::RenderFrame();
    FrameRecord r{static_cast<int>(currentState - &states[0]), currentState->loaded, currentState->splashShown,
                  errorMode, 1, 1, false, 0, 0, false, manager, cache};
    if (PrimarySoundBuffer) PrimarySoundBuffer->GetVolume(&r.primaryVolume);
    if (MusicGraph.audio) MusicGraph.audio->get_Volume(&r.musicVolume);
    OAFilterState state = State_Stopped;
    r.musicRunning = MusicGraph.control && SUCCEEDED(MusicGraph.control->GetState(0, &state)) &&
                     state == State_Running;
    r.musicGraph = MusicGraph.builder != nullptr;
    IDirect3DSurface9* back = nullptr;
    if (device && SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && back) {
      UINT w = 0, h = 0;
      const std::vector<DWORD> px = sw::d3d9::AsGlDevice(device)->ReadPixels(back, &w, &h);
      if (!px.empty()) {
        r.centre = px[(h / 2) * w + w / 2];
        r.corner = px[0];
      }
      back->Release();
    }
    if (mixer) r.heard = MixPeak(*mixer);
    if (errorMode && musicAtError < 0) {
      musicAtError = RawBytes(musicFile);
      errorSince = std::chrono::steady_clock::now();
    }
    frames.push_back(r);
    return S_OK;
  }
  static std::intmax_t RawBytes(const fs::path& file) {
    std::error_code error;
    const auto bytes = fs::file_size(file, error);
    return error ? 0 : static_cast<std::intmax_t>(bytes);
  }
  std::vector<FrameRecord> frames;
  // The sound device's mixer when the test mixes by hand (the sound device is then one
  // over it), and what it played after each release of the device objects.
  std::shared_ptr<SoundMixer> mixer;
  std::vector<float> heardAfterInvalidating;
  bool failResets = false;
  // The file the music is written to, and its size when the run went into error mode.
  fs::path musicFile;
  std::intmax_t musicAtError = -1;
  std::chrono::steady_clock::time_point errorSince;
};

// A sound device over a mixer the test renders by hand, standing in for the process's
// one for as long as it lives: the application finds it made and uses it.
class HandMixedSound {
 public:
  HandMixedSound() : device_(TheDirectSound), primary_(PrimarySoundBuffer) {
    TheDirectSound = nullptr;
    PrimarySoundBuffer = nullptr;
    if (FAILED(CreateDirectSoundOnMixer(mixer, &TheDirectSound))) return;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_PRIMARYBUFFER;
    if (SUCCEEDED(TheDirectSound->CreateSoundBuffer(&desc, &PrimarySoundBuffer, nullptr)))
      PrimarySoundBuffer->Play(0, 0, DSBPLAY_LOOPING);
  }
  ~HandMixedSound() {
    SafeRelease(PrimarySoundBuffer);
    SafeRelease(TheDirectSound);
    TheDirectSound = device_;
    PrimarySoundBuffer = primary_;
  }
  HandMixedSound(const HandMixedSound&) = delete;
  HandMixedSound& operator=(const HandMixedSound&) = delete;

  std::shared_ptr<SoundMixer> mixer = std::make_shared<SoundMixer>(48000);

 private:
  IDirectSound8* device_;
  IDirectSoundBuffer* primary_;
};

// A scene of one long slide without a picture: a looping sound effect of a constant 0.5,
// and a playlist of two seconds of embedded music.
std::vector<std::uint8_t> SceneOfSteadySound() {
  DS_DocResManager manager;
  DS_DocResManager* previous = CurrentResourceManager;
  CurrentResourceManager = &manager;
  DS_SlideShow_Light show;
  auto description = sfx_test::EmbeddedSound(manager, u"steady.wav", sfx_test::ConstantWav(16384, 4800));
  auto* slide = new DS_SlideContainer;
  slide->fadeIn.SetRaw(1);
  slide->hold.SetRaw(100);
  slide->fadeOut.SetRaw(1);
  slide->light = SharedRef<DS_2D_Light>(new DS_2D_Light);
  slide->soundDescriptions.push_back(std::move(description));
  show.slides.emplace_back(slide);
  auto* music = new DS_AudioFile;
  music->name = u"Steady";
  music->data.name = u"steady-music.wav";
  music->data.data = sfx_test::ConstantWav(4096, 2 * 22050, 22050);
  show.audioFiles.emplace_back(music);
  DS_IOF_W writer;
  WriteSceneDocument(writer, show, manager);
  CurrentResourceManager = previous;
  return writer.TakeBytes();
}

// One isolated run: its own settings store, scene overlay and environment.
class AppRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
    Set("XDG_RUNTIME_DIR", (dir_.path() / "run").string());
    fs::create_directories(dir_.path() / "run");
    fs::permissions(dir_.path() / "run", fs::perms::owner_all);
    Set("SCENEWEAVER_AUDIO_SINK", "fakesink");
    Set("SDL_AUDIODRIVER", "dummy");
    Set("SCENEWEAVER_CLOCK_STEP", "0.25");
    fs::create_directories(dir_.path() / "res" / "DDS");
    Set("SCENEWEAVER_RESOURCES", (dir_.path() / "res").string());
    ForgetPicturePosition();
  }
  void TearDown() override {
    appHolder_.reset();
    for (const std::string& name : set_) ::unsetenv(name.c_str());
  }
  void Set(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    set_.push_back(name);
  }
  void UseScene(const char* corpusName) {
    fs::copy_file(fs::path(SW_SOURCE_DIR) / "fuzz/corpus/scene_document" / corpusName,
                  dir_.path() / "res" / "DDS" / "107", fs::copy_options::overwrite_existing);
  }
  void Store(const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kAppRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Runs the saver with the command line and frame limit; the app stays for inspection.
  void Run(const char* modeArg, int frames) {
    Set("SCENEWEAVER_FRAMES", std::to_string(frames));
    const char* argv[] = {"emberleaf", modeArg};
    SetCommandLineArgs(2, argv);
    appHolder_ = std::make_unique<ObservedApp>();
    appHolder_->mixer = mixer_;
    appHolder_->failResets = failResets_;
    appHolder_->musicFile = dir_.path() / "music.raw";
    ASSERT_TRUE(SUCCEEDED(app().Create(nullptr)));
    app().Run();
  }
  ObservedApp& app() { return *appHolder_; }
  void UseSteadySound() {
    const std::vector<std::uint8_t> scene = SceneOfSteadySound();
    std::ofstream(dir_.path() / "res" / "DDS" / "107", std::ios::binary)
        .write(reinterpret_cast<const char*>(scene.data()), static_cast<std::streamsize>(scene.size()));
  }
  // Music into a raw file (ObservedApp::musicFile) that fills at the pace of playing.
  void WriteMusic() {
    Set("SCENEWEAVER_AUDIO_SINK",
        "audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! "
        "filesink sync=true append=true location=" + (dir_.path() / "music.raw").string());
  }

  TempDir dir_{"sw-app-"};
  std::shared_ptr<SoundMixer> mixer_;  // a hand-mixed sound device's, for the next run
  bool failResets_ = false;
  std::vector<std::string> set_;
  std::unique_ptr<ObservedApp> appHolder_;
};

bool IsBlack(DWORD c) { return (c & 0xFFFFFF) == 0; }

TEST_F(AppRun, EveryUnitShowsTheSplashThenLoadsOnItsSecondFrameThenPlays) {
  UseScene("two_slides");
  Set("SCENEWEAVER_DISPLAYS", "640x480+0+0,800x600+640+0");
  Run("/s", 4);
  ASSERT_FALSE(app().errorMode) << std::hex << app().errorCode;
  ASSERT_GE(app().frames.size(), 8u);
  for (int unit = 0; unit < 2; ++unit) {
    const FrameRecord& splash = app().frames[unit];
    const FrameRecord& loading = app().frames[2 + unit];
    const FrameRecord& running = app().frames[4 + unit];
    EXPECT_EQ(splash.unit, unit);
    EXPECT_TRUE(splash.splashShown && !splash.loaded);
    EXPECT_TRUE(IsBlack(splash.corner)) << unit;
    EXPECT_FALSE(IsBlack(splash.centre)) << unit;
    EXPECT_EQ(loading.unit, unit);
    EXPECT_TRUE(loading.loaded);
    EXPECT_TRUE(running.loaded);
    // Each unit holds its own copy of the scene and its own manager.
    EXPECT_NE(app().states[unit].scene, nullptr);
  }
  EXPECT_NE(app().states[0].scene.get(), app().states[1].scene.get());
  EXPECT_NE(app().states[0].resourceManager.get(), app().states[1].resourceManager.get());
  EXPECT_EQ(app().states[2].scene, nullptr);
}

// The splash is drawn and presented before the media framework starts; the music graph
// is there for the loading frame, which starts the playlist.
TEST_F(AppRun, TheSplashIsPresentedBeforeTheMusicGraphIsMade) {
  UseScene("two_slides");
  Run("/t", 3);
  ASSERT_FALSE(app().errorMode) << std::hex << app().errorCode;
  ASSERT_GE(app().frames.size(), 2u);
  EXPECT_TRUE(app().frames[0].splashShown && !app().frames[0].loaded);
  EXPECT_FALSE(app().frames[0].musicGraph);
  EXPECT_TRUE(app().frames[1].loaded);
  EXPECT_TRUE(app().frames[1].musicGraph);
}

// Two monitors: a unit whose scene is not loaded yet has no manager of its own, and must
// not be handed the other unit's; once loaded it draws through its own manager and cache.
TEST_F(AppRun, AUnitNeverDrawsThroughAnotherUnitsManagerOrCache) {
  UseScene("two_slides");
  Set("SCENEWEAVER_DISPLAYS", "640x480+0+0,640x480+640+0");
  Run("/s", 4);
  ASSERT_FALSE(app().errorMode);
  ASSERT_GE(app().frames.size(), 8u);
  for (std::size_t i = 0; i < app().frames.size(); ++i) {
    const FrameRecord& r = app().frames[i];
    const DS_DocResManager* own = app().states[r.unit].resourceManager.get();
    ASSERT_NE(own, nullptr);
    // Before its scene is loaded (its first two frames) a unit has none at all.
    const bool loadedBefore = i >= 4;
    EXPECT_EQ(r.manager, loadedBefore ? own : nullptr) << "frame " << i << " unit " << r.unit;
    EXPECT_EQ(r.cache, loadedBefore ? &app().states[r.unit].resourceManager->GetTextureCache() : nullptr)
        << "frame " << i << " unit " << r.unit;
  }
}

// The end of a music file reaches the state of the unit made current last; other event
// codes step nothing. The embedded scene has a playlist of several files.
TEST_F(AppRun, TheEndOfAMusicFileStepsOnlyTheLastUnitsPlaylist) {
  Set("SCENEWEAVER_DISPLAYS", "640x480+0+0,640x480+640+0");
  Run("/s", 3);
  ASSERT_FALSE(app().errorMode);
  ASSERT_EQ(app().currentState, &app().states[1]);
  ASSERT_GE(app().states[1].playlist.list()->size(), 2u);
  const std::size_t first = app().states[0].playlist.position();
  const std::size_t last = app().states[1].playlist.position();
  app().OnMediaEvent(3);
  EXPECT_EQ(app().states[1].playlist.position(), last);
  app().OnMediaEvent(1);
  EXPECT_NE(app().states[1].playlist.position(), last);
  EXPECT_EQ(app().states[0].playlist.position(), first);
}

struct VolumeCase {
  int soundVolume;  // -1: not stored
  int mute;         // -1: not stored
  LONG primary;
  LONG music;
};

class AppVolume : public AppRun, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(AppVolume, TheLoadingFrameSetsPrimaryAndMusicVolumeFromTheSettings) {
  const VolumeCase c = GetParam();
  if (c.soundVolume >= 0) Store(kSoundVolumeValue, static_cast<DWORD>(c.soundVolume));
  if (c.mute >= 0) Store(kMuteSoundValue, static_cast<DWORD>(c.mute));
  UseScene("two_slides");
  Run("/t", 3);
  ASSERT_FALSE(app().errorMode);
  ASSERT_GE(app().frames.size(), 2u);
  EXPECT_EQ(app().frames[1].primaryVolume, c.primary);
  EXPECT_EQ(app().frames[1].musicVolume, c.music);
}

INSTANTIATE_TEST_SUITE_P(Settings, AppVolume,
                         ::testing::Values(VolumeCase{-1, -1, 0, 0},            // defaults: full
                                           VolumeCase{40, 0, -3000, -2400},     //
                                           VolumeCase{40, 1, -10000, -10000},   // muted
                                           VolumeCase{250, 0, 0, 0},            // clamped to 100
                                           VolumeCase{100, 7, -10000, -10000}));  // any non-zero mutes

TEST_F(AppRun, AResetInTestModeKeepsTheShowGoingAndTheUsersVolume) {
  Store(kSoundVolumeValue, 40);
  UseScene("two_slides");
  // The device is lost on its fourth test (the fourth frame) for two tests, then reset.
  Set("SCENEWEAVER_DEVICE_LOST", "3:2");
  Run("/t", 10);
  ASSERT_FALSE(app().errorMode) << std::hex << app().errorCode;
  ASSERT_GE(app().frames.size(), 6u);
  const FrameRecord& last = app().frames.back();
  EXPECT_TRUE(last.loaded);
  EXPECT_EQ(last.primaryVolume, -3000);
  // The music survives the reset: the same graph, at the user's volume, still playing.
  EXPECT_EQ(last.musicVolume, -2400);
  EXPECT_EQ(app().frames[1].musicVolume, -2400);
  EXPECT_TRUE(last.musicRunning);
  // The frames after the reset are still drawn: the scene shows something.
  EXPECT_FALSE(IsBlack(last.centre) && IsBlack(last.corner));
}

// A reset that fails puts the error display up, and the music ends there: what is written
// while the display runs is at most what was on its way when it took over, and the run
// ends without a music graph.
TEST_F(AppRun, AFailedResetEndsTheMusicWhereTheErrorDisplayTakesOver) {
  UseSteadySound();
  WriteMusic();
  Set("SCENEWEAVER_DEVICE_LOST", "30:2");
  failResets_ = true;
  Run("/t", 90);
  ASSERT_TRUE(app().errorMode);
  ASSERT_GT(app().musicAtError, 0) << "no music was written before the reset";
  // The display ran for about 60 steps of at least 30 ms each; music that played on would
  // fill the file for all that time.
  const double shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - app().errorSince).count();
  const double written =
      static_cast<double>(ObservedApp::RawBytes(app().musicFile) - app().musicAtError) / (44100 * 2 * 2);
  EXPECT_LT(written, 0.5 * shown) << written << " s of music written while the error display ran for " << shown
                                  << " s";
  EXPECT_EQ(MusicGraph.builder, nullptr);
}

struct QuietCase {
  int soundVolume;
  int mute;
  float loudest;  // the loudest sample ever heard
};

class AppQuiet : public AppRun, public ::testing::WithParamInterface<QuietCase> {};

// A muted saver is silent from its first frame to its end, through a reset; one at volume
// 0 plays its sounds at that volume only (a sound of 0.5 at -50 dB), at the end too.
TEST_P(AppQuiet, NoSoundIsLouderThanTheSettingsAllowFromStartToEnd) {
  const QuietCase c = GetParam();
  Store(kSoundVolumeValue, static_cast<DWORD>(c.soundVolume));
  Store(kMuteSoundValue, static_cast<DWORD>(c.mute));
  UseSteadySound();
  const HandMixedSound sound;
  ASSERT_NE(PrimarySoundBuffer, nullptr);
  mixer_ = sound.mixer;
  Set("SCENEWEAVER_DEVICE_LOST", "5:2");
  Run("/t", 10);
  ASSERT_FALSE(app().errorMode) << std::hex << app().errorCode;
  ASSERT_GE(app().frames.size(), 6u);
  // Twice: before the reset and as the run ended.
  ASSERT_EQ(app().heardAfterInvalidating.size(), 2u);
  for (std::size_t i = 0; i < app().frames.size(); ++i) EXPECT_LE(app().frames[i].heard, c.loudest) << "frame " << i;
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_LE(app().heardAfterInvalidating[i], c.loudest) << (i == 0 ? "before the reset" : "as the run ended");
  // The sound does play: at the volume's level once the slide shows.
  if (c.loudest > 0) {
    EXPECT_NEAR(app().frames.back().heard, c.loudest, c.loudest * 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, AppQuiet,
                         ::testing::Values(QuietCase{100, 1, 0.0f},                           // muted
                                           QuietCase{0, 0, 0.5f * GainOfLevel(-5000)}));  // volume 0

class AppBadScene : public AppRun, public ::testing::WithParamInterface<bool> {};

// The program's resources without the scene document.
struct WithoutSceneDocument {
  WithoutSceneDocument() {
    const ProgramResourceTable& all = CurrentProgramResources();
    for (std::size_t i = 0; i < all.count; ++i) {
      const ResourceEntry& e = all.entries[i];
      if (!(e.typeName && std::u16string(e.typeName) == u"DDS" && e.id == 107)) entries.push_back(e);
    }
    table = ProgramResourceTable{entries.data(), entries.size()};
    previous = SetProgramResources(&table);
  }
  ~WithoutSceneDocument() { SetProgramResources(previous); }
  std::vector<ResourceEntry> entries;
  ProgramResourceTable table{};
  const ProgramResourceTable* previous = nullptr;
};

TEST_P(AppBadScene, StopsWithTheMediaErrorOnTheErrorDisplay) {
  const WithoutSceneDocument withoutScene;
  if (GetParam()) std::ofstream(dir_.path() / "res" / "DDS" / "107", std::ios::binary);  // empty
  Run("/t", 4);
  EXPECT_TRUE(app().errorMode);
  EXPECT_EQ(app().errorCode, static_cast<HRESULT>(0x8200000B));
  EXPECT_EQ(std::u16string(app().errorText), u"Could not load required media.");
  // The splash frame and the loading frame ran; nothing was drawn after the failure.
  ASSERT_EQ(app().frames.size(), 2u);
  EXPECT_TRUE(app().frames[1].loaded);
  EXPECT_TRUE(app().frames[1].error);
}

INSTANTIATE_TEST_SUITE_P(MissingOrEmpty, AppBadScene, ::testing::Bool());

}  // namespace
