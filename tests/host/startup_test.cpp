// Start-up failures are recorded, not raised, and shown by the mode's own means.
#include <gtest/gtest.h>

#include "tests/host/test_saver.h"

namespace {

// Swaps Direct3D creation for the scripted object, which is null until a test sets it, and only
// records whether settings were loaded and the dialog shown.
class StartupSaver : public TestSaver {
 public:
  using TestSaver::TestSaver;
  IDirect3D9* CreateDirect3D() override { return scripted; }
  void LoadSettings() override { settingsLoaded = true; }
  void ShowSettingsDialog() override { dialogShown = true; }
  IDirect3D9* scripted = nullptr;
  bool settingsLoaded = false;
  bool dialogShown = false;
};

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each message box is kept as UTF-8 text and answered with OK, so no box waits for a user.
    SetMessageBoxRecorder([this](const MessageBoxRecord& r) {
      boxes.push_back(Utf16ToUtf8(r.text));
      return IDOK;
    });
  }
  void TearDown() override { SetMessageBoxRecorder(nullptr); }
  void CommandLine(const char* sw) {
    // The switch is passed as the only argument after the program name.
    const char* argv[] = {"emberleaf", sw};
    SetCommandLineArgs(2, argv);
  }

  ScriptLog log;
  std::vector<std::string> boxes;
};

TEST_F(Startup, SettingsModeShowsAStartupFailureInsteadOfTheDialog) {
  CommandLine("/c");
  StartupSaver saver(&log);
  // With no Direct3D object, Create still returns S_OK; the failure only sits in errorCode.
  EXPECT_EQ(saver.Create(nullptr), S_OK);
  EXPECT_EQ(saver.errorCode, D3DAPPERR_NODIRECT3D);
  EXPECT_EQ(saver.Run(), 1);  // a run that ends on an error fails
  EXPECT_FALSE(saver.dialogShown);
  EXPECT_EQ(boxes, std::vector<std::string>{
                       "Direct3D 8.0 could not be initialized.  Please install the latest version of DirectX."});
}

TEST_F(Startup, NoUsableDeviceOnAnyAdapterIsRecorded) {
  CommandLine("/c");
  StartupSaver saver(&log);
  auto* d3d = new ScriptedDirect3D(&log);
  d3d->adapters.push_back(ScriptedAdapter{});
  // With no HAL formats, the one adapter has no usable device.
  d3d->adapters[0].halFormats = {};
  saver.scripted = d3d;
  saver.Create(nullptr);
  EXPECT_EQ(saver.errorCode, D3DAPPERR_NOCOMPATIBLEDEVICES);
  EXPECT_FALSE(saver.settingsLoaded);
}

TEST_F(Startup, AUsableAdapterLoadsTheSettingsAndOpensTheDialog) {
  CommandLine("/c");
  StartupSaver saver(&log);
  auto* d3d = new ScriptedDirect3D(&log);
  d3d->adapters.push_back(ScriptedAdapter{});
  // One 800x600 mode is enough for a usable device; after Run the saver has let go of Direct3D.
  d3d->adapters[0].modes = {{800, 600, 60, D3DFMT_X8R8G8B8}};
  saver.scripted = d3d;
  saver.Create(nullptr);
  EXPECT_FALSE(saver.errorMode);
  EXPECT_TRUE(saver.settingsLoaded);
  saver.Run();
  EXPECT_TRUE(saver.dialogShown);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(saver.d3d, nullptr);
}

}  // namespace
