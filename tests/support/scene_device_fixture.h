// A real device (offscreen driver) with the globals a slide's lights and objects draw
// with while a test runs: its own picture placement, view record and resource manager.
// A fixture built on it makes its light or objects after this SetUp and drops them
// before this TearDown.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "document/DS_DocResManager.h"
#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"
#include "tests/render/render_fixture.h"

namespace sw_test {

template <UINT W, UINT H>
class SceneDeviceFixture : public render_test::DeviceFixture<W, H> {
 protected:
  void SetUp() override {
    render_test::DeviceFixture<W, H>::SetUp();
    if (!this->Opened()) return;
    UseScreenViewMapping(&mapping_);
    UseViewMetrics(&metrics_);
    manager_ = std::make_unique<DS_DocResManager>();
    CurrentResourceManager = manager_.get();
  }
  void TearDown() override {
    CurrentResourceManager = nullptr;
    manager_.reset();
    mapping_.ReleaseBorders();
    UseScreenViewMapping(nullptr);
    UseViewMetrics(nullptr);
    render_test::DeviceFixture<W, H>::TearDown();
  }

  ScreenViewMapping mapping_;
  ViewMetrics metrics_;
  std::unique_ptr<DS_DocResManager> manager_;
};

}  // namespace sw_test
