// The pixel suite: what the fixed-function pipeline puts into targets, checked on real
// pixels read back from the GPU.
#include <cmath>
#include <functional>

#include "tests/platform/d3d9/d3d9_fixture.h"

namespace sw::d3d9::testing {
namespace {

using ::testing::Each;

// Takes ints so expected colours can be written as decimal channel values. D3DCOLOR_ARGB masks
// each channel to 8 bits, so Argb(0xFF, 179, 115, 51) packs to 0xFFB37333.
DWORD Argb(int a, int r, int g, int b) { return D3DCOLOR_ARGB(a, r, g, b); }

// Shares the device and helpers of UnlitDeviceTest. It adds only Solid, which gives one-colour
// textures for the stage and chain tests.
class PixelTest : public UnlitDeviceTest {
 protected:
  // A 1x1 texture of one colour.
  IDirect3DTexture9* Solid(DWORD c) {
    // The lambda passed to MakeArgb captures nothing, so the colour reaches it through this
    // function-local static. Each Solid call overwrites it, so the value holds only while that
    // call's MakeArgb runs.
    static DWORD colour;
    colour = c;
    return MakeArgb(1, 1, [](UINT, UINT) { return colour; });
  }
};

// Distinct texel colours, no two alike, for orientation checks.
DWORD Pattern(UINT x, UINT y) { return 0xFF000000u | (x * 37 & 0xFF) << 16 | (y * 53 & 0xFF) << 8 | 0x40; }

// Two checks cover the two steps: the pattern is drawn into a target texture, then that target is
// sampled onto the back buffer. Both results must equal Pattern exactly. A flip in both steps
// would cancel on screen, so inTarget is also checked on its own.
TEST_F(PixelTest, PictureDrawnThroughATargetComesOutUprightAndUnculled) {
  IDirect3DTexture9* picture = MakeArgb(kW, kH, Pattern);
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9* targetSurface = nullptr;
  MakeTarget(kW, kH, &target, &targetSurface);
  IDirect3DSurface9* backBuffer = nullptr;
  // GetRenderTarget adds a reference to the back buffer; it is dropped by the Release further
  // down.
  ASSERT_EQ(dev_->GetRenderTarget(0, &backBuffer), D3D_OK);

  ASSERT_EQ(dev_->SetRenderTarget(0, targetSurface), D3D_OK);
  dev_->SetTexture(0, picture);
  DrawQuad(0, 0, kW, kH);
  auto inTarget = Read(targetSurface);
  ASSERT_EQ(dev_->SetRenderTarget(0, backBuffer), D3D_OK);
  dev_->SetTexture(0, target);
  DrawQuad(0, 0, kW, kH);
  auto onScreen = Read();
  // Mismatches are counted instead of asserted pixel by pixel. A wrong orientation then gives one
  // failure per surface rather than thousands. The exact comparison also catches any half-pixel
  // shift.
  int wrongTarget = 0, wrongScreen = 0;
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) {
      wrongTarget += inTarget[y * kW + x] != Pattern(x, y);
      wrongScreen += onScreen[y * kW + x] != Pattern(x, y);
    }
  EXPECT_EQ(wrongTarget, 0);
  EXPECT_EQ(wrongScreen, 0);

  // Unbinding first lets the device drop its reference, so the Releases below can free the
  // objects.
  dev_->SetTexture(0, nullptr);
  targetSurface->Release();
  backBuffer->Release();
  target->Release();
  picture->Release();
}

// op defaults to ADD, so most rows name only the two factors.
struct BlendCase {
  DWORD src, dest;
  DWORD expected;  // for source 0x80FF4000 over destination 0xFF2060A0
  DWORD op = D3DBLENDOP_ADD;
};

TEST_F(PixelTest, BlendFactorPairsCombineSourceAndDestination) {
  // s = (a .502, r 1, g .251, b 0), d = (a 1, r .125, g .376, b .627)
  const BlendCase cases[] = {
      {D3DBLEND_ONE, D3DBLEND_ZERO, 0x80FF4000},
      {D3DBLEND_ZERO, D3DBLEND_ONE, 0xFF2060A0},
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, Argb(0xC0, 0x8F, 0x50, 0x50)},
      {D3DBLEND_SRCALPHA, D3DBLEND_ONE, Argb(0xFF, 0x9F, 0x80, 0xA0)},
      {D3DBLEND_ONE, D3DBLEND_ONE, Argb(0xFF, 0xFF, 0xA0, 0xA0)},
      {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, Argb(0x80, 0x20, 0x18, 0x00)},
      {D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCCOLOR, Argb(0x80, 0xFF, 0x40, 0x00)},
      {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, Argb(0xC0, 0x8F, 0x50, 0x50)},
      {D3DBLEND_ONE, D3DBLEND_ONE, Argb(0xFF, 0xFF, 0x60, 0xA0), D3DBLENDOP_MAX},
      {D3DBLEND_ONE, D3DBLEND_ONE, Argb(0x00, 0xDF, 0x00, 0x00), D3DBLENDOP_SUBTRACT},
  };
  IDirect3DTexture9* t = nullptr;
  IDirect3DSurface9* s = nullptr;
  MakeTarget(8, 8, &t, &s);
  dev_->SetRenderTarget(0, s);
  // The source colour and alpha come straight from the quad's diffuse 0x80FF4000, with no texture
  // involved.
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  for (const BlendCase& c : cases) {
    // Blending is off while the destination is written. Every case then starts from the same
    // 0xFF2060A0, whatever the previous case left in the blend states.
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2060A0, 1.0f, 0);
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev_->SetRenderState(D3DRS_SRCBLEND, c.src);
    dev_->SetRenderState(D3DRS_DESTBLEND, c.dest);
    // BLENDOP is set on every case because render states persist. Otherwise the MAX row would
    // carry into the SUBTRACT row and the ADD rows after a change.
    dev_->SetRenderState(D3DRS_BLENDOP, c.op);
    DrawQuad(0, 0, 8, 8, 0x80FF4000);
    // A tolerance of 2 absorbs rounding, as in the alpha of 191 against 0xC0 above.
    EXPECT_THAT(Read(s), Each(ColorNear(c.expected, 2)))
        << "src " << c.src << " dest " << c.dest << " op " << c.op;
  }
  s->Release();
  t->Release();
}

// One case of stage 0: the colour and alpha operations with their arguments, and the colour the
// target must show.
struct StageCase {
  const char* name;
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  DWORD expected;
};

// Worked example for MODULATE, T·D per channel. Alpha is 0x80·0xC0/255 ≈ 0x60, red 0x40·0xFF/255 =
// 0x40, green 0x60·0x80/255 ≈ 0x30, blue 0x80·0x40/255 ≈ 0x20. For ADD, blue 0x80 + 0x80 saturates
// at 0xFF. For "alpha squared", current at stage 0 is the diffuse, so 0xC0·0xC0/255 ≈ 0x90.
TEST_F(PixelTest, StageOperationsAndArguments) {
  // texture T = 0x80406080, diffuse D = 0xC0FF8040, factor F = 0x40204080
  const StageCase cases[] = {
      {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80406080},
      {"select diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xC0FF8040},
      {"factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x40204080},
      {"current is diffuse", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, 0xC0FF8040},
      {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, Argb(0x60, 0x40, 0x30, 0x20)},
      {"modulate2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, Argb(0x20, 0x80, 0x60, 0x40)},
      {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TFACTOR, Argb(0xC0, 0x60, 0xA0, 0xFF)},
      {"alpha squared", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT, Argb(0x90, 0x40, 0x60, 0x80)},
      {"alpha disabled", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, Argb(0xC0, 0x40, 0x60, 0x80)},
  };
  IDirect3DTexture9* tex = Solid(0x80406080);
  IDirect3DTexture9* t = nullptr;
  IDirect3DSurface9* s = nullptr;
  MakeTarget(4, 4, &t, &s);
  dev_->SetRenderTarget(0, s);
  dev_->SetTexture(0, tex);
  // The factor is set once because every case reads the same one.
  dev_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40204080);
  for (const StageCase& c : cases) {
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
    // Clearing to transparent black means a draw that leaves pixels untouched cannot pass by
    // matching stale output from the previous case.
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawQuad(0, 0, 4, 4, 0xC0FF8040);
    EXPECT_THAT(Read(s), Each(ColorNear(c.expected, 2))) << c.name;
  }
  dev_->SetTexture(0, nullptr);
  tex->Release();
  s->Release();
  t->Release();
}

// The diffuse is black, so a reading of 0xFF406080 can only come from stage 0's texture passing
// through stage 1 unchanged.
TEST_F(PixelTest, LaterStageWithoutTextureAndDisabledStageEndTheChain) {
  IDirect3DTexture9* tex = Solid(0xFF406080);
  dev_->SetTexture(0, tex);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // Stage 1 would multiply by a texture that is missing: its input passes through.
  dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  dev_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  DrawQuad(0, 0, kW, kH, 0xFF000000);
  EXPECT_EQ(Read()[0], 0xFF406080u);
  // With a texture at stage 1 it takes part; disabling stage 1 drops it again.
  IDirect3DTexture9* half = Solid(0xFF808080);
  dev_->SetTexture(1, half);
  // Stage 1 reads coordinate set 0, the same coordinates stage 0 uses.
  dev_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  DrawQuad(0, 0, kW, kH, 0xFF000000);
  EXPECT_THAT(Read()[0], ColorNear(0xFF203040u, 1));
  // The texture is still bound at stage 1; only the disabled operation removes it from the chain.
  dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  DrawQuad(0, 0, kW, kH, 0xFF000000);
  EXPECT_EQ(Read()[0], 0xFF406080u);
  dev_->SetTexture(0, nullptr);
  dev_->SetTexture(1, nullptr);
  tex->Release();
  half->Release();
}

// The signed U of 127 reads as 1.0. Multiplied by BUMPENVMAT00 = 3/16, it moves stage 1's u by
// three texels of 16. Column x therefore shows column (x + 3) mod 16: for x = 14 that is column 1,
// red 15.
TEST_F(PixelTest, BumpEnvironmentMapShiftsTheNextStageByTheExpectedTexels) {
  constexpr UINT kN = 16;
  // Stage 1's picture: a distinct colour per column.
  IDirect3DTexture9* picture = MakeArgb(kN, kN, [](UINT x, UINT) -> DWORD {
    // The red value x·15 stays at or below 225 for the 16 columns, so no column wraps within the
    // byte.
    return 0xFF000000u | (x * 15) << 16;
  });
  // du = +1 everywhere, dv = 0 (V8U8: byte U then V, signed).
  IDirect3DTexture9* bump = MakeTexture(kN, kN, D3DFMT_V8U8, [](BYTE* row, UINT x, UINT) {
    row[x * 2] = 127;
    row[x * 2 + 1] = 0;
  });
  dev_->SetTexture(0, bump);
  dev_->SetTexture(1, picture);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  dev_->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(3.0f / kN));  // 3 texels right
  dev_->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatBits(0.0f));
  dev_->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatBits(0.0f));
  dev_->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(0.0f));
  dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  // Stage 1 takes its alpha from the current value, not from the picture.
  dev_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  dev_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  DrawQuad(0, 0, kN, kN);
  // With dv zero every row is the same, so a single row is checked.
  auto px = Read();
  for (UINT x = 0; x < kN; ++x)
    EXPECT_EQ(At(px, x, 5), 0xFF000000u | (((x + 3) % kN) * 15) << 16) << "column " << x;
  dev_->SetTexture(0, nullptr);
  dev_->SetTexture(1, nullptr);
  bump->Release();
  picture->Release();
}

// The field order matches D3DFVF_XYZ | D3DFVF_NORMAL: position, then normal.
struct NVertex {
  float x, y, z, nx, ny, nz;
};

// A tiny quad 10 units ahead, magnified by the projection to cover the target's middle.
std::vector<NVertex> TinyQuadAheadFacing(IDirect3DDevice9* dev, float nx, float ny, float nz) {
  // With row vectors, x' = 100·x and y' = 100·y before any world scale. _34 is zero, so w stays 1
  // and the projection is orthographic. z' = 0.05·10 = 0.5.
  D3DMATRIX proj{};
  proj._11 = proj._22 = 100.0f;
  proj._33 = 0.05f;
  proj._44 = 1.0f;
  dev->SetTransform(D3DTS_PROJECTION, &proj);
  // ±0.011 maps to ±1.1, past both clip edges. Under the later world scale of 0.5 it maps to
  // ±0.55, which still covers the middle pixel that the tests read.
  const float e = 0.011f;
  return {{-e, -e, 10, nx, ny, nz}, {-e, e, 10, nx, ny, nz}, {e, -e, 10, nx, ny, nz}, {e, e, 10, nx, ny, nz}};
}

// The following draws are lit by light 0 alone on the material, and show the lit colour.
void LightWith(IDirect3DDevice9* dev, const D3DLIGHT9& light, const D3DMATERIAL9& m) {
  dev->SetLight(0, &light);
  dev->LightEnable(0, TRUE);
  dev->SetMaterial(&m);
  dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  // Culling is off so the strip's winding cannot hide the quad.
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
}

// The direction (0,0,2) must be normalised. Light towards the surface is then (0,0,-1), N·L = 1,
// and the material diffuse (0.5, 0.25, 0) shows as 128, 64, 0. If the direction were not
// normalised, N·L would be 2.
TEST_F(PixelTest, DirectionalLightWithSpecularOnAKnownNormal) {
  // A tiny quad far ahead: the eye vector is (0,0,-1) at every vertex, so the half
  // vector equals the normal.
  const std::vector<NVertex> v = TinyQuadAheadFacing(dev_, 0, 0, -1);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Specular = {1, 1, 1, 0};
  light.Direction = {0, 0, 2};  // unnormalised on purpose
  D3DMATERIAL9 m{};
  m.Diffuse = {0.5f, 0.25f, 0.0f, 1.0f};
  m.Specular = {0.2f, 0.2f, 0.2f, 0.0f};
  m.Power = 40.0f;
  LightWith(dev_, light, m);
  const DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL;
  ASSERT_EQ(DrawVertices(kFvf, v, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
  EXPECT_THAT(Read()[(kH / 2) * kW + kW / 2], ColorNear(Argb(0xFF, 128, 64, 0), 2));
  // With the half vector equal to the normal, N·H = 1 and 1^40 = 1. So 0.2·255 ≈ 51 is added to
  // each channel: 128 + 51 = 179, 64 + 51 = 115, 0 + 51 = 51.
  dev_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  ASSERT_EQ(DrawVertices(kFvf, v, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
  EXPECT_THAT(Read()[(kH / 2) * kW + kW / 2], ColorNear(Argb(0xFF, 179, 115, 51), 3));
  // Lit from behind: no diffuse, no highlight.
  light.Direction = {0, 0, -1};
  dev_->SetLight(0, &light);
  ASSERT_EQ(DrawVertices(kFvf, v, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
  EXPECT_THAT(Read()[(kH / 2) * kW + kW / 2], ColorNear(0xFF000000u, 2));
}

TEST_F(PixelTest, NormalsFollowTheInverseTransposeOfAScaledWorld) {
  // The light comes from 45 degrees to the right; the object's normal faces it. A world
  // that stretches x tilts the surface towards the eye, so its normal turns away from the
  // light: N.L = (0.5 + 1) / 2 = 0.75. One that squeezes x tilts it the other way and,
  // normals not being normalised, lengthens it: N.L = (2 + 1) / 2 = 1.5.
  const float r = std::sqrt(0.5f);
  const std::vector<NVertex> v = TinyQuadAheadFacing(dev_, r, 0, -r);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {-1, 0, 1};
  D3DMATERIAL9 m{};
  m.Diffuse = {0.5f, 0.25f, 0.0f, 1.0f};
  LightWith(dev_, light, m);
  const struct {
    float scaleX;
    DWORD expected;
  } cases[] = {
      {1.0f, Argb(0xFF, 128, 64, 0)}, {2.0f, Argb(0xFF, 96, 48, 0)}, {0.5f, Argb(0xFF, 191, 96, 0)}};
  // Worked example for scaleX 2: the inverse transpose halves nx, so N·L = 0.75. Red is then
  // 0.5·0.75·255 ≈ 96 and green 0.25·0.75·255 ≈ 48. For scaleX 0.5, N·L = 1.5 gives 191 and 96.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scaleX);
    D3DMATRIX world{};
    world._11 = c.scaleX;
    world._22 = world._33 = world._44 = 1.0f;
    dev_->SetTransform(D3DTS_WORLD, &world);
    ASSERT_EQ(DrawVertices(D3DFVF_XYZ | D3DFVF_NORMAL, v, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
    EXPECT_THAT(Read()[(kH / 2) * kW + kW / 2], ColorNear(c.expected, 2));
  }
}

// Position only. Stage 1's coordinates are generated from it, and the diffuse is left to its
// default.
struct PVertex {
  float x, y, z;
};

TEST_F(PixelTest, CameraSpaceTexgenWithTextureTransform) {
  // Quadrant colours: top-left red, top-right green, bottom-left blue, bottom-right white.
  IDirect3DTexture9* tex = MakeArgb(2, 2, [](UINT x, UINT y) -> DWORD {
    static const DWORD c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    return c[y * 2 + x];
  });
  // Camera-space (x, y) in [-1, 1] -> (u, v) = (x/2 + 1/2, -y/2 + 1/2); rows for (x,y,z,1).
  D3DMATRIX m{};
  m._11 = 0.5f;
  m._22 = -0.5f;
  m._41 = 0.5f;
  m._42 = 0.5f;
  // With rows for (x, y, z, 1), u = 0.5·x + 0.5 and v = −0.5·y + 0.5. The top-left corner (−1, 1)
  // gets (0, 0), the red texel, and the bottom-right (1, −1) gets (1, 1), the white one.
  dev_->SetTransform(D3DTS_TEXTURE1, &m);
  dev_->SetTexture(1, tex);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  dev_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
  // COUNT2 keeps just u and v of the transformed vector, as a two-dimensional lookup needs.
  dev_->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  std::vector<PVertex> v = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}};
  ASSERT_EQ(DrawVertices(D3DFVF_XYZ, v, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
  auto px = Read();
  // Pixels four in from each corner lie well inside their quadrant, so they see a single texel.
  EXPECT_EQ(At(px, 4, 4), 0xFFFF0000u);
  EXPECT_EQ(At(px, kW - 4, 4), 0xFF00FF00u);
  EXPECT_EQ(At(px, 4, kH - 4), 0xFF0000FFu);
  EXPECT_EQ(At(px, kW - 4, kH - 4), 0xFFFFFFFFu);
  dev_->SetTexture(1, nullptr);
  tex->Release();
}

// The texel's bytes are held in memory order; bytes says how many of them one texel uses.
struct FormatCase {
  D3DFORMAT format;
  BYTE texel[4];
  UINT bytes;
  DWORD expected;
};

// X8R8G8B8 is stored little-endian: bytes 10 20 30 00 are B, G, R, X, and alpha reads as 0xFF,
// giving 0xFF302010. For V16U16, U = 0x4000 ≈ 0.5 gives 128 and V = 0x2000 ≈ 0.25 gives 64.
TEST_F(PixelTest, FormatsSampleAsDirect3DDefinesThem) {
  const FormatCase cases[] = {
      {D3DFMT_A8, {0x80}, 1, 0x80000000},
      {D3DFMT_L8, {0x60}, 1, 0xFF606060},
      {D3DFMT_X8R8G8B8, {0x10, 0x20, 0x30, 0x00}, 4, 0xFF302010},
      {D3DFMT_A8R8G8B8, {0x10, 0x20, 0x30, 0x40}, 4, 0x40302010},
      // Signed: U = +64/127, V = -64/127 (clamped to 0 in the target); B and A are one.
      {D3DFMT_V8U8, {0x40, 0xC0}, 2, Argb(0xFF, 129, 0, 0xFF)},
      {D3DFMT_V16U16, {0x00, 0x40, 0x00, 0x20}, 4, Argb(0xFF, 128, 64, 0xFF)},
  };
  IDirect3DTexture9* t = nullptr;
  IDirect3DSurface9* s = nullptr;
  MakeTarget(4, 4, &t, &s);
  dev_->SetRenderTarget(0, s);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  for (const FormatCase& c : cases) {
    // Every texel of the 2 x 2 texture receives the same bytes, so filtering cannot change the
    // colour.
    IDirect3DTexture9* tex = MakeTexture(2, 2, c.format, [&c](BYTE* row, UINT x, UINT) {
      std::memcpy(row + x * c.bytes, c.texel, c.bytes);
    });
    // If the device refuses the format, the test stops here with the format in the message.
    ASSERT_NE(tex, nullptr) << c.format;
    dev_->SetTexture(0, tex);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawQuad(0, 0, 4, 4);
    EXPECT_THAT(Read(s), Each(ColorNear(c.expected, 2))) << "format " << c.format;
    dev_->SetTexture(0, nullptr);
    tex->Release();
  }
  s->Release();
  t->Release();
}

struct CullCase {
  DWORD mode;
  bool clockwise;  // on screen, y down
  bool drawn;
};

// The pretransformed and transformed paths must cull alike. CCW drops counter-clockwise triangles
// on screen, and CW drops clockwise ones.
TEST_F(PixelTest, CullModesFollowScreenWindingForBothVertexKinds) {
  const CullCase cases[] = {
      {D3DCULL_NONE, true, true},  {D3DCULL_NONE, false, true}, {D3DCULL_CCW, true, true},
      {D3DCULL_CCW, false, false}, {D3DCULL_CW, true, false},   {D3DCULL_CW, false, true},
  };
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  struct CVertex {
    float x, y, z;
    D3DCOLOR c;
  };
  for (const CullCase& c : cases) {
    // Screen points: top-left, top-right, bottom-left is clockwise on screen.
    const float sx[3] = {0, kW, 0}, sy[3] = {0, 0, kH};
    // Swapping the last two vertices reverses the winding without changing the covered area.
    const int order[3] = {0, c.clockwise ? 1 : 2, c.clockwise ? 2 : 1};
    dev_->SetRenderState(D3DRS_CULLMODE, c.mode);
    for (bool pretransformed : {true, false}) {
      dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
      if (pretransformed) {
        std::vector<TlVertex> v;
        // The half-pixel offset puts the vertices on pixel corners, so the triangle edges fall
        // where the transformed path puts them.
        for (int i : order) v.push_back({sx[i] - 0.5f, sy[i] - 0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0});
        ASSERT_EQ(DrawVertices(kTlFvf, v, D3DPT_TRIANGLELIST, 1), D3D_OK);
      } else {
        std::vector<CVertex> v;
        for (int i : order)
          v.push_back({2.0f * sx[i] / kW - 1.0f, 1.0f - 2.0f * sy[i] / kH, 0.5f, 0xFFFFFFFF});
        ASSERT_EQ(DrawVertices(D3DFVF_XYZ | D3DFVF_DIFFUSE, v, D3DPT_TRIANGLELIST, 1), D3D_OK);
      }
      // Pixel (5, 5) lies inside the top-left half of the screen, which the triangle covers.
      EXPECT_EQ(Read()[5 * kW + 5] == 0xFFFFFFFFu, c.drawn)
          << "cull " << c.mode << " clockwise " << c.clockwise << " pretransformed " << pretransformed;
    }
  }
}

TEST_F(PixelTest, AlphaTestDropsFragmentsThatFailTheReference) {
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  dev_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  dev_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  // The reference is compared against the fragment's alpha on the 0–255 scale.
  dev_->SetRenderState(D3DRS_ALPHAREF, 0x80);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawQuad(0, 0, kW, kH, 0x80FF0000);  // equal to the reference: fails GREATER
  EXPECT_EQ(Read()[0], 0xFF000000u);
  DrawQuad(0, 0, kW, kH, 0x81FF0000);
  EXPECT_EQ(Read()[0], 0xFFFF0000u);
}

TEST_F(PixelTest, DepthTestKeepsTheNearerSurface) {
  dev_->SetRenderState(D3DRS_ZENABLE, TRUE);
  // Depth starts at 1.0, so the first quad at 0.3 passes.
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  auto quad = [&](float z, D3DCOLOR c) {
    std::vector<TlVertex> v = {{-0.5f, kH - 0.5f, z, 1, c, 0, 0}, {-0.5f, -0.5f, z, 1, c, 0, 0},
                               {kW - 0.5f, kH - 0.5f, z, 1, c, 0, 0}, {kW - 0.5f, -0.5f, z, 1, c, 0, 0}};
    ASSERT_EQ(DrawVertices(kTlFvf, v, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
  };
  quad(0.3f, 0xFFFF0000);
  quad(0.6f, 0xFF00FF00);  // behind: rejected
  EXPECT_EQ(Read()[0], 0xFFFF0000u);
  dev_->SetRenderState(D3DRS_ZENABLE, FALSE);
  quad(0.6f, 0xFF0000FF);  // no test: drawn
  EXPECT_EQ(Read()[0], 0xFF0000FFu);
}

}  // namespace
}  // namespace sw::d3d9::testing

namespace sw::d3d9::testing {
namespace {

// A red quad at depth 0.3 is drawn over each case's clears. With a whole clear to 0.2 it fails
// everywhere and the target stays black. A corner cleared to 0 blocks only pixel (2, 2), while the
// middle pixel (30, 20) turns red.
TEST_F(PixelTest, DepthTestSeesTheClearsMadeBeforeTheFirstDepthTestedDraw) {
  // Whole clears, then perhaps one of the top-left corner only; a red quad at z 0.3.
  struct Case {
    const char* name;
    bool target;  // drawn into a render target with the device's depth surface
    float wholeZ;
    enum { kNone, kViewport, kScissor } corner;  // how the corner's depth is cleared to 0
    DWORD middle, topLeft;
  };
  const Case cases[] = {
      {"back buffer, far", false, 1.0f, Case::kNone, 0xFFFF0000, 0xFFFF0000},
      {"back buffer, near", false, 0.2f, Case::kNone, 0xFF000000, 0xFF000000},
      {"back buffer, near corner", false, 1.0f, Case::kViewport, 0xFFFF0000, 0xFF000000},
      {"back buffer, near corner by the scissor", false, 1.0f, Case::kScissor, 0xFFFF0000, 0xFF000000},
      {"target, near", true, 0.2f, Case::kNone, 0xFF000000, 0xFF000000},
      {"target, near corner", true, 1.0f, Case::kViewport, 0xFFFF0000, 0xFF000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A reset gives a new depth surface, not used yet.
    ASSERT_EQ(dev_->Reset(&pp_), D3D_OK);
    dev_->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    IDirect3DTexture9* tex = nullptr;
    IDirect3DSurface9* target = nullptr;
    // Only the colour target changes here; the device's depth surface stays in place.
    if (c.target) {
      MakeTarget(kW, kH, &tex, &target);
      dev_->SetRenderTarget(0, target);
    }
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, c.wholeZ, 0);
    if (c.corner == Case::kViewport) {
      // The viewport limits the clear to the 8 x 8 corner. The full viewport is restored before
      // the quad is drawn so the quad covers the whole target.
      const D3DVIEWPORT9 corner{0, 0, 8, 8, 0.0f, 1.0f}, all{0, 0, kW, kH, 0.0f, 1.0f};
      dev_->SetViewport(&corner);
      dev_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
      dev_->SetViewport(&all);
    } else if (c.corner == Case::kScissor) {
      const RECT corner{0, 0, 8, 8};
      dev_->SetScissorRect(&corner);
      dev_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
      // The scissor case expects the same corner as the viewport case, so this clear must keep to
      // the scissor rectangle while the scissor test is on.
      dev_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
      dev_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    }
    dev_->SetRenderState(D3DRS_ZENABLE, TRUE);
    const D3DCOLOR red = 0xFFFF0000;
    std::vector<TlVertex> v = {{-0.5f, kH - 0.5f, 0.3f, 1, red, 0, 0}, {-0.5f, -0.5f, 0.3f, 1, red, 0, 0},
                               {kW - 0.5f, kH - 0.5f, 0.3f, 1, red, 0, 0}, {kW - 0.5f, -0.5f, 0.3f, 1, red, 0, 0}};
    ASSERT_EQ(DrawVertices(kTlFvf, v, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
    // In the back-buffer cases target is null; the size check guards the indexing below.
    const std::vector<DWORD> px = Read(target);
    ASSERT_EQ(px.size(), size_t{kW} * kH);
    EXPECT_EQ(px[20 * kW + 30], c.middle);
    EXPECT_EQ(px[2 * kW + 2], c.topLeft);
    // Both the surface and its texture hold references, so each is released.
    if (target) {
      dev_->SetRenderTarget(0, nullptr);
      target->Release();
      tex->Release();
    }
  }
}

// The texture is 8 x 4, which is two 4 x 4 blocks in a single row of blocks.
TEST_F(PixelTest, CompressedTexturesTakeBlocksRowByRow) {
  IDirect3DTexture9* tex = nullptr;
  if (FAILED(dev_->CreateTexture(8, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &tex, nullptr)))
    GTEST_SKIP() << "no S3TC support in this driver";
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // Each block takes 8 bytes, so one row of two blocks is 16 bytes.
  EXPECT_EQ(lr.Pitch, 16);  // two 8-byte blocks per row of blocks
  // Left block solid red, right block solid blue (colour0 with all indices 0).
  const BYTE blocks[16] = {0x00, 0xF8, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0, 0, 0, 0, 0, 0};
  std::memcpy(lr.pBits, blocks, sizeof blocks);
  tex->UnlockRect(0);
  dev_->SetTexture(0, tex);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  DrawQuad(0, 0, 8, 4);
  auto px = Read();
  // Pixel (1, 1) falls in the left block and pixel (6, 2) in the right one.
  EXPECT_EQ(At(px, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(At(px, 6, 2), 0xFF0000FFu);
  dev_->SetTexture(0, nullptr);
  tex->Release();
}

}  // namespace
}  // namespace sw::d3d9::testing

namespace sw::d3d9::testing {
namespace {

TEST_F(PixelTest, TargetsWithoutAlphaBlendWithADestinationAlphaOfOne) {
  // The clear value has alpha 0. A target that kept that alpha would make the DESTALPHA factor
  // zero and leave the pixel black.
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);  // X8R8G8B8 back buffer
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // With SRCBLEND DESTALPHA and DESTBLEND ZERO, the result is source·1 + dest·0, the red source
  // itself, only if the destination alpha reads as one.
  dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
  dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  DrawQuad(0, 0, kW, kH, 0xFFFF0000);
  EXPECT_EQ(Read()[0], 0xFFFF0000u);
}

}  // namespace
}  // namespace sw::d3d9::testing

namespace sw::d3d9::testing {
namespace {

// Two coordinate sets follow the position, as D3DFVF_TEX2 declares them.
struct Xyz2Uv {
  float x, y, z, u0, v0, u1, v1;
};

// Stage 0 multiplies nothing, since its white texture and constant set 0 select white. Each corner
// colour can therefore only come from stage 1 reading set 1.
TEST_F(PixelTest, EachStageReadsTheCoordinateSetItsIndexNames) {
  IDirect3DTexture9* white = MakeArgb(1, 1, [](UINT, UINT) -> DWORD { return 0xFFFFFFFF; });
  IDirect3DTexture9* quadrants = MakeArgb(2, 2, [](UINT x, UINT y) -> DWORD {
    static const DWORD c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    return c[y * 2 + x];
  });
  dev_->SetTexture(0, white);
  dev_->SetTexture(1, quadrants);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);  // stage 1 reads set 1
  dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Set 0 is constant; set 1 spans the picture, v down the screen.
  std::vector<Xyz2Uv> v = {{-1, -1, 0.5f, 0, 0, 0, 1}, {-1, 1, 0.5f, 0, 0, 0, 0},
                           {1, -1, 0.5f, 0, 0, 1, 1}, {1, 1, 0.5f, 0, 0, 1, 0}};
  ASSERT_EQ(DrawVertices(D3DFVF_XYZ | D3DFVF_TEX2, v, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
  auto px = Read();
  EXPECT_EQ(At(px, 4, 4), 0xFFFF0000u);
  EXPECT_EQ(At(px, kW - 4, 4), 0xFF00FF00u);
  EXPECT_EQ(At(px, 4, kH - 4), 0xFF0000FFu);
  EXPECT_EQ(At(px, kW - 4, kH - 4), 0xFFFFFF00u);
  dev_->SetTexture(0, nullptr);
  dev_->SetTexture(1, nullptr);
  white->Release();
  quadrants->Release();
}

}  // namespace
}  // namespace sw::d3d9::testing

namespace sw::d3d9::testing {
namespace {

struct XyzUv {
  float x, y, z, u, v;
};

// Worked example for pixel 10: u = 10/W, so the texel coordinate is 10 − 0.5, halfway between the
// reds 36 and 40, giving 38. Pixel 0 sits at u = 0, where the clamp keeps texel 0 and red stays 0.
TEST_F(PixelTest, TransformedGeometryUsesDirect3DPixelCentres) {
  // Clip-space -1 lands on the centre of pixel 0, so pixel i samples u = i / W: with
  // linear filtering, halfway between texels i - 1 and i.
  IDirect3DTexture9* ramp = MakeArgb(kW, 1, [](UINT x, UINT) -> DWORD { return 0xFF000000u | (x * 4) << 16; });
  dev_->SetTexture(0, ramp);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  dev_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  std::vector<XyzUv> v = {{-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, -1, 0.5f, 1, 1}, {1, 1, 0.5f, 1, 0}};
  ASSERT_EQ(DrawVertices(D3DFVF_XYZ | D3DFVF_TEX1, v, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
  auto px = Read();
  EXPECT_THAT(At(px, 0, 10), ColorNear(0xFF000000u, 2));
  // The red channel of x·4 − 2 stays within a byte for the pixels checked; pixel 62 gives 246.
  for (UINT x : {1u, 10u, 33u, 62u})
    EXPECT_THAT(At(px, x, 10), ColorNear(0xFF000000u | (x * 4 - 2) << 16, 2)) << "pixel " << x;
  dev_->SetTexture(0, nullptr);
  ramp->Release();
}

}  // namespace
}  // namespace sw::d3d9::testing

namespace sw::d3d9::testing {
namespace {

// Each case runs the same steps on a target with no storage yet and on one given storage by an
// early read. The counter of render-target bytes shows which steps make the lazy one allocate. The
// pixels seen must match either way.
TEST_F(PixelTest, TargetsGetTheirStorageWhenFirstNeededAndShowTheSamePixels) {
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(dev_->GetRenderTarget(0, &backBuffer), D3D_OK);
  IDirect3DTexture9* red = Solid(0xFFFF0000);
  IDirect3DTexture9* copy = nullptr;
  ASSERT_EQ(dev_->CreateTexture(kW, kH, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
  IDirect3DSurface9* copySurface = nullptr;
  // GetSurfaceLevel adds a reference, which is released at the end.
  copy->GetSurfaceLevel(0, &copySurface);
  // Steps that read nothing back return this empty vector, which compares equal across the two
  // targets.
  const std::vector<DWORD> none;
  const auto clearAll = [&](IDirect3DSurface9* s, D3DCOLOR c, DWORD flags = D3DCLEAR_TARGET) {
    dev_->SetRenderTarget(0, s);
    EXPECT_EQ(dev_->Clear(0, nullptr, flags, c, 1.0f, 0), D3D_OK);
  };
  const auto clearPart = [&](IDirect3DSurface9* s) {
    dev_->SetRenderTarget(0, s);
    // A partial clear keeps the pixels outside the rectangle. The "cleared in part" cases
    // therefore expect the target to have storage.
    const D3DRECT r{4, 6, 20, 30};
    EXPECT_EQ(dev_->Clear(1, &r, D3DCLEAR_TARGET, 0xFF2050F0, 1.0f, 0), D3D_OK);
  };
  const auto drawInto = [&](IDirect3DSurface9* s) {
    dev_->SetRenderTarget(0, s);
    dev_->SetTexture(0, red);
    DrawQuad(8, 8, 40, 20);
    dev_->SetTexture(0, nullptr);
  };
  // What a draw sampling the target leaves on the back buffer.
  const auto sample = [&](IDirect3DTexture9* t) {
    dev_->SetRenderTarget(0, backBuffer);
    dev_->SetTexture(0, t);
    DrawQuad(0, 0, kW, kH);
    dev_->SetTexture(0, nullptr);
    return Read();
  };
  const auto copyOut = [&](IDirect3DSurface9* s) {
    // Copies the target into the system-memory surface; the pixels are then read from the lock.
    EXPECT_EQ(dev_->GetRenderTargetData(s, copySurface), D3D_OK);
    D3DLOCKED_RECT lr{};
    copy->LockRect(0, &lr, nullptr, D3DLOCK_READONLY);
    std::vector<DWORD> px(static_cast<const DWORD*>(lr.pBits),
                          static_cast<const DWORD*>(lr.pBits) + size_t{kW} * kH);
    copy->UnlockRect(0);
    return px;
  };
  struct Case {
    const char* name;
    // Steps on a new target; returns what they saw of it.
    std::function<std::vector<DWORD>(IDirect3DTexture9*, IDirect3DSurface9*)> steps;
    // True when the lazy target's bytes must grow by one full surface of 4 bytes per pixel during
    // the steps.
    bool stored;  // the target has storage afterwards
  };
  // Order matters. The first case clears depth while the depth surface has no storage either, and
  // later cases draw with that depth surface.
  const Case cases[] = {
      // First, while the depth surface (drawn with by the later cases) has no storage either.
      {"cleared whole with the depth",
       [&](auto*, auto* s) { clearAll(s, 0x80402010, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER); return none; },
       false},
      {"read first", [&](auto*, auto* s) { return Read(s); }, true},
      {"sampled first", [&](auto* t, auto*) { return sample(t); }, true},
      {"copied out first", [&](auto*, auto* s) { return copyOut(s); }, true},
      {"cleared whole", [&](auto*, auto* s) { clearAll(s, 0x80402010); return none; }, false},
      {"cleared whole twice, then read",
       [&](auto*, auto* s) { clearAll(s, 0x80402010); clearAll(s, 0x40C08020); return Read(s); }, true},
      {"cleared whole, then sampled",
       [&](auto* t, auto* s) { clearAll(s, 0x80402010); return sample(t); }, true},
      {"cleared whole, then copied out",
       [&](auto*, auto* s) { clearAll(s, 0x80402010); return copyOut(s); }, true},
      {"cleared in part first", [&](auto*, auto* s) { clearPart(s); return none; }, true},
      {"cleared whole, then in part",
       [&](auto*, auto* s) { clearAll(s, 0x80402010); clearPart(s); return none; }, true},
      {"drawn into first", [&](auto*, auto* s) { drawInto(s); return none; }, true},
      {"cleared whole, then drawn into",
       [&](auto*, auto* s) { clearAll(s, 0x80402010); drawInto(s); return none; }, true},
      {"cleared whole, then copied into",
       [&](auto*, auto* s) {
         clearAll(s, 0x80402010);
         EXPECT_EQ(dev_->UpdateSurface(copySurface, nullptr, s, nullptr), D3D_OK);
         return none;
       },
       true},
  };
  // Measures the render-target bytes currently held, so each case reads the growth caused by its
  // own steps.
  const auto targetBytes = [&] { return gl_->memory().now(MemoryKind::kRenderTarget).glBytes; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9 *lazy = nullptr, *eager = nullptr;
    IDirect3DSurface9 *lazySurface = nullptr, *eagerSurface = nullptr;
    MakeTarget(kW, kH, &lazy, &lazySurface);
    MakeTarget(kW, kH, &eager, &eagerSurface);
    // Reading the eager target at once gives it storage, so its later steps add nothing to the
    // count.
    Read(eagerSurface);  // a target read at once has its storage from the start
    // The count is taken after the eager read, so only the lazy target's growth is measured.
    const int64_t before = targetBytes();
    const std::vector<DWORD> lazySaw = c.steps(lazy, lazySurface);
    EXPECT_EQ(targetBytes() - before, c.stored ? int64_t{kW} * kH * 4 : 0);
    const std::vector<DWORD> eagerSaw = c.steps(eager, eagerSurface);
    // Whether or not storage was made, both targets must give the same readback, pixels and
    // sampled picture.
    EXPECT_EQ(lazySaw, eagerSaw);
    EXPECT_EQ(Read(lazySurface), Read(eagerSurface));
    EXPECT_EQ(sample(lazy), sample(eager));
    // The back buffer is bound again before the targets are released, so none of them is still
    // bound when freed.
    dev_->SetRenderTarget(0, backBuffer);
    lazySurface->Release();
    eagerSurface->Release();
    lazy->Release();
    eager->Release();
  }
  copySurface->Release();
  copy->Release();
  red->Release();
  backBuffer->Release();
}

}  // namespace
}  // namespace sw::d3d9::testing
