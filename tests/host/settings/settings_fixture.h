// What the settings tests share: a settings store in a temporary directory, a framework
// object with hand-made monitors and adapters, and direct access to stored values.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/AppSettings.h"
#include "host/d3d_screensaver.h"
#include "platform/ui/ui.h"
#include "platform/win32/registry.h"

namespace settings_test {

// Root key of every stored value in these tests; it ends in a backslash, so ScreenKey appends the
// screen name to it directly.
inline constexpr const char16_t* kKey = u"Software\\Quillmere\\Sceneweaver\\Screensaver\\";

// The screen number becomes a single character, so this holds for n from 0 to 9: ScreenKey(2) is
// kKey followed by "Screen 2".
inline std::u16string ScreenKey(int n) { return std::u16string(kKey) + u"Screen " + std::u16string(1, char16_t(u'0' + n)); }

// The key is created when it does not exist yet, so SetValue works on a fresh, empty store; a
// failure is recorded without ending the test.
inline HKEY OpenKey(const std::u16string& path) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

inline void SetValue(const std::u16string& path, const char16_t* name, DWORD type, const void* data, DWORD size) {
  HKEY key = OpenKey(path);
  // ASSERT_EQ can only end this void helper, not the calling test, which goes on after a failure.
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

inline void SetDword(const std::u16string& path, const char16_t* name, DWORD value) {
  // Always four bytes, the size of a DWORD, which is the only length GetDword accepts back.
  SetValue(path, name, REG_DWORD, &value, 4);
}

// A stored value's bytes; nothing when it (or its key) is missing.
inline std::optional<std::vector<BYTE>> GetValue(const std::u16string& path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  // The value is read into a 64-byte buffer; a larger value makes the query fail and is then
  // reported as missing.
  std::vector<BYTE> data(64);
  DWORD type = 0, size = static_cast<DWORD>(data.size());
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  // Shrinks the buffer to the number of bytes the query says it wrote.
  data.resize(size);
  return data;
}

inline std::optional<DWORD> GetDword(const std::u16string& path, const char16_t* name) {
  const auto bytes = GetValue(path, name);
  // A value of any other length, such as a string, gives nothing rather than a misread number.
  if (!bytes || bytes->size() != 4) return std::nullopt;
  DWORD value = 0;
  std::memcpy(&value, bytes->data(), 4);
  return value;
}

// Each test gets its own settings store; the picture-position cache starts empty.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old config home is remembered so TearDown can restore it, or unset it when there was
    // none.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
    char tmpl[] = "/tmp/sw_settings_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // Pointing XDG_CONFIG_HOME at the fresh temporary folder makes every store write land there.
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    ForgetPicturePosition();
  }
  void TearDown() override {
    // The cache is cleared on both ends, so no test sees a position left by another.
    ForgetPicturePosition();
    std::filesystem::remove_all(root_);
    if (oldConfig_)
      setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  std::string root_;

 private:
  std::optional<std::string> oldConfig_;
};

// Capabilities of a hand-made adapter.
struct AdapterCaps {
  bool hasHardwareFormat = true;
  bool usableHardware = true;
  bool hasSoftwareFormat = true;
  bool usableSoftware = true;
};

// Distinct for each ordinal and zero elsewhere: n = 1 gives Data1 0x1001 and a last byte of 1.
inline GUID AdapterGuid(int n) {
  GUID g{};
  g.Data1 = 0x1000u + static_cast<unsigned>(n);
  g.Data4[7] = static_cast<unsigned char>(n);
  return g;
}

class SettingsSaver : public CD3DScreensaver {
 public:
  SettingsSaver() {
    // Registers itself as the global screensaver and points the store at kKey.
    TheScreensaver = this;
    registryKey = kKey;
  }
  ~SettingsSaver() override {
    for (auto& a : adapters) a.reset();
    // The global is cleared only while it is still this object.
    if (TheScreensaver == this) TheScreensaver = nullptr;
  }

  // A monitor, driven by a new adapter unless withAdapter is false; its adapter's modes
  // are 640x480 X8R8G8B8, 800x600 R5G6B5, 800x600 X8R8G8B8 and 1024x768 R8G8B8.
  AdapterRecord* AddMonitor(bool withAdapter = true, AdapterCaps caps = {}) {
    // Monitor m gets handle value 100 + m and the description "Adapter A", "Adapter B" and so on;
    // the copy includes the terminator.
    const int m = monitorCount++;
    MonitorRecord& mon = monitors[m];
    mon = MonitorRecord{};
    mon.monitor = reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(100 + m));
    const std::u16string name = u"Adapter " + std::u16string(1, char16_t(u'A' + m));
    std::memcpy(mon.adapterDescription, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    // -1 marks a monitor without an adapter; it stays so when withAdapter is false.
    mon.adapter = -1;
    if (!withAdapter) return nullptr;
    // Adapter ordinals are counted apart from monitors: AddMonitor(false) then AddMonitor() gives
    // monitor 1 driven by adapter 0.
    const int ordinal = adapterCount++;
    mon.adapter = ordinal;
    adapters[ordinal] = std::make_unique<AdapterRecord>();
    AdapterRecord& a = *adapters[ordinal];
    a.monitor = m;
    a.identifier.DeviceIdentifier = AdapterGuid(ordinal);
    a.hasHardwareFormat = caps.hasHardwareFormat;
    a.usableHardware = caps.usableHardware;
    a.hasSoftwareFormat = caps.hasSoftwareFormat;
    a.usableSoftware = caps.usableSoftware;
    a.deviceCount = 1;
    DeviceRecord& d = a.devices[0];
    const ModeRecord modes[] = {{640, 480, D3DFMT_X8R8G8B8, 0, D3DFMT_D16},
                                {800, 600, D3DFMT_R5G6B5, 0, D3DFMT_D16},
                                {800, 600, D3DFMT_X8R8G8B8, 0, D3DFMT_D16},
                                {1024, 768, D3DFMT_R8G8B8, 0, D3DFMT_D16}};
    d.modeCount = 4;
    for (int i = 0; i < 4; ++i) d.modes[i] = modes[i];
    return &a;
  }
};

}  // namespace settings_test
