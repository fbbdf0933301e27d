// The saver executable in settings mode ("/c") under a virtual X server, its dialogs
// worked by a script: the settings dialog opens, writes the display values, and Cancel
// or OK end the run.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || entry.rfind("SCENEWEAVER_DIALOGS=", 0) == 0 ||
        entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("XDG_CONFIG_HOME=" + config.string());
  env.push_back("SCENEWEAVER_DIALOGS=" + script);
  std::vector<std::string> args{"xvfb-run", "-a", saver.string(), "/c"};
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xvfb-run", nullptr, nullptr, argv.data(), envp.data()) != 0) return -2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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

}  // namespace
