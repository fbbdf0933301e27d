// The application's device check: an adapter qualifies only with the bump-map texture
// operation and V8U8 textures; one that lacks either keeps no mode, so nothing runs on it.
#include <gtest/gtest.h>

#include "host/CMoireScreensaver.h"
#include "tests/host/scripted_d3d.h"

namespace {

// One row of the parameter table: the texture-operation capability bits and the V8U8 support the
// scripted adapter reports, and whether the adapter should end up usable.
struct SupportCase {
  const char* name;
  DWORD textureOpCaps;
  bool v8u8Textures;
  bool usable;
};

class DeviceSupport : public ::testing::TestWithParam<SupportCase> {};

TEST_P(DeviceSupport, DecidesWhetherTheAdapterKeepsItsModes) {
  const SupportCase& c = GetParam();
  ScriptLog log;
  CMoireScreensaver app;
  // Allocated with new because the application takes the object over through app.d3d and releases
  // it itself.
  auto* scripted = new ScriptedDirect3D(&log);  // released by the application
  ScriptedAdapter adapter;
  adapter.monitor = reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(100));
  adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
  adapter.devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  adapter.textureOpCaps = c.textureOpCaps;
  adapter.v8u8Textures = c.v8u8Textures;
  scripted->adapters.push_back(adapter);
  app.monitorCount = 1;
  app.monitors[0] = MonitorRecord{};
  app.monitors[0].monitor = adapter.monitor;
  // The monitor record starts with no adapter (-1), so enumeration has to link it to the adapter
  // through the shared monitor handle.
  app.monitors[0].adapter = -1;
  app.d3d = scripted;

  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  const AdapterRecord& a = *app.adapters[0];
  EXPECT_TRUE(a.hasHardwareFormat);
  EXPECT_EQ(a.usableHardware, c.usable);
  // A rejected adapter keeps no device at all; a usable one has exactly one, the hardware device.
  EXPECT_EQ(a.deviceCount, c.usable ? 1u : 0u);
  if (c.usable) {
    EXPECT_EQ(a.devices[0].modeCount, 2u);
    // The first vertex processing tried is taken.
    EXPECT_EQ(a.devices[0].modes[0].behavior, static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));
    EXPECT_TRUE(a.devices[0].windowed);
  }
}

// Only the "both" row meets both requirements; each other row drops one or both. The row's name
// field becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Capabilities, DeviceSupport,
    ::testing::Values(SupportCase{"both", D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_MODULATE, true, true},
                      SupportCase{"no_bump_map_operation", D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_ADD,
                                  true, false},
                      SupportCase{"no_v8u8_textures", D3DTEXOPCAPS_BUMPENVMAP, false, false},
                      SupportCase{"neither", 0, false, false}),
    [](const ::testing::TestParamInfo<SupportCase>& info) { return std::string(info.param.name); });

}  // namespace
