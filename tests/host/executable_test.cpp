// The real saver executable, run headless: test mode, full screen on two virtual
// displays, and a preview inside a parent X window under a virtual X server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "sceneweaver_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/png_picture.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path SelfDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }
fs::path Saver() { return SelfDir().parent_path() / "host" / "emberleaf"; }

using sw_test::Picture;
using sw_test::ReadPng;
using sw_test::ChildGuard;

using sw_test::SpawnChild;
using sw_test::WaitForChild;
using sw_test::WaitForChildTo;

int RunSaver(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> all{Saver().string()};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = SpawnChild(all, env);
  return pid < 0 ? -2 : WaitForChild(pid);
}

// Runs the program at exe until it ends; its exit status, and in *ours the lines of
// standard error that the program wrote itself ("emberleaf: ...").
int RunCapturing(const fs::path& exe, const std::vector<std::string>& args, const std::vector<std::string>& env,
                 std::vector<std::string>* ours) {
  TempDir dir{"sw-err-"};
  const fs::path errors = dir.path() / "stderr.txt";
  std::vector<std::string> all{exe.string()};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = SpawnChild(all, env, errors.string());
  const int status = pid < 0 ? -2 : WaitForChild(pid);
  std::ifstream in(errors);
  ours->clear();
  for (std::string line; std::getline(in, line);)
    if (line.rfind("emberleaf: ", 0) == 0) ours->push_back(line);
  return status;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// Every unit's first frame is the splash: a picture centred on black.
void ExpectSplash(const Picture& p) {
  ASSERT_FALSE(p.rgb.empty());
  EXPECT_EQ(p.Pixel(0, 0), 0u);
  EXPECT_EQ(p.Pixel(p.width - 1, p.height - 1), 0u);
  EXPECT_NE(p.Pixel(p.width / 2, p.height / 2), 0u);
}

TEST(SaverExecutable, TestModeDrawsItsFramesIntoTheWindow) {
  TempDir out{"sw-host-"};
  ASSERT_EQ(RunSaver({"/t"}, {"SDL_VIDEODRIVER=offscreen", "SCENEWEAVER_CAPTURE=" + out.path().string(),
                              "SCENEWEAVER_FRAMES=4", "SCENEWEAVER_CLOCK_STEP=0.04"}),
            0);
  for (int frame = 0; frame < 4; ++frame) {
    const Picture p = ReadPng(out.path() / ("unit0-0000" + std::to_string(frame) + ".png"));
    ASSERT_EQ(p.width, 600u) << frame;
    ASSERT_EQ(p.height, 400u);
  }
  ExpectSplash(ReadPng(out.path() / "unit0-00000.png"));
  EXPECT_FALSE(fs::exists(out.path() / "unit0-00004.png"));
  EXPECT_FALSE(fs::exists(out.path() / "unit1-00000.png"));
}

TEST(SaverExecutable, FullScreenCoversEveryDisplayWithItsOwnUnit) {
  TempDir out{"sw-host-"};
  ASSERT_EQ(RunSaver({"/s"}, {"SDL_VIDEODRIVER=offscreen", "SCENEWEAVER_DISPLAYS=640x480+0+0,800x600+640+0",
                              "SCENEWEAVER_CAPTURE=" + out.path().string(), "SCENEWEAVER_FRAMES=2"}),
            0);
  const Picture first = ReadPng(out.path() / "unit0-00000.png");
  const Picture second = ReadPng(out.path() / "unit1-00000.png");
  EXPECT_EQ(first.width, 640u);
  EXPECT_EQ(first.height, 480u);
  EXPECT_EQ(second.width, 800u);
  EXPECT_EQ(second.height, 600u);
  ASSERT_FALSE(first.rgb.empty());
  ASSERT_FALSE(second.rgb.empty());
  ExpectSplash(first);
  ExpectSplash(second);
}

// A display smaller than any mode the saver uses: no device qualifies, and the run says
// why on its error display and on standard error, rather than ending without a word.
TEST(SaverExecutable, ADisplayTooSmallForAnyModeSaysWhyNothingIsShown) {
  TempDir out{"sw-host-"};
  const fs::path errors = out.path() / "stderr.txt";
  const pid_t pid = SpawnChild({"sh", "-c", "exec \"$0\" /s 2>\"$1\"", Saver().string(), errors.string()},
                          {"SDL_VIDEODRIVER=offscreen", "SCENEWEAVER_DISPLAYS=639x480+0+0",
                           "SCENEWEAVER_CAPTURE=" + out.path().string(), "SCENEWEAVER_FRAMES=3"});
  ASSERT_GT(pid, 0);
  EXPECT_NE(WaitForChild(pid), -1) << "the run did not end";
  std::ifstream in(errors);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Could not find any compatible Direct3D devices."), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(out.path() / "unit0-00000.png"));
}

TEST(SaverExecutable, TerminationSignalEndsARunningSaverCleanly) {
  for (const char* mode : {"/s", "/t"}) {
    TempDir out{"sw-host-"};
    // Only the frames the test looks at are written, however long a run that does not end
    // goes on.
    const pid_t pid = SpawnChild({Saver().string(), mode}, {"SDL_VIDEODRIVER=offscreen", "SCENEWEAVER_CAPTURE_FRAMES=2",
                                                           "SCENEWEAVER_CAPTURE=" + out.path().string()});
    ASSERT_GT(pid, 0);
    ChildGuard child(pid);
    const fs::path second = out.path() / "unit0-00001.png";
    ASSERT_TRUE(WaitForChildTo(pid, [&] { return fs::exists(second); })) << mode << ": no second frame";
    kill(pid, SIGTERM);
    EXPECT_EQ(child.Wait(), 0) << mode;
  }
}

TEST(SaverExecutable, SettingsAndNoActionModesEndAtOnce) {
  EXPECT_EQ(RunSaver({"/r"}, {"SDL_VIDEODRIVER=offscreen"}), 0);
  EXPECT_EQ(RunSaver({}, {"SDL_VIDEODRIVER=offscreen", "SCENEWEAVER_DIALOGS=106:2"}), 0);
  // No display to show the settings dialog on: that is a failure.
  EXPECT_EQ(RunSaver({}, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "WAYLAND_DISPLAY", "SCENEWEAVER_DIALOGS"}), 1);
}

// A preview given no window to be in says why on standard error, as one whose window
// does not exist does, besides the error it shows.
TEST(SaverExecutable, PreviewWithoutAWindowNumberSaysWhy) {
  TempDir out{"sw-host-"};
  const std::string boxes = "SCENEWEAVER_MESSAGEBOX_LOG=" + (out.path() / "boxes.log").string();
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {{"/p"}, "preview: no window number follows /p"},
      {{"/p", "abc"}, "preview: \"abc\" is not a window number"},
      {{"-p", "99999999999999"}, "preview: \"99999999999999\" is not a window number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> said;
    EXPECT_EQ(RunCapturing(Saver(), c.args, {"SDL_VIDEODRIVER=offscreen", boxes}, &said), 1);
    ASSERT_EQ(said.size(), 1u) << Joined(said);
    EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
  }
}

TEST(SaverExecutable, PreviewWithoutAParentShowsTheErrorAndEnds) {
  TempDir out{"sw-host-"};
  const fs::path log = out.path() / "boxes.log";
  EXPECT_EQ(RunSaver({"/p", "99999999999999"},
                     {"SDL_VIDEODRIVER=offscreen", "SCENEWEAVER_MESSAGEBOX_LOG=" + log.string()}),
            1);
  EXPECT_TRUE(fs::exists(log));
}

// Runs that end on an error tell launchers and scripts so by their exit status, after
// the message box or the error display; a run that ends by its frame limit succeeds.
TEST(SaverExecutable, RunsThatEndOnAnErrorExitWithAFailingStatus) {
  TempDir out{"sw-host-"};
  fs::create_directories(out.path() / "res" / "DDS");
  std::ofstream(out.path() / "res" / "DDS" / "107", std::ios::binary).flush();  // an empty scene
  struct Case {
    const char* name;
    std::vector<std::string> args, env;
    int status;
  };
  const std::string boxes = "SCENEWEAVER_MESSAGEBOX_LOG=" + (out.path() / "boxes.log").string();
  const Case cases[] = {
      {"preview into a window that does not exist", {"/p", "4242"}, {boxes}, 1},
      {"preview without a window", {"/p"}, {boxes}, 1},
      {"no usable monitor", {"/s"}, {"SCENEWEAVER_DISPLAYS=320x200+0+0", "SCENEWEAVER_FRAMES=3"}, 1},
      {"a scene that cannot be loaded",
       {"/t"},
       {"SCENEWEAVER_RESOURCES=" + (out.path() / "res").string(), "SCENEWEAVER_FRAMES=5"},
       1},
      {"a run that ends by its frame limit", {"/t"}, {"SCENEWEAVER_FRAMES=3"}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen"};
    env.insert(env.end(), c.env.begin(), c.env.end());
    EXPECT_EQ(RunSaver(c.args, env), c.status) << c.name;
  }
}

// With no display the saver modes do not draw frames nobody sees, and the settings mode
// (also the bare command) shows no dialog: they say so and fail. Only an explicitly named
// headless driver draws without a display.
TEST(SaverExecutable, ModesWithoutADisplaySaySoAndFail) {
  for (const char* mode : {"/s", "/t", "/c", ""}) {
    TempDir out{"sw-host-"};
    const fs::path errors = out.path() / "stderr.txt";
    std::vector<std::string> args{Saver().string()};
    if (*mode) args.push_back(mode);
    // The frame limit only ends a run that wrongly draws.
    const pid_t pid = SpawnChild(args,
                            {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SCENEWEAVER_FRAMES=30",
                             "SCENEWEAVER_CAPTURE=" + out.path().string()},
                            errors.string());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForChild(pid), 1) << mode;
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("no display"), std::string::npos) << mode << ": " << text;
    // That is the cause, said alone: not also the Direct3D error that follows from it.
    EXPECT_EQ(text.find("Direct3D"), std::string::npos) << mode << ": " << text;
    EXPECT_FALSE(fs::exists(out.path() / "unit0-00000.png")) << mode;
  }
}

// Bytes in a file; 0 when there is none yet.
std::uintmax_t FileBytes(const fs::path& path) {
  std::error_code error;
  const auto bytes = fs::file_size(path, error);
  return error ? 0 : bytes;
}

// The music goes on through a lost device and its reset, whether the loss comes after the
// music started or before the first frame was ever shown: once frames are presented again
// after the reset, the music goes on filling its file. Each run's music goes through a
// real playbin into a raw file that fills at the pace of playing (appended to, so that a
// change of music file does not start it anew); the runs go side by side and are watched
// side by side.
TEST(SaverExecutable, MusicPlaysOnAfterTheDeviceIsLostAndReset) {
  // A run ends by itself this many frames after the one the test waits for. The frame
  // loop pauses 30 ms before every frame, so the music has over a minute to fill two more
  // seconds, longer on a busy machine; music that stopped at the reset ends the wait with
  // its run instead of with the test's patience.
  constexpr int kFramesAfter = 2000;
  constexpr std::uintmax_t kTwoSeconds = 2 * 44100 * 2 * 2;  // more than the sink holds on its way
  struct MusicRun {
    const char* lost;  // the device-loss seam; null: no loss
    int frameAfter;    // a frame presented only once the device is back
    TempDir dir{"sw-music-"};
    pid_t pid = -1;
    std::optional<ChildGuard> child{};
    std::optional<std::uintmax_t> then{};  // the music's bytes when that frame came

    fs::path Music() const { return dir.path() / "music.raw"; }
    // Whether there is nothing more to wait for: the music went on after the frame, or
    // the run has ended.
    bool Watched() {
      if (!then) {
        char name[32];
        std::snprintf(name, sizeof name, "unit0-%05d.png", frameAfter);
        if (!fs::exists(dir.path() / name)) return sw_test::ChildEnded(pid);
        then = FileBytes(Music());
      }
      return FileBytes(Music()) >= *then + kTwoSeconds || sw_test::ChildEnded(pid);
    }
  };
  MusicRun runs[] = {{nullptr, 3}, {"15:5", 18}, {"0:2", 3}};
  for (MusicRun& run : runs) {
    fs::create_directories(run.dir.path() / "run");
    // Only the frames up to the one the test looks at are written.
    std::vector<std::string> env{
        "SDL_VIDEODRIVER=offscreen", "SCENEWEAVER_FRAMES=" + std::to_string(run.frameAfter + kFramesAfter),
        "XDG_RUNTIME_DIR=" + (run.dir.path() / "run").string(), "SCENEWEAVER_CAPTURE=" + run.dir.path().string(),
        "SCENEWEAVER_CAPTURE_FRAMES=" + std::to_string(run.frameAfter + 1),
        "SCENEWEAVER_AUDIO_SINK=audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! "
        "filesink sync=true append=true location=" +
            run.Music().string()};
    if (run.lost) env.push_back(std::string("SCENEWEAVER_DEVICE_LOST=") + run.lost);
    run.pid = SpawnChild({Saver().string(), "/t"}, env);
    ASSERT_GT(run.pid, 0);
    run.child.emplace(run.pid);
  }
  sw_test::WaitUntil([&] {
    bool all = true;
    for (MusicRun& run : runs) all = run.Watched() && all;
    return all;
  }, sw_test::PatienceLeft(), std::chrono::milliseconds(20));
  for (MusicRun& run : runs) {
    SCOPED_TRACE(run.lost ? run.lost : "no loss");
    if (!run.then) {
      ADD_FAILURE() << "no frame after the reset";
    } else {
      EXPECT_GE(FileBytes(run.Music()), *run.then + kTwoSeconds) << "the music stopped at " << *run.then << " bytes";
    }
    kill(run.pid, SIGTERM);
    EXPECT_EQ(run.child->Wait(), 0);
  }
}

// Inside a virtual X server: a parent window of ours, the saver's preview in it until
// the parent goes away.
TEST(SaverExecutable, PreviewRunsInsideItsParentUntilTheParentIsDestroyed) {
  if (std::getenv("SW_HOST_PREVIEW_INSIDE_XVFB") == nullptr) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const pid_t pid = SpawnChild({"xvfb-run", "-a", "-s", "-screen 0 800x600x24", (SelfDir() / "test_host").string(),
                             "--gtest_filter=SaverExecutable.PreviewRunsInsideItsParentUntilTheParentIsDestroyed"},
                            {"SW_HOST_PREVIEW_INSIDE_XVFB=1", sw_test::InnerTestPatience()});
    ASSERT_GT(pid, 0);
    // The test inside has a shorter patience: it ends with its own messages first.
    EXPECT_EQ(WaitForChild(pid), 0) << "the test failed on its own X server";
    return;
  }
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0, 0);
  XMapWindow(display, parent);
  XSync(display, False);

  TempDir out{"sw-host-"};
  const pid_t saver = SpawnChild({Saver().string(), "/p", std::to_string(parent)},
                                 {"SDL_VIDEODRIVER=x11", "SCENEWEAVER_CAPTURE=" + out.path().string(),
                                  "SCENEWEAVER_CAPTURE_FRAMES=3"});
  ASSERT_GT(saver, 0);
  ChildGuard child(saver);
  // Wait for a few frames, then take the parent away.
  const fs::path third = out.path() / "unit0-00002.png";
  EXPECT_TRUE(WaitForChildTo(saver, [&] { return fs::exists(third); })) << "no third frame";
  XDestroyWindow(display, parent);
  XSync(display, False);
  EXPECT_EQ(child.Wait(), 0);
  XCloseDisplay(display);

  // A parent that does not exist on this server: the error is shown and the run ends.
  const fs::path boxes = out.path() / "boxes.log";
  EXPECT_EQ(RunSaver({"/p", "123456789"}, {"SDL_VIDEODRIVER=x11", "SCENEWEAVER_MESSAGEBOX_LOG=" + boxes.string()}), 1);
  EXPECT_TRUE(fs::exists(boxes));

  const Picture p = ReadPng(out.path() / "unit0-00000.png");
  EXPECT_EQ(p.width, 320u);
  EXPECT_EQ(p.height, 240u);
  ExpectSplash(p);
}

// The program copied alone, without its resource module: the scene runs without what the
// module holds, and the run says once which module was not found and where it looked.
TEST(SaverExecutable, ACopyWithoutItsResourceModuleSaysWhereItLookedAndRuns) {
  if (fs::exists(fs::path(SW_INSTALLED_DATA_DIR) / "common_res.swmod"))
    GTEST_SKIP() << "the module is installed in the configured data directory";
  TempDir out{"sw-host-"};
  const fs::path bin = out.path() / "bin";
  fs::create_directories(bin);
  fs::copy_file(Saver(), bin / "emberleaf");
  const fs::path modules = out.path() / "modules";
  std::vector<std::string> said;
  EXPECT_EQ(RunCapturing(bin / "emberleaf", {"/t"},
                         {"SDL_VIDEODRIVER=offscreen", "SCENEWEAVER_MODULES=" + modules.string(),
                          "SCENEWEAVER_FRAMES=40", "SCENEWEAVER_CLOCK_STEP=0.5", "SCENEWEAVER_AUDIO_SINK=fakesink"},
                         &said),
            0);
  ASSERT_EQ(said.size(), 1u) << Joined(said);
  const std::string& line = said[0];
  EXPECT_NE(line.find("common_res.dll"), std::string::npos) << line;
  for (const fs::path& dir : {modules, bin, out.path() / "share" / "sceneweaver", fs::path(SW_INSTALLED_DATA_DIR)})
    EXPECT_NE(line.find(dir.string()), std::string::npos) << dir << " in " << line;
}

}  // namespace

namespace {

// The last frame of a short test-mode run of the executable at exe, deterministic by its
// fixed clock step.
Picture LastFrameOf(const fs::path& exe, const fs::path& capture) {
  constexpr int kFrames = 24;
  const pid_t pid = SpawnChild({exe.string(), "/t"}, {"SDL_VIDEODRIVER=offscreen", "SCENEWEAVER_MODULES",
                                                 "SCENEWEAVER_FRAMES=" + std::to_string(kFrames),
                                                 "SCENEWEAVER_CLOCK_STEP=0.25", "SCENEWEAVER_AUDIO_SINK=fakesink",
                                                 "SCENEWEAVER_CAPTURE=" + capture.string()});
  if (pid < 0 || WaitForChild(pid) != 0) return Picture{};
  return ReadPng(capture / ("unit0-000" + std::to_string(kFrames - 1) + ".png"));
}

// Installed into a prefix of its own and moved elsewhere, the program finds the resource
// module installed with it: it draws what the build's program draws, and something else
// once that module is taken away.
TEST(InstalledSaver, ACopyInstalledAndMovedAnywhereFindsItsResourceModule) {
  TempDir out{"sw-install-"};
  const fs::path prefix = out.path() / "prefix";
  const pid_t install = SpawnChild({"cmake", "--install", SW_BINARY_DIR, "--prefix", prefix.string()}, {},
                              (out.path() / "install.log").string());
  ASSERT_GT(install, 0);
  ASSERT_EQ(WaitForChild(install), 0);
  const fs::path moved = out.path() / "moved" / "elsewhere";
  fs::create_directories(moved.parent_path());
  fs::rename(prefix, moved);
  const fs::path exe = moved / "bin" / "emberleaf";
  ASSERT_TRUE(fs::exists(exe));
  ASSERT_TRUE(fs::exists(moved / "share" / "sceneweaver" / "common_res.swmod"));

  fs::create_directories(out.path() / "built");
  fs::create_directories(out.path() / "installed");
  fs::create_directories(out.path() / "without");
  const Picture built = LastFrameOf(Saver(), out.path() / "built");
  const Picture installed = LastFrameOf(exe, out.path() / "installed");
  fs::rename(moved / "share", moved / "share.away");
  const Picture without = LastFrameOf(exe, out.path() / "without");
  ASSERT_FALSE(built.rgb.empty());
  ASSERT_FALSE(installed.rgb.empty());
  ASSERT_FALSE(without.rgb.empty());
  EXPECT_TRUE(installed.rgb == built.rgb) << "the installed program draws otherwise than the built one";
  EXPECT_FALSE(without.rgb == built.rgb) << "the frame does not show whether the module was found";
}

}  // namespace
