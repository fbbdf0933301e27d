// Full screen on several monitors of one X screen: what the X server shows in each
// monitor's window is the scene, as the unit drawing there captured it. Each test runs on
// an X server of its own (a known screen size, no other test's windows over ours).
#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/png_picture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using sw_test::ChildGuard;
using sw_test::Picture;
using sw_test::ReadPng;
using sw_test::SpawnChild;
using sw_test::WaitForChild;

fs::path SelfDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }
fs::path Saver() { return SelfDir().parent_path() / "host" / "emberleaf"; }

struct Monitor {
  unsigned x, y, width, height;
};

std::string Layout(const std::vector<Monitor>& monitors) {
  std::string out;
  for (const Monitor& m : monitors) {
    if (!out.empty()) out += ',';
    out += std::to_string(m.width) + "x" + std::to_string(m.height) + "+" + std::to_string(m.x) + "+" +
           std::to_string(m.y);
  }
  return out;
}

// The monitor's part of the root window, as the X server holds it.
Picture Grab(Display* display, const Monitor& m) {
  Picture out;
  XImage* image = XGetImage(display, DefaultRootWindow(display), static_cast<int>(m.x), static_cast<int>(m.y),
                            m.width, m.height, AllPlanes, ZPixmap);
  if (!image) return out;
  out.width = m.width;
  out.height = m.height;
  out.rgb.resize(static_cast<size_t>(m.width) * m.height * 3);
  for (unsigned y = 0; y < m.height; ++y)
    for (unsigned x = 0; x < m.width; ++x) {
      const unsigned long p = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
      unsigned char* o = &out.rgb[(static_cast<size_t>(y) * m.width + x) * 3];
      o[0] = static_cast<unsigned char>((p & image->red_mask) >> 16);
      o[1] = static_cast<unsigned char>((p & image->green_mask) >> 8);
      o[2] = static_cast<unsigned char>(p & image->blue_mask);
    }
  XDestroyImage(image);
  return out;
}

double Mean(const Picture& p) {
  double sum = 0;
  for (unsigned char c : p.rgb) sum += c;
  return p.rgb.empty() ? 0 : sum / static_cast<double>(p.rgb.size());
}

// The mean difference of two pictures of one size, per channel.
double MeanDifference(const Picture& a, const Picture& b) {
  if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  return sum / static_cast<double>(a.rgb.size());
}

fs::path Frame(const fs::path& dir, size_t unit, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "unit%zu-%05d.png", unit, frame);
  return dir / name;
}

// The newest frame the unit captured.
int NewestFrame(const fs::path& dir, size_t unit) {
  int n = -1;
  while (fs::exists(Frame(dir, unit, n + 1))) ++n;
  return n;
}

// First statement of each test.
#define ON_ITS_OWN_X_SERVER()                          \
  if (!std::getenv("SW_MONITORS_INSIDE_XVFB")) {       \
    RunOnItsOwnServer();                               \
    return;                                            \
  }

class SaverOnMonitors : public ::testing::Test {
 protected:
  // Runs this test again inside an X server of its own (the test goes on only in that run).
  static void RunOnItsOwnServer() {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
      if (std::getenv("SW_REQUIRE_DISPLAY")) FAIL() << "no xvfb-run, although an X server is required";
      GTEST_SKIP() << "no xvfb-run";
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const pid_t pid = SpawnChild({"xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", (SelfDir() / "test_host_x11").string(),
                                  std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()},
                                 {"SW_MONITORS_INSIDE_XVFB=1", sw_test::InnerTestPatience()});
    ASSERT_GT(pid, 0);
    // The test inside has a shorter patience: it ends with its own messages first.
    EXPECT_EQ(WaitForChild(pid), 0) << "the test failed on its own X server";
  }

  // Runs the saver full screen on the monitors; once every unit has presented
  // `frames` frames, reads each monitor from the X server and compares it with that
  // unit's newest captured frame.
  void ExpectEveryMonitorShowsTheScene(const std::vector<Monitor>& monitors, const std::vector<std::string>& extra = {}) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    TempDir out{"sw-monitors-"};
    std::vector<std::string> env{"SDL_VIDEODRIVER=x11", "SCENEWEAVER_DISPLAYS=" + Layout(monitors),
                                 "SCENEWEAVER_CAPTURE=" + out.path().string(), "SCENEWEAVER_CLOCK_STEP=0.02",
                                 "SCENEWEAVER_AUDIO_SINK=fakesink", "SCENEWEAVER_FRAMES=100000"};
    env.insert(env.end(), extra.begin(), extra.end());
    const pid_t pid = SpawnChild({Saver().string(), "/s"}, env);
    ASSERT_GT(pid, 0);
    ChildGuard saver(pid);
    constexpr int kFrames = 12;
    // Every unit presents in each pass of the frame loop: once one unit is two frames past
    // kFrames, a unit still without it will not present it, and the others need not go on
    // writing.
    sw_test::WaitForChildTo(pid, [&] {
      bool all = true, outrun = false;
      for (size_t unit = 0; unit < monitors.size(); ++unit) {
        all = all && fs::exists(Frame(out.path(), unit, kFrames));
        outrun = outrun || fs::exists(Frame(out.path(), unit, kFrames + 2));
      }
      return all || outrun;
    });
    for (size_t unit = 0; unit < monitors.size(); ++unit)
      ASSERT_TRUE(fs::exists(Frame(out.path(), unit, kFrames))) << "unit " << unit << " did not present";
    for (size_t unit = 0; unit < monitors.size(); ++unit) {
      // The X server's picture lies between the captures before and after the grab; the
      // clock steps little from one frame to the next.
      const Picture shown = Grab(display, monitors[unit]);
      const Picture captured = ReadPng(Frame(out.path(), unit, NewestFrame(out.path(), unit) - 1));
      ASSERT_EQ(captured.width, monitors[unit].width) << unit;
      ASSERT_EQ(captured.height, monitors[unit].height) << unit;
      EXPECT_GT(Mean(captured), 20.0) << "unit " << unit << " captured a black picture";
      EXPECT_GT(Mean(shown), 20.0) << "monitor " << unit << " shows a black picture";
      EXPECT_LT(MeanDifference(shown, captured), 6.0) << "monitor " << unit << " shows another picture";
    }
    XCloseDisplay(display);
    kill(pid, SIGTERM);
    EXPECT_EQ(saver.Wait(), 0);
  }
};

TEST_F(SaverOnMonitors, TwoMonitorsOfOneScreenEachShowTheScene) {
  ON_ITS_OWN_X_SERVER();
  ExpectEveryMonitorShowsTheScene({{0, 0, 960, 600}, {960, 0, 640, 480}});
}

TEST_F(SaverOnMonitors, ThreeMonitorsOfOneScreenEachShowTheScene) {
  ON_ITS_OWN_X_SERVER();
  ExpectEveryMonitorShowsTheScene({{0, 0, 640, 480}, {640, 0, 640, 480}, {0, 480, 800, 600}});
}

TEST_F(SaverOnMonitors, TwoMonitorsShowTheSceneAgainAfterTheDevicesAreReset) {
  ON_ITS_OWN_X_SERVER();
  // Every device is lost at its fourth frame and reset when the loss ends.
  ExpectEveryMonitorShowsTheScene({{0, 0, 640, 480}, {640, 0, 640, 480}}, {"SCENEWEAVER_DEVICE_LOST=4:2"});
}

TEST_F(SaverOnMonitors, OneMonitorShowsTheScene) {
  ON_ITS_OWN_X_SERVER();
  ExpectEveryMonitorShowsTheScene({{0, 0, 800, 600}});
}

}  // namespace
