// What activating a light does to the resource manager's effects: the plain 2D light
// hands them the device restore; the flame, lake reflection and water-ring lights set
// their own device state only and leave the effects alone, all three alike.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "document/DS_DocResManager.h"
#include "document/DocResource.h"
#include "document/EffectSeam.h"
#include "slides/DS_2D_Light.h"
#include "slides/DS_FlameLight.h"
#include "slides/DS_WaterRingLight.h"
#include "slides/FakeLake2D.h"
#include "tests/slides/slideshow/scene_driver.h"
#include "tests/support/scene_device_fixture.h"

namespace {

int g_restores = 0;

// Our D3DX effects, counting the device restores handed to them.
const EffectHooks kCountingHooks = {
    [](IDirect3DDevice9* device, const void* data, UINT size, ID3DXEffect** effect) {
      return D3DXEffectHooks()->create(device, data, size, effect);
    },
    [](ID3DXEffect* effect) { D3DXEffectHooks()->addRef(effect); },
    [](ID3DXEffect* effect) { D3DXEffectHooks()->release(effect); },
    [](ID3DXEffect* effect) { D3DXEffectHooks()->onLostDevice(effect); },
    [](ID3DXEffect* effect) {
      ++g_restores;
      D3DXEffectHooks()->onResetDevice(effect);
    },
};

class LightActivation : public sw_test::SceneDeviceFixture<64, 48> {
 protected:
  void SetUp() override {
    SceneDeviceFixture::SetUp();
    if (!Opened()) return;
    previous_ = SetEffectHooks(&kCountingHooks);
    // One effect held by the manager, as a slide's screen effect would leave it.
    const std::string text =
        "sweffect 1\nparam float4 colour\ntechnique Main\n  pass P0\n    fragment Flat\n  endpass\nendtechnique\n"
        "code Flat\nvoid main() {\n  fragColor = colour;\n}\nendcode\n";
    const FileKey key{u"flat.fx", 1};
    auto& records = manager_->maps().allRecords[key];
    records.emplace_back(static_cast<std::uint32_t>(key.stamp), key.path);
    records.back().SetData(text.size(), text.data());
    effect_ = manager_->GetEffect(DS_FileLink3(key));
  }
  void TearDown() override {
    if (Opened()) {
      effect_.Reset();
      manager_.reset();
      SetEffectHooks(previous_);
    }
    SceneDeviceFixture::TearDown();
  }

  EffectRef effect_;
  const EffectHooks* previous_ = nullptr;
};

TEST_F(LightActivation, OnlyThePlainLightRestoresTheEffects) {
  if (!Opened()) GTEST_SKIP();
  ASSERT_TRUE(effect_);
  struct Case {
    const char* name;
    std::function<DS_2D_Light*()> make;
    int restores;
  };
  const Case cases[] = {
      {"plain", [] { return new DS_2D_Light; }, 1},
      {"flame", [] { return new DS_FlameLight; }, 0},
      {"lake reflection", [] { return new FakeLake2D; }, 0},
      {"water ring", [] { return new DS_WaterRingLight; }, 0},
  };
  const scene_test::Bytes picture = scene_test::SolidTga(64, 48, 0xFF808080);
  DocResource record(u"picture.tga");
  record.SetData(picture.size(), picture.data());
  const DS_ImageFileLink image = manager_->AddImageResource(record);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<DS_2D_Light> light(c.make());
    light->imageLink = image;
    light->LoadResources();
    light->SetViewSize(64, 48);
    light->SetLayoutMode(kPicStretch);
    g_restores = 0;
    light->Activate();
    EXPECT_EQ(g_restores, c.restores);
    // Activating again after a device loss is the same.
    light->OnDeviceLost();
    ASSERT_EQ(ResetWindowed(), D3D_OK);
    g_restores = 0;
    light->Activate();
    EXPECT_EQ(g_restores, c.restores);
  }
}

}  // namespace
