// Resources, reference counts, Reset and device loss, bad input and redundant work.
#include <cstring>
#include <set>
#include <utility>

#include "tests/platform/d3d9/d3d9_fixture.h"

namespace sw::d3d9::testing {
namespace {

using ::testing::Each;

class ResourceTest : public UnlitDeviceTest {
 protected:
  static DWORD Red(UINT, UINT) { return 0xFFFF0000; }
};

TEST_F(ResourceTest, ResetWaitsForDefaultPoolObjectsAndKeepsManagedOnes) {
  IDirect3DTexture9* managed = MakeArgb(4, 4, Red);
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(dev_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                D3DPOOL_DEFAULT, &target, nullptr), D3D_OK);
  IDirect3DVertexBuffer9* dynamic = nullptr;
  ASSERT_EQ(dev_->CreateVertexBuffer(360, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x152,
                                     D3DPOOL_DEFAULT, &dynamic, nullptr), D3D_OK);
  dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  D3DPRESENT_PARAMETERS pp = pp_;
  // Reset is refused while the default-pool render target and dynamic buffer are alive; the
  // managed texture and the render state set just above do not count as blockers.
  EXPECT_EQ(dev_->Reset(&pp), D3DERR_INVALIDCALL);
  target->Release();
  EXPECT_EQ(dev_->Reset(&pp), D3DERR_INVALIDCALL);  // the buffer still lives
  dynamic->Release();
  // The Reset succeeds only once the last default-pool object has been released.
  ASSERT_EQ(dev_->Reset(&pp), D3D_OK);

  // The default state table is back.
  DWORD v = 0;
  // Each getter below reads a state back at its default, so the cull mode set before the Reset
  // must have been dropped.
  dev_->GetRenderState(D3DRS_LIGHTING, &v);
  EXPECT_EQ(v, TRUE);
  dev_->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_CCW));
  dev_->GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_DISABLE));
  dev_->GetSamplerState(0, D3DSAMP_MINFILTER, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_POINT));

  // The managed texture still draws.
  dev_->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev_->SetTexture(0, managed);
  // The managed texture survives the Reset, so drawing with it still fills the whole target with
  // its red.
  DrawQuad(0, 0, kW, kH);
  EXPECT_THAT(Read(), Each(0xFFFF0000u));
  dev_->SetTexture(0, nullptr);
  managed->Release();
}

TEST_F(ResourceTest, DeviceLossSeamReportsLostThenNotResetUntilReset) {
  // Traced from the table below: the first 2 calls report OK, the next 3 report lost, and every
  // call after that reports not-reset until Reset runs.
  gl_->SimulateDeviceLoss(2, 3);
  const HRESULT expected[] = {D3D_OK, D3D_OK, D3DERR_DEVICELOST, D3DERR_DEVICELOST,
                              D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3DERR_DEVICENOTRESET};
  D3DPRESENT_PARAMETERS pp = pp_;
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(dev_->TestCooperativeLevel(), expected[i]) << "frame " << i;
    if (expected[i] == D3DERR_DEVICELOST) {
      // While the device is still lost, Reset itself fails with the same lost code and does not
      // end the loss.
      EXPECT_EQ(dev_->Reset(&pp), D3DERR_DEVICELOST);
    }
  }
  // Reset is allowed once the device has reached the not-reset phase, and it brings the
  // cooperative level and Present back to OK.
  ASSERT_EQ(dev_->Reset(&pp), D3D_OK);
  EXPECT_EQ(dev_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(dev_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(ResourceTest, DeviceLossSeamFromTheEnvironment) {
  // The variable is set before CreateDevice and cleared right after, so only this second device
  // picks it up. With "1:1" it gives one OK call, one lost call, then not-reset, as the calls
  // below show.
  setenv("SCENEWEAVER_DEVICE_LOST", "1:1", 1);
  IDirect3DDevice9* second = nullptr;
  D3DPRESENT_PARAMETERS pp = pp_;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, 0x40, &pp, &second), D3D_OK);
  unsetenv("SCENEWEAVER_DEVICE_LOST");
  EXPECT_EQ(second->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(second->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(second->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(second->Reset(&pp), D3D_OK);
  EXPECT_EQ(second->TestCooperativeLevel(), D3D_OK);
  // A count of 0 shows the test held the only reference to the second device.
  EXPECT_EQ(second->Release(), 0u);
}

TEST_F(ResourceTest, ReferenceCountsOfSurfacesAndBindings) {
  // MakeArgb hands back one reference, which is the "ours" counted below.
  IDirect3DTexture9* tex = MakeArgb(8, 8, Red);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
  EXPECT_EQ(tex->AddRef(), 3u);  // ours, the surface's, this one
  EXPECT_EQ(level->Release(), 2u);  // the surface forwards to its texture
  tex->Release();
  ASSERT_EQ(dev_->SetTexture(0, tex), D3D_OK);
  EXPECT_EQ(tex->AddRef(), 3u);  // the device holds one
  tex->Release();
  dev_->SetTexture(0, nullptr);
  D3DSURFACE_DESC d{};
  // The level description is still readable after unbinding, because the test's own reference
  // keeps the texture alive.
  ASSERT_EQ(tex->GetLevelDesc(0, &d), D3D_OK);
  EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(d.Width, 8u);
  // Reaching 0 here proves the surface and the binding gave back every reference they took.
  EXPECT_EQ(tex->Release(), 0u);

  IDirect3DTexture9* chain = nullptr;
  // A level count of 0 asks for a full chain that follows the larger side: 64, 32, 16, 8, 4, 2, 1
  // gives 7 levels.
  ASSERT_EQ(dev_->CreateTexture(64, 16, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &chain, nullptr), D3D_OK);
  EXPECT_EQ(chain->GetLevelCount(), 7u);
  chain->Release();

  IDirect3DSurface9* bb1 = nullptr;
  IDirect3DSurface9* bb2 = nullptr;
  ASSERT_EQ(dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb1), D3D_OK);
  ASSERT_EQ(dev_->GetRenderTarget(0, &bb2), D3D_OK);
  // The back buffer and render target 0 are the same object by default. Each getter adds its own
  // reference, so both are released below.
  EXPECT_EQ(bb1, bb2);
  ASSERT_EQ(bb1->GetDesc(&d), D3D_OK);
  EXPECT_EQ(d.Width, kW);
  EXPECT_EQ(d.Height, kH);
  EXPECT_EQ(d.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(d.Type, D3DRTYPE_SURFACE);
  bb1->Release();
  bb2->Release();
}

TEST_F(ResourceTest, LockHonoursPitchAndRangesAndRefusesBadRequests) {
  IDirect3DTexture9* tex = nullptr;
  ASSERT_EQ(dev_->CreateTexture(5, 3, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // The pitch may be padded beyond 5 one-byte texels, but it is never smaller than a row.
  EXPECT_GE(lr.Pitch, 5);
  EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  EXPECT_EQ(tex->UnlockRect(0), D3D_OK);
  EXPECT_EQ(tex->UnlockRect(0), D3DERR_INVALIDCALL);
  // The texture has a single level, so level 1 is refused, and the failed lock leaves pBits null.
  EXPECT_EQ(tex->LockRect(1, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(lr.pBits, nullptr);
  // The right edge of 6 lies past the 5-texel width.
  RECT outside{0, 0, 6, 3};
  EXPECT_EQ(tex->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
  tex->Release();

  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(dev_->CreateVertexBuffer(100, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  // p is primed with a non-null value so the next check proves a failed Lock clears it.
  void* p = reinterpret_cast<void*>(1);
  // An offset of 90 plus 20 bytes reaches 110, past the 100-byte buffer. An offset of 90 plus 10
  // ends exactly at 100 and is accepted.
  EXPECT_EQ(vb->Lock(90, 20, &p, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(vb->Lock(90, 10, &p, 0), D3D_OK);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  vb->Release();

  // none is primed with a non-null value so the checks show a failed create writes null.
  IDirect3DTexture9* none = reinterpret_cast<IDirect3DTexture9*>(1);
  // A format value outside the known set is refused.
  EXPECT_NE(dev_->CreateTexture(4, 4, 1, 0, static_cast<D3DFORMAT>(12345), D3DPOOL_MANAGED, &none, nullptr), D3D_OK);
  EXPECT_EQ(none, nullptr);
  // A zero width is refused.
  EXPECT_NE(dev_->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &none, nullptr), D3D_OK);
  // This format is refused as a render target.
  EXPECT_NE(dev_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_V8U8, D3DPOOL_DEFAULT, &none, nullptr), D3D_OK);
  EXPECT_EQ(none, nullptr);
}

TEST_F(ResourceTest, IndexedDrawsAndBadDrawCounts) {
  // The -0.5 offsets line the quad's edges up with pixel edges, so the two triangles cover every
  // pixel of the target.
  std::vector<TlVertex> v = {{-0.5f, kH - 0.5f, 0.5f, 1, 0xFF00FF00, 0, 0},
                             {-0.5f, -0.5f, 0.5f, 1, 0xFF00FF00, 0, 0},
                             {kW - 0.5f, kH - 0.5f, 0.5f, 1, 0xFF00FF00, 0, 0},
                             {kW - 0.5f, -0.5f, 0.5f, 1, 0xFF00FF00, 0, 0}};
  // Two triangles that share the 2-1 edge and together form the full-screen quad.
  const WORD idx[6] = {0, 1, 2, 2, 1, 3};
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(dev_->CreateVertexBuffer(4 * sizeof(TlVertex), D3DUSAGE_WRITEONLY, kTlFvf, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  ASSERT_EQ(dev_->CreateIndexBuffer(sizeof idx, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  void* p = nullptr;
  // A size of 0 locks the whole buffer.
  vb->Lock(0, 0, &p, 0);
  std::memcpy(p, v.data(), 4 * sizeof(TlVertex));
  vb->Unlock();
  ib->Lock(0, 0, &p, 0);
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  dev_->SetFVF(kTlFvf);
  dev_->SetStreamSource(0, vb, 0, sizeof(TlVertex));
  dev_->SetIndices(ib);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Two triangles read 6 indices from the start and touch vertices 0 to 3 out of 4.
  ASSERT_EQ(dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  EXPECT_THAT(Read(), Each(0xFF00FF00u));

  // Counts past the buffers, indices past the vertices: refused, nothing drawn.
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Three triangles need 9 indices, but only 6 were written.
  EXPECT_EQ(dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 3), D3DERR_INVALIDCALL);
  // A base vertex of 1 moves index 3 onto vertex 4, which lies past the 4 vertices.
  EXPECT_EQ(dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // A strip of 2 triangles starting at vertex 1 needs vertices 1 to 4, one past the buffer.
  EXPECT_EQ(dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
  // This count needs far more vertices than the buffer holds, so it must be refused even though
  // the count plus 2 still fits in 32 bits.
  EXPECT_EQ(dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 0xFFFFFFF0u), D3DERR_INVALIDCALL);
  // Three vertices per triangle gives 0x55555556 × 3 = 0x100000002, which wraps to 2 in 32 bits.
  // The check must not take that as a 2-vertex draw.
  EXPECT_EQ(dev_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0x55555556u), D3DERR_INVALIDCALL);
  dev_->SetStreamSource(0, nullptr, 0, 0);
  // With no stream bound, even a draw that would be valid is refused.
  EXPECT_EQ(dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
  // Every refused draw left the black clear untouched.
  EXPECT_THAT(Read(), Each(0xFF000000u));
  dev_->SetIndices(nullptr);
  vb->Release();
  ib->Release();
}

TEST_F(ResourceTest, DynamicBufferDiscardAndRenderTargetData) {
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(dev_->CreateVertexBuffer(4 * sizeof(TlVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                     kTlFvf, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  dev_->SetFVF(kTlFvf);
  dev_->SetStreamSource(0, vb, 0, sizeof(TlVertex));
  for (D3DCOLOR c : {0xFF0000FFu, 0xFFFFFF00u}) {
    void* p = nullptr;
    // Each pass discards and rewrites the same dynamic buffer. The second colour showing up proves
    // the draw read the new data and not the old contents.
    ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    TlVertex v[4] = {{-0.5f, kH - 0.5f, 0.5f, 1, c, 0, 0}, {-0.5f, -0.5f, 0.5f, 1, c, 0, 0},
                     {kW - 0.5f, kH - 0.5f, 0.5f, 1, c, 0, 0}, {kW - 0.5f, -0.5f, 0.5f, 1, c, 0, 0}};
    std::memcpy(p, v, sizeof v);
    vb->Unlock();
    ASSERT_EQ(dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_THAT(Read(), Each(c));
  }
  dev_->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();

  IDirect3DTexture9* copy = nullptr;
  ASSERT_EQ(dev_->CreateTexture(kW, kH, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &copy, nullptr), D3D_OK);
  IDirect3DSurface9* bb = nullptr;
  IDirect3DSurface9* dst = nullptr;
  dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
  copy->GetSurfaceLevel(0, &dst);
  // This copies the back buffer, which still holds the last strip's colour, into level 0 of the
  // managed texture.
  ASSERT_EQ(dev_->GetRenderTargetData(bb, dst), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(copy->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The pixel read is at row 7, byte offset 12, which is texel 3. Alpha is forced to 0xFF because
  // the X8R8G8B8 alpha byte carries no defined value.
  EXPECT_EQ(*reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + 7 * lr.Pitch + 12) | 0xFF000000u, 0xFFFFFF00u);
  copy->UnlockRect(0);
  dst->Release();
  bb->Release();
  copy->Release();
}

// Locks of big levels one after another: each starts as its own level's content, never
// as what an earlier lock of another level left in its memory.
TEST_F(ResourceTest, LockedLevelsHoldTheirOwnContentAfterOtherLocks) {
  // 512 × 512 texels × 4 bytes is 1 MiB.
  constexpr UINT kSide = 512;  // 1 MiB a level
  auto fill = [](IDirect3DTexture9* t, BYTE value, DWORD flags) {
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, flags), D3D_OK);
    // Each row is written at its own pitch, and only the 512 × 4 bytes of texel data are filled.
    for (UINT y = 0; y < kSide; ++y) std::memset(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, value, kSide * 4);
    t->UnlockRect(0);
  };
  // The distinct byte values a lock of t finds.
  auto found = [](IDirect3DTexture9* t, DWORD flags) {
    std::set<int> values;
    D3DLOCKED_RECT lr{};
    // A failed lock returns an empty set, which matches none of the expected sets, so the failure
    // still shows up as a mismatch.
    if (FAILED(t->LockRect(0, &lr, nullptr, flags))) return values;
    for (UINT y = 0; y < kSide; ++y)
      for (UINT i = 0; i < kSide * 4; ++i) values.insert(static_cast<const BYTE*>(lr.pBits)[y * lr.Pitch + i]);
    t->UnlockRect(0);
    return values;
  };
  struct Case {
    const char* name;
    BYTE own;           // written into the level first (0: never written)
    DWORD flags;
    std::set<int> expected;
  };
  // Only a discard lock drops the written content. A read-only or plain lock must still show 0x5C,
  // and a level that was never written must show only zeros.
  const Case cases[] = {
      {"never written", 0, 0, {0}},
      {"written", 0x5C, 0, {0x5C}},
      {"written, read only", 0x5C, D3DLOCK_READONLY, {0x5C}},
      {"written, discarded", 0x5C, D3DLOCK_DISCARD, {0}},
  };
  for (const Case& c : cases) {
    IDirect3DTexture9* other = nullptr;
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(dev_->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other, nullptr), D3D_OK);
    ASSERT_EQ(dev_->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    if (c.own) fill(tex, c.own, 0);
    // The other texture is written after tex, so its 0xA7 is the value that would leak into a
    // later lock of tex.
    fill(other, 0xA7, 0);
    EXPECT_EQ(found(tex, c.flags), c.expected) << c.name;
    other->Release();
    tex->Release();
  }
}

TEST_F(ResourceTest, RepeatedDrawsCompileNothingAndChangeNoGlState) {
  IDirect3DTexture9* tex = MakeArgb(4, 4, Red);
  dev_->SetTexture(0, tex);
  dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawQuad(0, 0, kW, kH);
  // The baseline is taken after the first draw, which has already compiled the program and set the
  // blend state.
  const DeviceStats before = gl_->stats();
  for (int i = 0; i < 5; ++i) {
    // Setting states to the values they hold is filtered out.
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev_->SetTexture(0, tex);
    DrawQuad(0, 0, kW, kH);
  }
  const DeviceStats& after = gl_->stats();
  EXPECT_EQ(after.programCompilations, before.programCompilations);
  // Every repeated draw still reaches the GL layer; only program compilation is expected to stay
  // flat.
  EXPECT_EQ(after.draws, before.draws + 5);
  // Each DrawQuad makes a fresh buffer, so only the vertex layout is given again.
  EXPECT_LE(after.glStateCalls - before.glStateCalls, 5u * 13u);
  dev_->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(ResourceTest, DevicesOnTheOneContextShareProgramsAndKeepTheirOwnValues) {
  // A second, smaller device that gets the same calls: the same program, other values.
  SDL_Window* window = SDL_CreateWindow("second", 0, 0, 32, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.hDeviceWindow = HwndFromSdlWindow(window);
  IDirect3DDevice9* second = nullptr;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                               &pp, &second), D3D_OK);
  // secondGl is the GL-side view of the second device, used for its program counts.
  GlDevice* secondGl = AsGlDevice(second);
  second->SetRenderState(D3DRS_LIGHTING, FALSE);
  second->SetRenderState(D3DRS_ZENABLE, FALSE);
  struct Drawn {
    std::vector<DWORD> pixels;
    uint64_t links, shaders;
  };
  // Draws a full-target quad of one vertex colour on the fixture's device or the second.
  auto draw = [&](bool onSecond, UINT w, UINT h, D3DCOLOR colour) {
    // DrawQuad, Read and the counters act on the fixture's dev_ and gl_. Swapping them in lets
    // those helpers drive the second device. The swap back before returning is needed so the
    // fixture still owns its own device afterwards.
    if (onSecond) std::swap(dev_, second), std::swap(gl_, secondGl);
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawQuad(0, 0, static_cast<float>(w), static_cast<float>(h), colour);
    // links counts program compilations, and shaders counts shader compilations, both as reported
    // by the program cache.
    Drawn d{Read(), gl_->programs().compilations(), gl_->programs().shaderCompilations()};
    // The device stats and the program cache must agree on the number of links.
    EXPECT_EQ(gl_->stats().programCompilations, d.links);
    if (onSecond) std::swap(dev_, second), std::swap(gl_, secondGl);
    return d;
  };
  const Drawn first = draw(false, kW, kH, 0xFFFF0000);
  EXPECT_THAT(first.pixels, Each(ColorNear(0xFFFF0000u, 0)));
  const Drawn other = draw(true, 32, 16, 0xFF00FF00);
  EXPECT_EQ(other.pixels.size(), 32u * 16u);
  EXPECT_THAT(other.pixels, Each(ColorNear(0xFF00FF00u, 0)));
  // The second device reuses the programs built for the first, so neither link nor shader counts
  // grow.
  EXPECT_EQ(other.links, first.links);
  EXPECT_EQ(other.shaders, first.shaders);
  // Drawing on the first device again still gives its own new colour, so values stay per device
  // even though the programs are shared.
  EXPECT_THAT(draw(false, kW, kH, 0xFF0000FF).pixels, Each(ColorNear(0xFF0000FFu, 0)));
  EXPECT_EQ(second->Release(), 0u);
  SDL_DestroyWindow(window);
}

TEST_F(ResourceTest, GettersReturnWhatWasSetAcrossFrames) {
  dev_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);
  dev_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  dev_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
  D3DMATRIX m{};
  m._11 = 2;
  m._44 = 1;
  dev_->SetTransform(D3DTS_WORLD, &m);
  // Present sits between the sets and the gets, so the values must outlive a frame.
  dev_->Present(nullptr, nullptr, nullptr, nullptr);
  DWORD v = 0;
  dev_->GetRenderState(D3DRS_TEXTUREFACTOR, &v);
  EXPECT_EQ(v, 0x80FFFFFFu);
  dev_->GetSamplerState(0, D3DSAMP_ADDRESSU, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_MIRROR));
  dev_->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &v);
  // The camera-space flag and coordinate index 1 come back combined, exactly as they were set.
  EXPECT_EQ(v, 0x20001u);
  D3DMATRIX got{};
  dev_->GetTransform(D3DTS_WORLD, &got);
  EXPECT_EQ(got._11, 2.0f);
  // A render-state number past the known range is refused.
  EXPECT_EQ(dev_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(5000), 1), D3DERR_INVALIDCALL);
  // Stage 9 lies past the last texture stage, so the call is refused.
  EXPECT_EQ(dev_->SetTextureStageState(9, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace sw::d3d9::testing

namespace sw::d3d9::testing {
namespace {

TEST_F(ResourceTest, TargetsOnlyTheDeviceStillBindsDoNotBlockReset) {
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* surface = nullptr;
  // MakeTarget hands back both the texture and its level surface, each holding a reference.
  MakeTarget(16, 16, &target, &surface);
  ASSERT_EQ(dev_->SetRenderTarget(0, surface), D3D_OK);
  ASSERT_EQ(dev_->SetTexture(0, target), D3D_OK);
  surface->Release();
  target->Release();
  D3DPRESENT_PARAMETERS pp = pp_;
  // Both objects are now held only by the device's own bindings, and those bindings do not block
  // Reset.
  ASSERT_EQ(dev_->Reset(&pp), D3D_OK);
  IDirect3DSurface9* rt = nullptr;
  IDirect3DSurface9* bb = nullptr;
  dev_->GetRenderTarget(0, &rt);
  dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
  // After Reset, render target 0 is the back buffer again.
  EXPECT_EQ(rt, bb);
  rt->Release();
  bb->Release();
}

TEST_F(ResourceTest, TwoDevicesDrawAndPresentIndependently) {
  SDL_Window* second = SDL_CreateWindow("second", 0, 0, 32, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(second, nullptr);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.hDeviceWindow = HwndFromSdlWindow(second);
  IDirect3DDevice9* other = nullptr;
  // pp starts zeroed, so CreateDevice fills in the back-buffer size from the 32-pixel-wide window.
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, 0x40, &pp, &other), D3D_OK);
  EXPECT_EQ(pp.BackBufferWidth, 32u);
  GlDevice* otherGl = AsGlDevice(other);
  // The second device's unit() must be greater than the fixture device's.
  EXPECT_GT(otherGl->unit(), gl_->unit());
  for (int frame = 0; frame < 3; ++frame) {
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    other->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF445566, 1.0f, 0);
    EXPECT_EQ(dev_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The other device goes on drawing after this one presented.
    other->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF445566, 1.0f, 0);
    EXPECT_EQ(other->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  // The fixture's target keeps its own clear colour, even though the other device cleared and
  // presented afterwards.
  EXPECT_THAT(Read(), ::testing::Each(0xFF112233u));
  IDirect3DSurface9* bb = nullptr;
  other->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
  UINT w = 0, h = 0;
  // The second device's back buffer is read through its own GL device and holds only its clear
  // colour at its own 32 × 16 size.
  EXPECT_THAT(otherGl->ReadPixels(bb, &w, &h), ::testing::Each(0xFF445566u));
  EXPECT_EQ(w * h, 32u * 16u);
  bb->Release();
  EXPECT_EQ(other->Release(), 0u);
  SDL_DestroyWindow(second);
}

TEST_F(ResourceTest, PointSpritesTakeTheirPictureUprightFromThePointCoordinate) {
  // Top half red, bottom half blue.
  IDirect3DTexture9* tex = MakeArgb(2, 2, [](UINT, UINT y) -> DWORD { return y ? 0xFF0000FF : 0xFFFF0000; });
  dev_->SetTexture(0, tex);
  dev_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  // FloatBits passes the 16-pixel size as the float's bits in the DWORD state.
  dev_->SetRenderState(D3DRS_POINTSIZE, FloatBits(16.0f));
  std::vector<TlVertex> v = {{20.0f, 20.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0}};
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(DrawVertices(kTlFvf, v, D3DPT_POINTLIST, 1), D3D_OK);
  // The 16-pixel sprite centred at (20, 20) covers rows 12 to 28. Row 14 lies in the red top half,
  // row 26 in the blue bottom half, and row 40 outside keeps the black clear.
  auto px = Read();
  EXPECT_EQ(At(px, 20, 14), 0xFFFF0000u);
  EXPECT_EQ(At(px, 20, 26), 0xFF0000FFu);
  EXPECT_EQ(At(px, 20, 40), 0xFF000000u);
  dev_->SetTexture(0, nullptr);
  tex->Release();
}

}  // namespace
}  // namespace sw::d3d9::testing

namespace sw::d3d9::testing {
namespace {

TEST_F(ResourceTest, StatesTheLayerDoesNotEmulateAreReportedOnce) {
  ::testing::internal::CaptureStderr();
  dev_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  dev_->SetRenderState(D3DRS_FOGENABLE, FALSE);
  dev_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  dev_->SetRenderState(D3DRS_DITHERENABLE, TRUE);  // accepted: dithering is a no-op
  dev_->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);  // emulated
  dev_->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_MODULATE);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // find equal to rfind means the fog state is reported at most once across its three sets, and
  // the next check requires it to appear at all.
  EXPECT_EQ(err.find("render state 28"), err.rfind("render state 28")) << err;
  EXPECT_NE(err.find("render state 28"), std::string::npos) << err;
  // The dither and ambient states are accepted without any report.
  EXPECT_EQ(err.find("render state 26"), std::string::npos) << err;
  EXPECT_EQ(err.find("render state 139"), std::string::npos) << err;
  // The trailing space keeps the match from also hitting state numbers that merely start with 1.
  EXPECT_NE(err.find("texture stage 3 state 1 "), std::string::npos) << err;
}

TEST_F(ResourceTest, BlendFactorIsDrawnAndNotReported) {
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR);
  dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  ::testing::internal::CaptureStderr();
  dev_->SetRenderState(D3DRS_BLENDFACTOR, 0xFF804020);
  // The source is scaled by the blend factor and the destination by zero, so only the
  // factor-scaled source lands in the target.
  DrawQuad(0, 0, kW, kH);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The blend factor is emulated, so setting it writes no report.
  EXPECT_EQ(err.find("render state 193"), std::string::npos) << err;
  // Every pixel must match the blend factor to within 1 per channel.
  EXPECT_THAT(Read(), Each(ColorNear(0xFF804020u, 1)));
}

}  // namespace
}  // namespace sw::d3d9::testing

namespace sw::d3d9::testing {
namespace {

TEST_F(ResourceTest, RenderTargetsTakeWrittenPixelsAndGiveThemBack) {
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* surface = nullptr;
  MakeTarget(3, 2, &target, &surface);
  // Rows padded to 16 bytes; row 0 = top.
  const DWORD rows[2][4] = {{0xFF010203, 0xFF040506, 0x80070809, 0}, {0xFF0A0B0C, 0x000D0E0F, 0xFF101112, 0}};
  GlTexture* t = AsGlTexture(target);
  ASSERT_NE(t, nullptr);
  // A 16-byte pitch covers the 12 bytes of 3 texels plus the padding.
  ASSERT_EQ(t->WriteLevel(0, rows, 16), D3D_OK);
  // A pitch of 8 is below the 12 bytes one row needs.
  EXPECT_EQ(t->WriteLevel(0, rows, 8), D3DERR_INVALIDCALL);  // pitch below a row
  D3DLOCKED_RECT lr{};
  // A render-target texture cannot be locked; its pixels are read through the surface instead.
  EXPECT_EQ(target->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  auto px = Read(surface);
  const std::vector<DWORD> expected = {0xFF010203, 0xFF040506, 0x80070809,
                                       0xFF0A0B0C, 0x000D0E0F, 0xFF101112};
  EXPECT_EQ(px, expected);
  surface->Release();
  target->Release();
}

TEST_F(ResourceTest, ManagedTexturesTakeWholeLevelsPackedOrPadded) {
  const DWORD pixels[2][4] = {{0xFF010203, 0xFF040506, 0xFF070809, 0xFFFFFFFF},
                              {0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112, 0xFFFFFFFF}};
  // A pitch of 12 is packed, 3 texels × 4 bytes. A pitch of 16 leaves 4 zeroed padding bytes per
  // row, and those must not be taken as a texel.
  for (UINT pitch : {12u, 16u}) {
    SCOPED_TRACE(pitch);
    std::vector<BYTE> rows(2 * pitch);
    for (int y = 0; y < 2; ++y) std::memcpy(rows.data() + y * pitch, pixels[y], 12);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(dev_->CreateTexture(3, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    GlTexture* t = AsGlTexture(texture);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->WriteLevel(0, rows.data(), pitch), D3D_OK);
    // All three real texels per row have alpha 0xFF. The zeroed padding at a pitch of 16 would
    // break this if it were read as texel data.
    EXPECT_TRUE(t->AlphaIsOne());
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 2; ++y)
      EXPECT_EQ(std::memcmp(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch, pixels[y], 12), 0);
    texture->UnlockRect(0);
    texture->Release();
  }
}

}  // namespace
}  // namespace sw::d3d9::testing
