// Draw cost of the Direct3D layer: 10,000 sprites from one rebuilt vertex buffer, a
// full-screen two-stage bump pass, and the CPU cost of a small draw.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/gl_device.h"
#include "platform/win32/sdl_window.h"

namespace {

using sw::d3d9::AsGlDevice;
using sw::d3d9::FloatBits;
using sw::d3d9::GlDevice;

// Vertex layout of the sprites: position, packed colour and one texture coordinate pair, 24 bytes,
// which is both the stream stride and the unit of the vertex buffer size.
struct Pct {
  float x, y, z;
  D3DCOLOR c;
  float u, v;
};
// Vertex layout of the single quads, filled with pixel positions and rhw 1; its size is the stride
// of their stream.
struct Tl {
  float x, y, z, rhw;
  D3DCOLOR c;
  float u, v;
};

// Window size, also used for the projection, the sprite wrap-around and the full-screen quad's
// corners.
constexpr UINT kW = 1920, kH = 1080;

// Device objects for one benchmark run; the destructor releases whatever Open managed to create,
// in reverse order of creation, so a failed Open still cleans up.
struct Rig {
  IDirect3D9* d3d = nullptr;
  SDL_Window* window = nullptr;
  IDirect3DDevice9* dev = nullptr;
  GlDevice* gl = nullptr;

  // Returns false if either Direct3DCreate9 or CreateDevice fails. On success it turns off
  // lighting, depth testing and culling for every benchmark, so the quads' winding never decides
  // whether they are drawn.
  bool Open() {
    // Overwrite flag 0: a video driver already chosen in the environment is kept.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) return false;
    window = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    pp.hDeviceWindow = HwndFromSdlWindow(window);
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, 0x40, &pp, &dev))) return false;
    // Report reads the layer's counters through this pointer.
    gl = AsGlDevice(dev);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    return true;
  }
  ~Rig() {
    if (dev) dev->Release();
    if (window) SDL_DestroyWindow(window);
    if (d3d) d3d->Release();
  }
  // One-level managed texture whose bytes are a ramp x*7+y*3, wrapping at 256; for example, row 1,
  // byte 2 holds 17. Rows are addressed through Pitch because a row can be longer than w*bpp
  // bytes.
  IDirect3DTexture9* Texture(UINT w, UINT h, D3DFORMAT f, UINT bpp) {
    IDirect3DTexture9* t = nullptr;
    dev->CreateTexture(w, h, 1, 0, f, D3DPOOL_MANAGED, &t, nullptr);
    D3DLOCKED_RECT lr;
    t->LockRect(0, &lr, nullptr, 0);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w * bpp; ++x)
        static_cast<BYTE*>(lr.pBits)[y * lr.Pitch + x] = static_cast<BYTE>(x * 7 + y * 3);
    t->UnlockRect(0);
    return t;
  }
};

// Counters are differences from the snapshot taken after the warm-up draw. The per-draw rate is 0
// when no draw was counted, which avoids a division by zero.
void Report(benchmark::State& state, const GlDevice* gl, const sw::d3d9::DeviceStats& start) {
  const auto& s = gl->stats();
  const double draws = static_cast<double>(s.draws - start.draws);
  state.counters["compiles_after_first"] =
      static_cast<double>(s.programCompilations - start.programCompilations);
  state.counters["gl_state_calls_per_draw"] =
      draws > 0 ? static_cast<double>(s.glStateCalls - start.glStateCalls) / draws : 0;
}

// Each iteration rewrites every vertex of the dynamic buffer, draws all 10,000 quads in one
// indexed call and waits for the GPU.
void BM_TenThousandSprites(benchmark::State& state) {
  Rig rig;
  if (!rig.Open()) {
    state.SkipWithError("no device");
    return;
  }
  constexpr UINT kSprites = 10000;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  // 10,000 sprites * 4 vertices * 24 bytes = 960,000 bytes.
  rig.dev->CreateVertexBuffer(kSprites * 4 * sizeof(Pct), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                              0x142, D3DPOOL_DEFAULT, &vb, nullptr);
  // Two bytes per 16-bit index: 10,000 * 6 * 2 = 120,000 bytes.
  rig.dev->CreateIndexBuffer(kSprites * 6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                             &ib, nullptr);
  void* p = nullptr;
  ib->Lock(0, 0, &p, 0);
  auto* idx = static_cast<WORD*>(p);
  // 16-bit indices address 16,384 sprites at most; 10,000 fit.
  for (UINT i = 0; i < kSprites; ++i) {
    const WORD b = static_cast<WORD>(i * 4);
    // Two triangles share the diagonal b+1 to b+2; for sprite 3 the indices are 12,13,14,14,13,15.
    const WORD q[6] = {b, WORD(b + 1), WORD(b + 2), WORD(b + 2), WORD(b + 1), WORD(b + 3)};
    std::memcpy(idx + i * 6, q, sizeof q);
  }
  ib->Unlock();
  IDirect3DTexture9* tex = rig.Texture(64, 64, D3DFMT_A8R8G8B8, 4);
  rig.dev->SetTexture(0, tex);
  rig.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  rig.dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  rig.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  rig.dev->SetFVF(0x142);
  rig.dev->SetStreamSource(0, vb, 0, sizeof(Pct));
  rig.dev->SetIndices(ib);
  // Maps pixels to clip space with y flipped, using the row-vector convention (translation in
  // _41/_42): x=960 gives 960*2/1920-1 = 0, and y=0 gives 1.
  D3DMATRIX ortho{};
  ortho._11 = 2.0f / kW;
  ortho._22 = -2.0f / kH;
  ortho._33 = 1.0f;
  ortho._41 = -1.0f;
  ortho._42 = 1.0f;
  ortho._44 = 1.0f;
  rig.dev->SetTransform(D3DTS_PROJECTION, &ortho);
  float t = 0;
  // The frame shifts every sprite 1 pixel right, so each frame has new contents. Sprite 100 lands
  // at x = 3700 % 1920 = 1780 (plus t) and y = 9100 % 1080 = 460, drawn as a 16x16,
  // half-transparent white quad.
  auto frame = [&] {
    // DISCARD gives up the old contents, so the lock need not wait for the GPU to finish with
    // them.
    vb->Lock(0, 0, &p, D3DLOCK_DISCARD);
    auto* v = static_cast<Pct*>(p);
    for (UINT i = 0; i < kSprites; ++i) {
      const float x = static_cast<float>((i * 37) % kW) + t, y = static_cast<float>((i * 91) % kH);
      v[i * 4 + 0] = {x, y + 16, 0.5f, 0x80FFFFFF, 0, 1};
      v[i * 4 + 1] = {x, y, 0.5f, 0x80FFFFFF, 0, 0};
      v[i * 4 + 2] = {x + 16, y + 16, 0.5f, 0x80FFFFFF, 1, 1};
      v[i * 4 + 3] = {x + 16, y, 0.5f, 0x80FFFFFF, 1, 0};
    }
    vb->Unlock();
    // 40,000 vertices starting at index 0, 20,000 triangles.
    rig.dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kSprites * 4, 0, kSprites * 2);
    t += 1.0f;
  };
  // A warm-up frame runs before the snapshot, so first-use work is kept out of both the timing and
  // the counters.
  frame();
  glFinish();
  const auto start = rig.gl->stats();
  for (auto _ : state) {
    frame();
    // Waiting here puts the GPU's work into each iteration's time.
    glFinish();
  }
  Report(state, rig.gl, start);
  // The bindings are cleared before the objects are released.
  rig.dev->SetTexture(0, nullptr);
  rig.dev->SetStreamSource(0, nullptr, 0, 0);
  rig.dev->SetIndices(nullptr);
  tex->Release();
  vb->Release();
  ib->Release();
}
BENCHMARK(BM_TenThousandSprites)->Unit(benchmark::kMillisecond);

// Stage 0 offsets stage 1's coordinates by the bump texture; every iteration draws one full-screen
// quad and waits for the GPU.
void BM_FullScreenBumpPass(benchmark::State& state) {
  Rig rig;
  if (!rig.Open()) {
    state.SkipWithError("no device");
    return;
  }
  IDirect3DTexture9* bump = rig.Texture(256, 256, D3DFMT_V8U8, 2);
  IDirect3DTexture9* picture = rig.Texture(1024, 1024, D3DFMT_X8R8G8B8, 4);
  rig.dev->SetTexture(0, bump);
  rig.dev->SetTexture(1, picture);
  rig.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  // The bump matrix entries are floats carried in the DWORD argument; this diagonal scales each
  // offset by 0.02.
  rig.dev->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(0.02f));
  rig.dev->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(0.02f));
  rig.dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // Stage 1 samples with coordinate set 0, the only set the vertices carry.
  rig.dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  rig.dev->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  rig.dev->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  IDirect3DVertexBuffer9* vb = nullptr;
  rig.dev->CreateVertexBuffer(4 * sizeof(Tl), D3DUSAGE_WRITEONLY, 0x144, D3DPOOL_MANAGED, &vb, nullptr);
  void* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  // The -0.5 offset lines D3D9 pixel centres up with texel centres. The strip order (bottom-left,
  // top-left, bottom-right, top-right) makes two triangles covering the screen.
  const Tl q[4] = {{-0.5f, kH - 0.5f, 0.5f, 1, ~0u, 0, 1}, {-0.5f, -0.5f, 0.5f, 1, ~0u, 0, 0},
                   {kW - 0.5f, kH - 0.5f, 0.5f, 1, ~0u, 1, 1}, {kW - 0.5f, -0.5f, 0.5f, 1, ~0u, 1, 0}};
  std::memcpy(p, q, sizeof q);
  vb->Unlock();
  rig.dev->SetFVF(0x144);
  rig.dev->SetStreamSource(0, vb, 0, sizeof(Tl));
  rig.dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  glFinish();
  const auto start = rig.gl->stats();
  for (auto _ : state) {
    rig.dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    glFinish();
  }
  Report(state, rig.gl, start);
  rig.dev->SetTexture(0, nullptr);
  rig.dev->SetTexture(1, nullptr);
  rig.dev->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
  bump->Release();
  picture->Release();
}
BENCHMARK(BM_FullScreenBumpPass)->Unit(benchmark::kMillisecond);

// CPU time of issuing one small draw (the GPU work is flushed outside the timing now and
// then); arg 1 toggles a blend state and the texture between draws; arg 2 unbinds the
// stage-0 texture, so the layer validates and builds its state key but issues no GL
// call: the layer's own share of a draw.
void BM_SmallDrawCpuCost(benchmark::State& state) {
  Rig rig;
  if (!rig.Open()) {
    state.SkipWithError("no device");
    return;
  }
  // Two textures, so the toggling mode changes the binding on every draw.
  IDirect3DTexture9* a = rig.Texture(8, 8, D3DFMT_A8R8G8B8, 4);
  IDirect3DTexture9* b = rig.Texture(8, 8, D3DFMT_A8R8G8B8, 4);
  IDirect3DVertexBuffer9* vb = nullptr;
  rig.dev->CreateVertexBuffer(4 * sizeof(Tl), D3DUSAGE_WRITEONLY, 0x144, D3DPOOL_MANAGED, &vb, nullptr);
  void* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  const Tl q[4] = {{0, 8, 0.5f, 1, ~0u, 0, 1}, {0, 0, 0.5f, 1, ~0u, 0, 0},
                   {8, 8, 0.5f, 1, ~0u, 1, 1}, {8, 0, 0.5f, 1, ~0u, 1, 0}};
  std::memcpy(p, q, sizeof q);
  vb->Unlock();
  rig.dev->SetFVF(0x144);
  rig.dev->SetStreamSource(0, vb, 0, sizeof(Tl));
  rig.dev->SetTexture(0, a);
  const bool toggle = state.range(0) == 1;
  // Before the snapshot, both combinations the toggling loop uses are drawn: blend off with a, and
  // blend on with b.
  for (int i = 0; i < 4; ++i) {
    rig.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, i & 1);
    rig.dev->SetTexture(0, (i & 1) ? b : a);
    rig.dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }
  // Unbinding happens after the warm-up, so the warm-up still issued real draws.
  if (state.range(0) == 2) rig.dev->SetTexture(0, nullptr);
  glFinish();
  const auto start = rig.gl->stats();
  uint64_t n = 0;
  for (auto _ : state) {
    if (toggle) {
      rig.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, n & 1);
      rig.dev->SetTexture(0, (n & 1) ? b : a);
    }
    rig.dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // Every 1024 draws, queued GPU work is drained with the timer paused, so it neither piles up
    // nor counts as CPU time.
    if ((++n & 1023) == 0) {
      state.PauseTiming();
      glFinish();
      state.ResumeTiming();
    }
  }
  Report(state, rig.gl, start);
  rig.dev->SetTexture(0, nullptr);
  rig.dev->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
  a->Release();
  b->Release();
}
// Arg 0 repeats identical draws, arg 1 alternates state, and arg 2 draws with no texture.
BENCHMARK(BM_SmallDrawCpuCost)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
