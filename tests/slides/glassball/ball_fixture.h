// A glass-ball light on a real 128 x 96 device (offscreen driver) with its own picture
// placement and view record. The slide's picture has four coloured quadrants; the
// background gradient runs from red (top row) to blue (bottom row).
#pragma once

#include <memory>

#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"
#include "slides/DS_GlassBallLight.h"
#include "tests/render/render_fixture.h"

namespace balltest {

using render_test::Near;
using render_test::Rgb;

// Picture quadrants: top-left green, top-right white, bottom-left yellow, bottom-right cyan.
constexpr DWORD kTopLeft = 0x00FF00, kTopRight = 0xFFFFFF, kBottomLeft = 0xFFFF00, kBottomRight = 0x00FFFF;

class BallTest : public render_test::DeviceFixture<128, 96> {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    UseScreenViewMapping(&mapping_);
    UseViewMetrics(&metrics_);
    DS_GlassBallLight::ballPhase = 0;
    DS_GlassBallLight::ballPreviousTime = 0;
    DS_GlassBallLight::ballTimeStarted = false;
    light_ = std::make_unique<DS_GlassBallLight>();
    light_->gradientColour1.SetRaw(0x0000FF);  // red in the lowest byte
    light_->gradientColour2.SetRaw(0xFF0000);  // blue in the third
  }
  void TearDown() override {
    light_.reset();
    mapping_.ReleaseBorders();
    UseScreenViewMapping(nullptr);
    UseViewMetrics(nullptr);
    DeviceFixture::TearDown();
  }

  // What the slide does: load (view 1 x 1), give the light its picture, then make it
  // current at the back-buffer size.
  void Load() {
    light_->LoadResources();
    light_->SetViewSize(1, 1);
    IDirect3DTexture9* t = MakeTexture(128, 96, [](UINT x, UINT y) {
      const DWORD c = y < 48 ? (x < 64 ? kTopLeft : kTopRight) : (x < 64 ? kBottomLeft : kBottomRight);
      return 0xFF000000 | c;
    });
    TextureInfo& info = light_->imageQuad.textureInfo;
    info.texture = ComPtr<IDirect3DTexture9>(t);
    info.width = 128;
    info.height = 96;
    info.aspect = 0.75f;
    light_->imageQuad.SetTexture(info);
    light_->SetLayoutMode(kPicStretch);
    light_->SetViewSize(128, 96);
    light_->Activate();
  }

  // A solid managed texture (0xAARRGGBB).
  ComPtr<IDirect3DTexture9> Solid(DWORD colour) {
    return ComPtr<IDirect3DTexture9>(MakeTexture(8, 8, [colour](UINT, UINT) { return colour; }));
  }

  // One frame as the slide draws it: the scene into the scene target when the light
  // asks for it, the background, then the light's post-processing.
  std::vector<DWORD> Frame(float t = 0) {
    light_->Animate(t);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FF, 1.0f, 0);
    dev_->BeginScene();
    if (light_->NeedsSceneTexture()) light_->BeginSceneTarget();
    light_->RenderBackground(false);
    light_->PostProcess();
    dev_->EndScene();
    return Read();
  }

  ScreenViewMapping mapping_;
  ViewMetrics metrics_;
  std::unique_ptr<DS_GlassBallLight> light_;
};

}  // namespace balltest
