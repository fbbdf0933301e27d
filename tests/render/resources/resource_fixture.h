// Shared by the resource tests: a real device made current, small TGA pictures, a
// program resource table installed for one test, and resource modules written into a
// private directory that the module search finds.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/module.h"
#include "platform/win32/module_archive.h"
#include "platform/win32/resource_table.h"
#include "render/CurrentDevice.h"
#include "tests/platform/d3d9/d3d9_fixture.h"
#include "tests/platform/win32/resources/test_env.h"

namespace restest {

using Bytes = std::vector<std::uint8_t>;

// A 32-bit TGA picture, top row first; colour(x, y) gives 0xAARRGGBB.
template <class Colour>
Bytes Tga(int w, int h, Colour colour) {
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
             std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8), 32, 0x28};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = colour(x, y);
      for (int s = 0; s < 32; s += 8) b.push_back(std::uint8_t(c >> s));
    }
  return b;
}
inline Bytes Solid(int w, int h, std::uint32_t colour) {
  return Tga(w, h, [colour](int, int) { return colour; });
}

// Texel (x, y) of level 0 of a texture with four-byte texels.
inline std::uint32_t Texel(IDirect3DTexture9* t, UINT x, UINT y) {
  D3DLOCKED_RECT lr{};
  if (FAILED(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
  std::uint32_t c = 0;
  std::memcpy(&c, static_cast<const std::uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
  t->UnlockRect(0);
  return c;
}
inline D3DSURFACE_DESC LevelDesc(IDirect3DTexture9* t) {
  D3DSURFACE_DESC d{};
  t->GetLevelDesc(0, &d);
  return d;
}

// "DDS" resources of the program for the life of the object.
class ProgramResources {
 public:
  ProgramResources() = default;
  ProgramResources(const ProgramResources&) = delete;
  ~ProgramResources() { SetProgramResources(previous_); }
  ProgramResources& Add(WORD id, Bytes bytes, const char16_t* type = u"DDS", WORD typeId = 0) {
    data_.push_back(std::move(bytes));
    entries_.push_back({type, typeId, id, data_.back().data(), static_cast<DWORD>(data_.back().size())});
    table_ = {entries_.data(), entries_.size()};
    const ProgramResourceTable* before = SetProgramResources(&table_);
    if (!installed_) previous_ = before;
    installed_ = true;
    return *this;
  }

 private:
  std::deque<Bytes> data_;
  std::vector<ResourceEntry> entries_;
  ProgramResourceTable table_{};
  const ProgramResourceTable* previous_ = nullptr;
  bool installed_ = false;
};

// Modules written into a private directory searched first.
class ModuleDir {
 public:
  ModuleDir() : env_("SCENEWEAVER_MODULES", dir_.path().string()) { ForgetLoadedModules(); }
  ~ModuleDir() { ForgetLoadedModules(); }
  // Writes <stem>.swmod ("<stem>.dll" names it) holding the resources.
  void Write(const std::string& stem, const std::vector<module_archive::Resource>& resources) {
    const auto bytes = module_archive::Build(resources);
    ASSERT_TRUE(bytes.has_value());
    WriteBytes(dir_ / (stem + module_archive::kFileExtension), std::string(bytes->begin(), bytes->end()));
    ForgetLoadedModules();
  }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

inline module_archive::Resource Dds(WORD id, Bytes bytes) { return {"DDS", 0, id, std::move(bytes)}; }
inline module_archive::Resource RcData(WORD id, Bytes bytes) { return {"", 10, id, std::move(bytes)}; }

// A real device, made CurrentDevice for the test.
class ResourceDeviceTest : public sw::d3d9::testing::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    CurrentDevice = dev_;
  }
  void TearDown() override {
    ReleaseDeviceObjects();
    CurrentDevice = nullptr;
    DeviceTest::TearDown();
  }
  // Everything holding device objects lets them go here, before the device goes.
  virtual void ReleaseDeviceObjects() {}
};

}  // namespace restest
