// The saver executable in settings mode ("/c") under a virtual X server, its dialogs
// worked by a script: the settings dialog opens, writes the display values, and Cancel
// or OK end the run.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

bool HaveXvfbRun() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (::access((std::string(dir) + "/xvfb-run").c_str(), X_OK) == 0) return true;
  return false;
}

// Runs `xvfb-run -a emberleaf /c` with its own settings store and dialog script; the
// exit status, or -1 when it had to be killed.
int RunSettingsMode(const fs::path& config, const std::string& script) {
  const fs::path saver = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "host" / "emberleaf";
  const pid_t pid = sw_test::SpawnChild({"xvfb-run", "-a", saver.string(), "/c"},
                                         {"XDG_CONFIG_HOME=" + config.string(), "SCENEWEAVER_DIALOGS=" + script,
                                          "SDL_VIDEODRIVER", "DISPLAY"});
  return pid < 0 ? -2 : sw_test::WaitForChild(pid);
}

std::string StoreText(const fs::path& config) {
  std::string all;
  if (!fs::exists(config / "sceneweaver")) return all;
  for (const auto& entry : fs::directory_iterator(config / "sceneweaver")) {
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    all += ss.str();
  }
  return all;
}

class SettingsMode : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    char tmpl[] = "/tmp/sw_settings_mode_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    config_ = tmpl;
  }
  void TearDown() override {
    if (!config_.empty()) fs::remove_all(config_);
  }
  fs::path config_;
};

TEST_F(SettingsMode, CancelEndsTheRunAfterTheDisplayValuesWereWritten) {
  ASSERT_EQ(RunSettingsMode(config_, "106:2"), 0);
  const std::string store = StoreText(config_);
  EXPECT_NE(store.find("Screen 1"), std::string::npos) << store;
  EXPECT_NE(store.find("\"Adapter ID\""), std::string::npos) << store;
  EXPECT_EQ(store.find("PicPos"), std::string::npos) << store;
}

TEST_F(SettingsMode, OkStoresTheChosenPicturePosition) {
  ASSERT_EQ(RunSettingsMode(config_, "106:1023=0,1"), 0);
  EXPECT_NE(StoreText(config_).find("\"\\\"PicPos\\\"\" = dword:00000000"), std::string::npos) << StoreText(config_);
}

// Runs `emberleaf /c` without a display, its dialogs worked by the script and its message
// boxes logged to boxes; when the tests run as root it runs as "nobody", whom file
// permissions bind. The exit status, or -1 when it had to be killed.
int RunScriptedSettingsMode(const fs::path& configHome, const std::string& script, const fs::path& boxes) {
  const fs::path saver = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "host" / "emberleaf";
  std::vector<std::string> args;
  fs::path program = saver;
  if (geteuid() == 0) {
    args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    // "nobody" may not be able to reach the build tree (a checkout under /root): it runs a
    // link to the program, or a copy of it, in the folder above the settings, which the
    // test keeps open to everyone.
    program = configHome.parent_path() / "emberleaf";
    std::error_code failed;
    fs::remove(program, failed);
    fs::create_hard_link(saver, program, failed);
    if (failed) fs::copy_file(saver, program, fs::copy_options::overwrite_existing, failed);
    if (failed) program = saver;
  }
  args.push_back(program.string());
  args.push_back("/c");
  const pid_t pid = sw_test::SpawnChild(args, {"XDG_CONFIG_HOME=" + configHome.string(), "SCENEWEAVER_DIALOGS=" + script,
                                               "SCENEWEAVER_MESSAGEBOX_LOG=" + boxes.string(),
                                               "SDL_VIDEODRIVER=offscreen"});
  return pid < 0 ? -2 : sw_test::WaitForChild(pid);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A store the user may read but not write: its folder is not writable, or the config
// home is a file. OK in the settings dialog then tells which file could not be saved and
// why, ends the run with a failing status, and leaves what was stored as it was.
TEST(SettingsModeStore, ASaveThatFailsIsReportedAndKeepsTheStoredFile) {
  struct Case {
    const char* name;
    bool configHomeIsAFile;
    const char* reason;
  };
  const Case cases[] = {{"read-only folder", false, "Permission denied"}, {"config home is a file", true, "Not a directory"}};
  for (const Case& c : cases) {
    char tmpl[] = "/tmp/sw_settings_store_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    constexpr auto kReadable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(root, kReadable | fs::perms::owner_write);
    fs::path configHome = root / "config";
    fs::path kept;
    std::string keptText;
    if (c.configHomeIsAFile) {
      kept = configHome;
      keptText = "not a folder\n";
      std::ofstream(kept) << keptText;
    } else {
      fs::create_directories(configHome / "sceneweaver");
      kept = configHome / "sceneweaver" / "settings.conf";
      keptText = "[\"Software\\\\Quillmere\\\\Sceneweaver\\\\Screensaver\"]\n\"\\\"PicPos\\\"\" = dword:00000001\n";
      std::ofstream(kept) << keptText;
      fs::permissions(configHome, kReadable | fs::perms::owner_write);
      fs::permissions(configHome / "sceneweaver", kReadable);
      fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    }
    const fs::path boxes = root / "boxes.log";
    std::ofstream(boxes).flush();
    fs::permissions(boxes, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));

    EXPECT_EQ(RunScriptedSettingsMode(configHome, "106:1023=0,1", boxes), 1) << c.name;
    const std::string log = ReadFile(boxes);
    const std::string file = (configHome / "sceneweaver" / "settings.conf").string();
    EXPECT_NE(log.find(file + ": " + c.reason), std::string::npos) << c.name << ": " << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.name << ": one box for one OK: " << log;
    EXPECT_EQ(ReadFile(kept), keptText) << c.name;
    if (!c.configHomeIsAFile) fs::permissions(configHome / "sceneweaver", fs::perms::owner_all);
    fs::remove_all(root);
  }
}

}  // namespace
