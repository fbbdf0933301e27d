// Cost of the water surface per frame at the size the water-ring light gives a 4:3
// picture (40 x 30 units, 128 x 96 cells): the four simulation substeps alone, the vertex
// pass alone, and a whole Step (both, with the dynamic vertex buffer rewritten in place),
// with a drop every 60 frames so the water keeps moving.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/d3d9/d3d9.h"
#include "platform/win32/crt.h"
#include "platform/win32/sdl_window.h"
#include "render/CurrentDevice.h"
#include "slides/RippleSurface.h"

namespace {

struct Rig {
  IDirect3D9* d3d = nullptr;
  SDL_Window* window = nullptr;
  IDirect3DDevice9* dev = nullptr;

  bool Open() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) return false;
    window = SDL_CreateWindow("bench", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = HwndFromSdlWindow(window);
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev)))
      return false;
    CurrentDevice = dev;
    return true;
  }
  ~Rig() {
    CurrentDevice = nullptr;
    if (dev) dev->Release();
    if (window) SDL_DestroyWindow(window);
    if (d3d) d3d->Release();
  }
};

const D3DXVECTOR3 kEye(0.0f, 120.0f, 0.0f);

// The light's surface for a 4:3 picture: Resize (30 / 0.75, 30, 1, 1).
void Prepare(RippleSurface& surface) {
  ResetRandForTesting();
  surface.Resize(40.0f, 30.0f, 1.0f, 1.0f);
  surface.AddRandomDrop();
}

void Tick(RippleSurface& surface, int& frame) {
  if (++frame % 60 == 0) surface.AddRandomDrop();
}

void BM_RippleSimulation(benchmark::State& state) {
  RippleSurface surface;
  Prepare(surface);
  int frame = 0;
  for (auto _ : state) {
    Tick(surface, frame);
    for (int i = 0; i < 4; ++i) surface.Substep();
    benchmark::DoNotOptimize(surface.Cells().data());
  }
  state.counters["cells"] = surface.GetCellCount();
}
BENCHMARK(BM_RippleSimulation)->Unit(benchmark::kMicrosecond);

void BM_RippleVertexPass(benchmark::State& state) {
  Rig rig;
  if (!rig.Open()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  RippleSurface surface;
  Prepare(surface);
  for (int i = 0; i < 8; ++i) surface.Step(kEye);  // some waves to look at
  for (auto _ : state) benchmark::DoNotOptimize(surface.UpdateVertices(kEye));
  state.counters["vertices"] = surface.GetVertexCount();
  surface.ReleaseBuffers();
}
BENCHMARK(BM_RippleVertexPass)->Unit(benchmark::kMicrosecond);

void BM_RippleStep(benchmark::State& state) {
  Rig rig;
  if (!rig.Open()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  RippleSurface surface;
  Prepare(surface);
  int frame = 0;
  for (auto _ : state) {
    Tick(surface, frame);
    benchmark::DoNotOptimize(surface.Step(kEye));
  }
  state.counters["cells"] = surface.GetCellCount();
  surface.ReleaseBuffers();
}
BENCHMARK(BM_RippleStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
