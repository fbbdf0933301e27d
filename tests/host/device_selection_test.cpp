// Adapter and mode enumeration, the automatic mode, and the fall-back to smaller modes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "tests/host/test_saver.h"

namespace {

using Modes = std::vector<std::tuple<UINT, UINT, D3DFORMAT>>;

// Flattens a device's modes to (width, height, format) tuples so whole lists compare in one
// EXPECT_EQ. Only the first modeCount entries count.
Modes ModesOf(const DeviceRecord& d) {
  Modes out;
  for (UINT i = 0; i < d.modeCount; ++i) out.emplace_back(d.modes[i].width, d.modes[i].height, d.modes[i].format);
  return out;
}

// Fixture with one full-screen monitor driven by a scripted Direct3D object. useDepthBuffer is set
// so each mode is given a depth-stencil format, which the first test checks as D3DFMT_D16.
class DeviceSelection : public ScriptedSaverTest {
 protected:
  void SetUp() override {
    scripted = Hold(new ScriptedDirect3D(&log));
    saver.SetUpFullScreen(scripted, 1);
    saver.useDepthBuffer = true;
  }
  ScriptedAdapter& adapter() { return scripted->adapters[0]; }
};

// CompareDisplayModes returns -1, 0 or 1 and orders by width first. That is why d (640 x 900)
// sorts before c (800 x 480) even though d is taller.
TEST(CompareDisplayModes, WidthThenHeightThenLargerFormatFirst) {
  const D3DDISPLAYMODE a{800, 600, 0, D3DFMT_X8R8G8B8}, b{800, 600, 0, D3DFMT_R5G6B5},
      c{800, 480, 0, D3DFMT_R5G6B5}, d{640, 900, 0, D3DFMT_R5G6B5};
  EXPECT_EQ(CompareDisplayModes(a, a), 0);
  EXPECT_EQ(CompareDisplayModes(b, a), -1);  // R5G6B5 (23) before X8R8G8B8 (22)
  EXPECT_EQ(CompareDisplayModes(a, b), 1);
  EXPECT_EQ(CompareDisplayModes(c, a), -1);
  EXPECT_EQ(CompareDisplayModes(d, c), -1);
}

// Seven modes go in and four come out. 320 x 240 and 800 x 399 are dropped, both being under 400
// lines. The 75 Hz 640 x 480 merges with the 60 Hz one, since the records keep no refresh rate.
TEST_F(DeviceSelection, ModesAreFilteredDeduplicatedAndSorted) {
  adapter().modes = {{1280, 1024, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8},
                     {640, 480, 75, D3DFMT_X8R8G8B8},   {320, 240, 60, D3DFMT_X8R8G8B8},
                     {800, 399, 60, D3DFMT_X8R8G8B8},   {640, 400, 60, D3DFMT_X8R8G8B8},
                     {800, 600, 60, D3DFMT_X8R8G8B8}};
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  const AdapterRecord& a = *saver.adapters[0];
  ASSERT_EQ(a.deviceCount, 1u);
  EXPECT_TRUE(a.usableHardware);
  EXPECT_FALSE(a.usableSoftware);
  EXPECT_EQ(ModesOf(a.devices[0]), (Modes{{640, 400, D3DFMT_X8R8G8B8},
                                         {640, 480, D3DFMT_X8R8G8B8},
                                         {800, 600, D3DFMT_X8R8G8B8},
                                         {1280, 1024, D3DFMT_X8R8G8B8}}));
  // The default mode is the last 640 x 480 when none has 16 bits.
  EXPECT_EQ(a.devices[0].currentMode, 1u);
  EXPECT_TRUE(a.devices[0].windowed);
  EXPECT_EQ(a.devices[0].modes[0].depthStencilFormat, D3DFMT_D16);
  // Enumeration links the two records both ways: monitor 0 gets adapter 0, and adapter 0 gets
  // monitor 0.
  EXPECT_EQ(saver.monitors[0].adapter, 0);
  EXPECT_EQ(a.monitor, 0);
}

// Picky rejects only the HAL device type in the application check. The software device, given a
// format here, therefore takes the adapter's single device slot.
TEST_F(DeviceSelection, HardwareThatFailsTheApplicationCheckLeavesItsSlotToSoftware) {
  struct Picky : TestSaver {
    using TestSaver::TestSaver;
    HRESULT CheckDeviceSupport(const D3DCAPS9& caps, DWORD, D3DFORMAT) override {
      return caps.DeviceType == D3DDEVTYPE_HAL ? E_FAIL : S_OK;
    }
  } picky(&log);
  ScriptedDirect3D* own = new ScriptedDirect3D(&log);
  picky.SetUpFullScreen(own, 1);
  own->adapters[0].swFormats = {D3DFMT_X8R8G8B8};
  ASSERT_EQ(picky.EnumerateDevices(), S_OK);
  const AdapterRecord& a = *picky.adapters[0];
  EXPECT_TRUE(a.hasHardwareFormat);
  EXPECT_FALSE(a.usableHardware);
  EXPECT_TRUE(a.usableSoftware);
  ASSERT_EQ(a.deviceCount, 1u);
  EXPECT_EQ(a.devices[0].deviceType, D3DDEVTYPE_SW);
}

// The desktop runs at 16 bits while the hardware also reports R5G6B5, so windowed rendering stays
// possible even though no full-screen mode uses that format.
TEST_F(DeviceSelection, SixteenBitDesktopIsACandidateForWindowedRendering) {
  adapter().desktop = D3DDISPLAYMODE{800, 600, 60, D3DFMT_R5G6B5};
  adapter().halFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  const DeviceRecord& d = saver.adapters[0]->devices[0];
  // Full-screen modes come only from the 32-bit list; the desktop format was confirmed.
  for (const auto& m : ModesOf(d)) EXPECT_EQ(std::get<2>(m), D3DFMT_X8R8G8B8);
  EXPECT_TRUE(d.windowed);
}

// With a 1024 x 768 desktop, the one creation attempt uses the desktop size rather than the
// largest mode, 1280 x 1024.
TEST_F(DeviceSelection, HardwareTakesTheDesktopSize) {
  adapter().desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
  adapter().modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8},
                     {1280, 1024, 60, D3DFMT_X8R8G8B8}};
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  ASSERT_EQ(saver.Build3DEnvironment(), S_OK);
  ASSERT_EQ(scripted->attempts.size(), 1u);
  EXPECT_EQ(scripted->attempts[0].BackBufferWidth, 1024u);
  EXPECT_EQ(scripted->attempts[0].BackBufferHeight, 768u);
}

// First half: the stored 1024 x 768 matches an enumerated mode and is used. Second half: the
// stored 1600 x 1200 matches none, so the automatic choice applies and the stored values are left
// as they were.
TEST_F(DeviceSelection, StoredModeIsUsedAndAMissingOneFallsToTheAutomaticChoice) {
  adapter().modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  saver.adapters[0]->storedWidth = 1024;
  saver.adapters[0]->storedHeight = 768;
  saver.adapters[0]->storedFormat = D3DFMT_X8R8G8B8;
  saver.units[0].adapter = 0;
  saver.unitCount = 1;
  ASSERT_EQ(saver.CreateFullScreenUnit(0), S_OK);
  EXPECT_EQ(saver.units[0].presentParameters.BackBufferWidth, 1024u);
  // The mode list is copied before cleanup because the scripted object is released along with the
  // environment.
  const auto modes = adapter().modes;
  saver.Cleanup3DEnvironment();  // releases the scripted object too

  // A fresh saver and scripted object repeat the setup, this time for the missing-mode case.
  TestSaver other(&log);
  ScriptedDirect3D* d3d = new ScriptedDirect3D(&log);
  other.SetUpFullScreen(d3d, 1);
  d3d->adapters[0].modes = modes;
  ASSERT_EQ(other.EnumerateDevices(), S_OK);
  other.adapters[0]->storedWidth = 1600;
  other.adapters[0]->storedHeight = 1200;
  other.adapters[0]->storedFormat = D3DFMT_X8R8G8B8;
  other.unitCount = 1;
  ASSERT_EQ(other.CreateFullScreenUnit(0), S_OK);
  EXPECT_EQ(other.units[0].presentParameters.BackBufferWidth, 800u);  // the desktop's size
  EXPECT_EQ(other.adapters[0]->storedWidth, 1600u);                   // nothing stored
}

// With no hardware formats only the software device is usable. Its automatic mode is 640 x 480
// even though 640 x 400 sorts first.
TEST_F(DeviceSelection, SoftwareDeviceNeverPicksA400LineMode) {
  adapter().halFormats = {};
  adapter().swFormats = {D3DFMT_X8R8G8B8};
  adapter().modes = {{640, 400, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8},
                     {800, 600, 60, D3DFMT_X8R8G8B8}};
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  ASSERT_EQ(saver.Build3DEnvironment(), S_OK);
  ASSERT_EQ(scripted->attempts.size(), 1u);
  EXPECT_EQ(scripted->attempts[0].BackBufferHeight, 480u);
}

// Trace from index 4 (1280 x 1024, 32-bit): first the same size at the other depth. Next comes the
// largest smaller area, 1280 x 960 at 1,228,800 pixels, taking the 32-bit entry before the 16-bit
// one. Then 1152 x 864 (995,328) and 640 x 480 (307,200). Below the smallest area the call returns
// false.
TEST_F(DeviceSelection, PickFallbackModePrefersSameSizeOtherDepthThenLargestSmallerArea) {
  DeviceRecord d{};
  const ModeRecord modes[] = {{640, 480, D3DFMT_X8R8G8B8, 0, D3DFMT_D16},
                              {1152, 864, D3DFMT_X8R8G8B8, 0, D3DFMT_D16},
                              {1280, 960, D3DFMT_R5G6B5, 0, D3DFMT_D16},
                              {1280, 960, D3DFMT_X8R8G8B8, 0, D3DFMT_D16},
                              {1280, 1024, D3DFMT_X8R8G8B8, 0, D3DFMT_D16},
                              {1280, 1024, D3DFMT_R5G6B5, 0, D3DFMT_D16}};
  // The modes are loaded in an order that is not sorted by size or format, so each choice depends
  // on sizes and formats, not positions.
  for (const ModeRecord& m : modes) d.modes[d.modeCount++] = m;
  d.currentMode = 4;
  ASSERT_TRUE(saver.PickFallbackMode(d));
  EXPECT_EQ(d.currentMode, 5u);  // 1280 x 1024 at 16 bits
  ASSERT_TRUE(saver.PickFallbackMode(d));
  EXPECT_EQ(d.currentMode, 3u);  // 1280 x 960, the 32-bit one of the largest smaller area
  ASSERT_TRUE(saver.PickFallbackMode(d));
  EXPECT_EQ(d.currentMode, 2u);
  ASSERT_TRUE(saver.PickFallbackMode(d));
  EXPECT_EQ(d.currentMode, 1u);
  ASSERT_TRUE(saver.PickFallbackMode(d));
  EXPECT_EQ(d.currentMode, 0u);
  EXPECT_FALSE(saver.PickFallbackMode(d));
}

TEST_F(DeviceSelection, FallbackModeIsStoredForTheScreen) {
  // A directory named after the process id is set as XDG_CONFIG_HOME and removed at both ends of
  // the test, so each run starts with no stored values.
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("sw-host-registry-" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  saver.registryKey = u"Software\\Quillmere\\Sceneweaver\\Screensaver\\";
  adapter().desktop = D3DDISPLAYMODE{1280, 1024, 60, D3DFMT_X8R8G8B8};
  adapter().modes = {{1152, 864, 60, D3DFMT_X8R8G8B8}, {1280, 960, 60, D3DFMT_X8R8G8B8},
                     {1280, 1024, 60, D3DFMT_X8R8G8B8}};
  // Creation fails for any back buffer 1024 lines high. The desktop's 1280 x 1024 attempt
  // therefore fails, and the fallback goes to 1280 x 960, the largest smaller area.
  scripted->createResult = [](UINT, const D3DPRESENT_PARAMETERS& pp) {
    return pp.BackBufferHeight == 1024 ? D3DERR_NOTAVAILABLE : S_OK;
  };
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  ASSERT_EQ(saver.Build3DEnvironment(), S_OK);
  ASSERT_EQ(scripted->attempts.size(), 2u);
  EXPECT_EQ(scripted->attempts[1].BackBufferHeight, 960u);
  // errorMode stays false because the fallback attempt succeeded.
  EXPECT_FALSE(saver.errorMode);

  // The fallback mode is read back from the key without its trailing backslash, in a "Screen 1"
  // subkey for the single monitor.
  HKEY key = nullptr;
  HKEY screen = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quillmere\\Sceneweaver\\Screensaver", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(key, u"Screen 1", 0, KEY_READ, &screen), ERROR_SUCCESS);
  const struct {
    const char16_t* name;
    DWORD value;
  } expected[] = {{u"Width", 1280}, {u"Height", 960}, {u"Format", D3DFMT_X8R8G8B8}};
  for (const auto& e : expected) {
    // size starts at 4, the byte size of a DWORD, so each value must fit a 4-byte REG_DWORD.
    DWORD value = 0, size = 4, type = 0;
    ASSERT_EQ(RegQueryValueExW(screen, e.name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, e.value);
  }
  // The adapter identifier is read as up to 16 bytes of REG_BINARY; only its first byte is
  // checked.
  BYTE id[16] = {};
  DWORD size = 16, type = 0;
  ASSERT_EQ(RegQueryValueExW(screen, u"Adapter ID", nullptr, &type, id, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(id[0], 0x44);
  RegCloseKey(screen);
  RegCloseKey(key);
  std::filesystem::remove_all(home);
}

}  // namespace
