// The real saver executable, run headless: test mode, full screen on two virtual
// displays, and a preview inside a parent X window under a virtual X server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path SelfDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }
fs::path Saver() { return SelfDir().parent_path() / "host" / "emberleaf"; }

struct Picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
  unsigned Pixel(unsigned x, unsigned y) const {
    const unsigned char* p = &rgb[(y * width + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }
};

Picture ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return Picture{};
  out.width = image.width;
  out.height = image.height;
  return out;
}

// Starts a program with extra environment entries; returns its pid.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : env)
      if (entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1)) replaced = true;
    if (!replaced) all.push_back(entry);
  }
  all.insert(all.end(), env.begin(), env.end());
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : all) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// Waits up to `seconds` for the process; its exit status, or -1 after killing it.
int WaitFor(pid_t pid, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Ends a spawned saver that a failed assertion would otherwise leave running.
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  ~ChildGuard() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  // Waits for the child as WaitFor does; afterwards there is nothing left to end.
  int Wait(double seconds) {
    const int status = WaitFor(pid_, seconds);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

int RunSaver(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> all{Saver().string()};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = Spawn(all, env);
  return pid < 0 ? -2 : WaitFor(pid, 60);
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

TEST(SaverExecutable, TerminationSignalEndsARunningSaverCleanly) {
  for (const char* mode : {"/s", "/t"}) {
    TempDir out{"sw-host-"};
    const pid_t pid = Spawn({Saver().string(), mode},
                            {"SDL_VIDEODRIVER=offscreen", "SCENEWEAVER_CAPTURE=" + out.path().string()});
    ASSERT_GT(pid, 0);
    ChildGuard child(pid);
    const fs::path second = out.path() / "unit0-00001.png";
    for (int i = 0; i < 1000 && !fs::exists(second); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(second)) << mode;
    kill(pid, SIGTERM);
    EXPECT_EQ(child.Wait(30), 0) << mode;
  }
}

TEST(SaverExecutable, SettingsAndNoActionModesEndAtOnce) {
  EXPECT_EQ(RunSaver({"/r"}, {"SDL_VIDEODRIVER=offscreen"}), 0);
  EXPECT_EQ(RunSaver({}, {"SDL_VIDEODRIVER=offscreen"}), 0);
}

TEST(SaverExecutable, PreviewWithoutAParentShowsTheErrorAndEnds) {
  TempDir out{"sw-host-"};
  const fs::path log = out.path() / "boxes.log";
  EXPECT_EQ(RunSaver({"/p", "99999999999999"},
                     {"SDL_VIDEODRIVER=offscreen", "SCENEWEAVER_MESSAGEBOX_LOG=" + log.string()}),
            0);
  EXPECT_TRUE(fs::exists(log));
}

// Inside a virtual X server: a parent window of ours, the saver's preview in it until
// the parent goes away.
TEST(SaverExecutable, PreviewRunsInsideItsParentUntilTheParentIsDestroyed) {
  if (std::getenv("SW_HOST_PREVIEW_INSIDE_XVFB") == nullptr) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const pid_t pid = Spawn({"xvfb-run", "-a", "-s", "-screen 0 800x600x24", (SelfDir() / "test_host").string(),
                             "--gtest_filter=SaverExecutable.PreviewRunsInsideItsParentUntilTheParentIsDestroyed"},
                            {"SW_HOST_PREVIEW_INSIDE_XVFB=1"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitFor(pid, 120), 0);
    return;
  }
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0, 0);
  XMapWindow(display, parent);
  XSync(display, False);

  TempDir out{"sw-host-"};
  const pid_t saver = Spawn({Saver().string(), "/p", std::to_string(parent)},
                            {"SDL_VIDEODRIVER=x11", "SCENEWEAVER_CAPTURE=" + out.path().string()});
  ASSERT_GT(saver, 0);
  ChildGuard child(saver);
  // Wait for a few frames, then take the parent away.
  const fs::path third = out.path() / "unit0-00002.png";
  for (int i = 0; i < 1000 && !fs::exists(third); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::exists(third));
  XDestroyWindow(display, parent);
  XSync(display, False);
  EXPECT_EQ(child.Wait(30), 0);
  XCloseDisplay(display);

  // A parent that does not exist on this server: the error is shown and the run ends.
  const fs::path boxes = out.path() / "boxes.log";
  EXPECT_EQ(RunSaver({"/p", "123456789"}, {"SDL_VIDEODRIVER=x11", "SCENEWEAVER_MESSAGEBOX_LOG=" + boxes.string()}), 0);
  EXPECT_TRUE(fs::exists(boxes));

  const Picture p = ReadPng(out.path() / "unit0-00000.png");
  EXPECT_EQ(p.width, 320u);
  EXPECT_EQ(p.height, 240u);
  ExpectSplash(p);
}

}  // namespace
