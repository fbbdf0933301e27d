// A 2D light on a real 64 x 48 device (offscreen driver), with its own picture placement
// and view record, and small builders for pictures and geometry.
#pragma once

#include <memory>

#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"
#include "slides/DS_2D_Light.h"
#include "tests/render/render_fixture.h"

namespace lighttest {

using render_test::Near;
using render_test::Rgb;

class LightTest : public render_test::DeviceFixture<64, 48> {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    UseScreenViewMapping(&mapping_);
    UseViewMetrics(&metrics_);
    light_ = std::make_unique<DS_2D_Light>();
  }
  void TearDown() override {
    light_.reset();
    mapping_.ReleaseBorders();
    UseScreenViewMapping(nullptr);
    UseViewMetrics(nullptr);
    DeviceFixture::TearDown();
  }

  // Gives the light a w x h picture of colour(x, y) (0xAARRGGBB), as its texture record.
  template <class F>
  void SetPicture(UINT w, UINT h, F colour) {
    IDirect3DTexture9* t = MakeTexture(w, h, colour);
    light_->LoadResources();  // quad buffer and placement bars; no resource manager here
    light_->imageQuad.textureInfo.texture = ComPtr<IDirect3DTexture9>(t);
    light_->imageQuad.textureInfo.width = w;
    light_->imageQuad.textureInfo.height = h;
    light_->imageQuad.textureInfo.aspect = static_cast<float>(h) / static_cast<float>(w);
    light_->imageQuad.SetTexture(light_->imageQuad.textureInfo);
  }
  void SetSolidPicture(DWORD colour) {
    SetPicture(64, 48, [colour](UINT, UINT) { return colour; });
  }

  // The slide's usual start: view = back buffer, placement mode, 2D state.
  void Start(int mode = kPicStretch) {
    light_->SetViewSize(64, 48);
    light_->SetLayoutMode(mode);
    light_->Activate();
  }

  // One frame of the background, drawn over a magenta clear.
  void DrawBackground() {
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FF, 1.0f, 0);
    dev_->BeginScene();
    light_->RenderBackground(false);
    light_->PostProcess();
    dev_->EndScene();
  }

  DWORD RenderState(D3DRENDERSTATETYPE s) {
    DWORD v = 0xDEAD;
    dev_->GetRenderState(s, &v);
    return v;
  }
  DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE s) {
    DWORD v = 0xDEAD;
    dev_->GetTextureStageState(stage, s, &v);
    return v;
  }
  DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE s) {
    DWORD v = 0xDEAD;
    dev_->GetSamplerState(sampler, s, &v);
    return v;
  }

  ScreenViewMapping mapping_;
  ViewMetrics metrics_;
  std::unique_ptr<DS_2D_Light> light_;
};

}  // namespace lighttest
