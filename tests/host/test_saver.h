// A framework object whose hooks log what the framework asks of them, run over a
// scripted Direct3D object.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/d3d_screensaver.h"
#include "tests/host/scripted_d3d.h"

class TestSaver : public CD3DScreensaver {
 public:
  explicit TestSaver(ScriptLog* log) : log_(log) {}

  HRESULT SelectRenderUnit(UINT unit) override {
    current_ = unit;
    return S_OK;
  }
  HRESULT RenderFrame() override { return Log("render"); }
  HRESULT RestoreDeviceResources() override {
    Log("restore");
    return restoreResult;
  }
  HRESULT InvalidateDeviceResources() override { return Log("invalidate"); }
  HRESULT CreateDeviceResources() override { return Log("create"); }
  HRESULT DeleteDeviceResources() override { return Log("delete"); }
  HRESULT ShutdownScene() override {
    log_->Add("shutdown");
    return S_OK;
  }

  // Full-screen monitors 0..count-1, each driven by the adapter of the same index.
  void SetUpFullScreen(ScriptedDirect3D* scripted, int count) {
    mode = SM_FULLSCREEN;
    monitorCount = count;
    for (int i = 0; i < count; ++i) {
      monitors[i] = MonitorRecord{};
      monitors[i].monitor = reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(100 + i));
      monitors[i].rect = RECT{i * 800, 0, i * 800 + 800, 600};
      monitors[i].adapter = -1;
      ScriptedAdapter a;
      a.monitor = monitors[i].monitor;
      a.desktop = D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8};
      a.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}};
      scripted->adapters.push_back(a);
    }
    d3d = scripted;
  }

  HRESULT restoreResult = S_OK;

 private:
  HRESULT Log(const char* what) {
    log_->Add(what + std::string(" ") + std::to_string(current_));
    return S_OK;
  }
  ScriptLog* log_;
  UINT current_ = 0;
};

// A saver over a scripted Direct3D object that the test makes with Hold.
class ScriptedSaverTest : public ::testing::Test {
 protected:
  // The test keeps its own reference, so the script outlives the saver's release.
  ScriptedDirect3D* Hold(ScriptedDirect3D* d3d) {
    d3d->AddRef();
    return d3d;
  }
  void TearDown() override {
    if (scripted) scripted->Release();
  }

  ScriptLog log;
  TestSaver saver{&log};
  ScriptedDirect3D* scripted = nullptr;
};
