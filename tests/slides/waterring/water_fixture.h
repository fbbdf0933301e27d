// A water-ring light on a real device (offscreen driver) with its own picture placement,
// view record and resource manager holding the slide picture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/DS_DocResManager.h"
#include "document/DocResource.h"
#include "platform/win32/crt.h"
#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"
#include "slides/DS_WaterRingLight.h"
#include "tests/render/render_fixture.h"
#include "tests/slides/slideshow/scene_driver.h"
#include "tests/support/scene_device_fixture.h"

namespace watertest {

template <UINT W, UINT H>
class WaterTest : public sw_test::SceneDeviceFixture<W, H> {
 protected:
  void SetUp() override {
    sw_test::SceneDeviceFixture<W, H>::SetUp();
    if (!this->Opened()) return;
    light_ = std::make_unique<DS_WaterRingLight>();
  }
  void TearDown() override {
    light_.reset();
    sw_test::SceneDeviceFixture<W, H>::TearDown();
  }

  // The slide's start with the picture: resources, view = back buffer, Stretch, state.
  void Load(const scene_test::Bytes& picture) {
    DocResource record(u"picture.tga");
    record.SetData(picture.size(), picture.data());
    light_->imageLink = this->manager_->AddImageResource(record);
    ResetRandForTesting();
    light_->LoadResources();
    light_->SetViewSize(static_cast<int>(W), static_cast<int>(H));
    light_->SetLayoutMode(kPicStretch);
    light_->Activate();
  }

  // Lets the surface settle flat.
  void Calm() {
    for (RippleCell& c : light_->surface.Cells()) c = {0, 0};
  }

  // One frame as the slide draws it: into the scene target when the light reads the
  // finished picture, the background, the post-process pass. Optionally steps first.
  std::vector<DWORD> Frame(float t, bool animate = true) {
    if (animate) light_->Animate(t);
    auto* dev = this->dev_;
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FF, 1.0f, 0);
    dev->BeginScene();
    if (light_->NeedsSceneTexture()) light_->BeginSceneTarget();
    light_->RenderBackground(false);
    light_->PostProcess();
    dev->EndScene();
    return this->Read();
  }

  std::unique_ptr<DS_WaterRingLight> light_;
};

}  // namespace watertest
