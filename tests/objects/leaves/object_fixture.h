// 3D scene objects on a real 128 x 128 device (offscreen driver): a 2D light showing a
// solid picture as the background, a document resource manager whose texture cache is
// current, and builders for small meshes and pictures held as embedded records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/DS_DocResManager.h"
#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"
#include "slides/DS_2D_Light.h"
#include "tests/render/render_fixture.h"
#include "tests/support/scene_device_fixture.h"

namespace object_test {

using Bytes = std::vector<std::uint8_t>;
using render_test::Near;
using render_test::Rgb;

// A w x h 32-bit TGA picture of one colour (0xAARRGGBB).
inline Bytes SolidTga(int w, int h, std::uint32_t colour) {
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
             std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8), 32, 0x28};
  for (int i = 0; i < w * h; ++i)
    for (int s = 0; s < 32; s += 8) b.push_back(std::uint8_t(colour >> s));
  return b;
}

// A text .x mesh of one flat rectangle centred on the origin: half sizes a along x and b
// along y (xyPlane) or along z.
inline std::string RectangleX(float a, float b, bool xyPlane) {
  auto p = [&](float u, float v) {
    const std::string su = std::to_string(u), sv = std::to_string(v);
    return xyPlane ? su + ";" + sv + ";0.0;" : su + ";0.0;" + sv + ";";
  };
  std::string x = "xof 0303txt 0032\nMesh {\n 4;\n";
  x += " " + p(-a, -b) + ",\n " + p(a, -b) + ",\n " + p(-a, b) + ",\n " + p(a, b) + ";\n";
  x += " 2;\n 3;0,1,2;,\n 3;2,1,3;;\n";
  x += " MeshNormals {\n  1;\n  0.0;0.0;-1.0;;\n  2;\n  3;0,0,0;,\n  3;0,0,0;;\n }\n";
  x += " MeshTextureCoords {\n  4;\n  0.0;1.0;,\n  1.0;1.0;,\n  0.0;0.0;,\n  1.0;0.0;;\n }\n}\n";
  return x;
}

// An embedded record holding bytes under a file name (the module is the source path).
inline DocResource Embedded(const std::u16string& name, const Bytes& bytes) {
  DocResource r(0, u"C:\\scene\\" + name);
  r.SetName(name);
  r.SetData(bytes.size(), bytes.data());
  return r;
}
inline DocResource Embedded(const std::u16string& name, const std::string& text) {
  return Embedded(name, Bytes(text.begin(), text.end()));
}

class ObjectScene : public sw_test::SceneDeviceFixture<128, 128> {
 protected:
  void SetUp() override {
    SceneDeviceFixture::SetUp();
    if (!Opened()) return;
    light_ = std::make_unique<DS_2D_Light>();
    background_ = MakeTexture(128, 128, [](UINT, UINT) { return 0xFF0000FFu; });
    light_->LoadResources();
    light_->imageQuad.textureInfo.texture = ComPtr<IDirect3DTexture9>(background_);
    light_->imageQuad.textureInfo.width = 128;
    light_->imageQuad.textureInfo.height = 128;
    light_->imageQuad.SetTexture(light_->imageQuad.textureInfo);
    light_->SetViewSize(128, 128);
    light_->SetLayoutMode(kPicStretch);
    light_->Activate();
  }
  void TearDown() override {
    light_.reset();
    SceneDeviceFixture::TearDown();
  }

  // The background (blue), then the object, read back.
  std::vector<DWORD> Draw(DS_ABObj& object) {
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FF, 1.0f, 0);
    dev_->BeginScene();
    light_->RenderBackground(false);
    light_->PostProcess();
    object.Render(*light_);
    dev_->EndScene();
    return Read();
  }

  // Releases what a reset needs released, resets the device and restores.
  void ResetDevice() {
    light_->OnDeviceLost();
    manager_->OnLostDevice();
    ASSERT_EQ(ResetWindowed(), D3D_OK);
    manager_->OnResetDevice();
    light_->Activate();
  }

  std::unique_ptr<DS_2D_Light> light_;
  IDirect3DTexture9* background_ = nullptr;
};

}  // namespace object_test
