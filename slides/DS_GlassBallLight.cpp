#include "slides/DS_GlassBallLight.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "document/DS_DocResManager.h"
#include "document/FirstImageTexture.h"
#include "document/DS_IOF_Virtual.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "render/CurrentDevice.h"
#include "render/D3DHelpers.h"
#include "render/ScreenQuad.h"
#include "render/ScreenViewMapping.h"
#include "document/RecordHeader.h"

namespace {

constexpr float kFov = std::numbers::pi_v<float> / 4.0f;
// A slope of 90 degrees maps to 25600: 25600 / (pi / 2).
constexpr float kSlopeScale = 16297.4658203125f;

// Height of the hemisphere of radius 128 centred on texel (128, 128); 0 outside it.
float HemisphereHeight(int x, int y) {
  const float dx = static_cast<float>(x - 128);
  const float dy = static_cast<float>(y - 128);
  const float r2 = dx * dx + dy * dy;
  return r2 > 16384.0f ? 0.0f : std::sqrt(16384.0f - r2);
}

std::int16_t Slope(float h, float neighbour) {
  const float d = h - neighbour;
  const float angle = std::atan(d);
  return static_cast<std::int16_t>(std::trunc(angle * kSlopeScale));
}

// width / height, or the fallback when the picture has no size.
float Ratio(std::uint32_t width, std::uint32_t height, float fallback) {
  if (width == 0 || height == 0) return fallback;
  return static_cast<float>(width) / static_cast<float>(height);
}

int AtLeastOne(int v) { return v < 1 ? 1 : v; }

void DrawTextured(IDirect3DDevice9* d, const TexturedQuad& quad) {
  if (!quad.vertexBuffer) return;
  quad.Bind();
  d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

// Draws a ball mesh of any primitive type (the quad is a strip, its parts are lists).
void DrawBallMesh(IDirect3DDevice9* d, const DS_SimpleMesh<BallVertex>& mesh) {
  if (!mesh.vertexBuffer) return;
  d->SetVertexShader(nullptr);
  d->SetFVF(BallVertex::FVF);
  d->SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(BallVertex));
  d->DrawPrimitive(mesh.primitiveType, 0, mesh.primitiveCount);
}

// Half the side of the ball quad, in its own units.
constexpr float kBallHalf = 256.0f;
// The mask is opaque beyond 508 of its 512 texels from the centre, which is 254 of the
// quad's 256 units; bilinear filtering reaches about one unit further. So the mask is
// fully clear within 250 units of the centre.
constexpr float kMaskClearWithin = 250.0f;
constexpr int kMaskRingSides = 16;
// The rows of a band in which an overlay picture's clear part is left out.
constexpr int kOverlayBandRows = 32;

// A point of the ball quad with the quad's own texture coordinates at that point.
BallVertex BallPoint(float x, float y) {
  return {x, y, 0, (x + kBallHalf) / (2 * kBallHalf), (kBallHalf - y) / (2 * kBallHalf), 0, 0};
}

// Appends triangle (a, b, c) with the winding of the ball quad's strip (clockwise with y
// up), so that any cull mode treats the parts as it treats the quad.
void AddTriangle(std::vector<BallVertex>& list, const BallVertex& a, const BallVertex& b, const BallVertex& c) {
  const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  list.push_back(a);
  if (cross > 0) {
    list.push_back(c);
    list.push_back(b);
  } else {
    list.push_back(b);
    list.push_back(c);
  }
}

// The ball quad without a polygon inside the circle of kMaskClearWithin: everything where
// the mask is not fully clear. Each side of the polygon is joined to the quad's border
// by the points straight out from the centre; the polygon's corners at 45 degrees meet
// the quad's corners, so the outer edges run along the quad's own.
std::vector<BallVertex> BallMaskRingTriangles() {
  BallVertex inner[kMaskRingSides], outer[kMaskRingSides];
  for (int k = 0; k < kMaskRingSides; ++k) {
    const double angle = 2.0 * std::numbers::pi * k / kMaskRingSides;
    const double c = std::cos(angle), s = std::sin(angle);
    inner[k] = BallPoint(static_cast<float>(kMaskClearWithin * c), static_cast<float>(kMaskClearWithin * s));
    const double m = std::max(std::fabs(c), std::fabs(s));
    double x = kBallHalf * c / m, y = kBallHalf * s / m;
    if (std::fabs(c) >= m - 1e-9) x = std::copysign(static_cast<double>(kBallHalf), c);
    if (std::fabs(s) >= m - 1e-9) y = std::copysign(static_cast<double>(kBallHalf), s);
    outer[k] = BallPoint(static_cast<float>(x), static_cast<float>(y));
  }
  std::vector<BallVertex> list;
  for (int k = 0; k < kMaskRingSides; ++k) {
    const int n = (k + 1) % kMaskRingSides;
    AddTriangle(list, inner[k], inner[n], outer[n]);
    AddTriangle(list, inner[k], outer[n], outer[k]);
  }
  return list;
}

// Whether a draw under the device's state leaves every pixel, colour, depth and stencil,
// as it is where stage 0's texture has alpha zero: blended by the texture's alpha alone,
// neither depth nor stencil written.
bool ClearLeavesTargetAsItIs(IDirect3DDevice9* d) {
  const auto render = [d](D3DRENDERSTATETYPE s) {
    DWORD v = 0xFFFFFFFF;
    return SUCCEEDED(d->GetRenderState(s, &v)) ? v : 0xFFFFFFFF;
  };
  const auto stage = [d](D3DTEXTURESTAGESTATETYPE s) {
    DWORD v = 0xFFFFFFFF;
    return SUCCEEDED(d->GetTextureStageState(0, s, &v)) ? v : 0xFFFFFFFF;
  };
  return render(D3DRS_ALPHABLENDENABLE) == TRUE && render(D3DRS_SRCBLEND) == D3DBLEND_SRCALPHA &&
         render(D3DRS_DESTBLEND) == D3DBLEND_INVSRCALPHA && render(D3DRS_BLENDOP) == D3DBLENDOP_ADD &&
         render(D3DRS_SEPARATEALPHABLENDENABLE) == FALSE &&
         (render(D3DRS_ZENABLE) == FALSE || render(D3DRS_ZWRITEENABLE) == FALSE) &&
         render(D3DRS_STENCILENABLE) == FALSE && stage(D3DTSS_ALPHAOP) == D3DTOP_SELECTARG1 &&
         stage(D3DTSS_ALPHAARG1) == D3DTA_TEXTURE;
}

bool FillList(DS_SimpleMesh<BallVertex>& mesh, const std::vector<BallVertex>& list) {
  const UINT n = static_cast<UINT>(list.size());
  if (FAILED(mesh.CreateVertexBuffer(n, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED)) || !mesh.vertexBuffer) return false;
  mesh.primitiveType = D3DPT_TRIANGLELIST;
  mesh.primitiveCount = n / 3;
  BallVertex* p = mesh.Lock();
  if (!p) return false;
  std::memcpy(p, list.data(), list.size() * sizeof(BallVertex));
  mesh.Unlock();
  return true;
}

bool FillQuad(DS_SimpleMesh<BallVertex>& quad, const BallVertex (&v)[4]) {
  if (FAILED(quad.CreateQuad()) || !quad.vertexBuffer) return false;
  if (BallVertex* p = quad.Lock()) {
    std::memcpy(p, v, sizeof(v));
    quad.Unlock();
  }
  return true;
}

}  // namespace

DS_GlassBallLight::DS_GlassBallLight() {
  overlayImage1.SetKeyRaw(FileKey{u"common_res.dll", 58});
  overlayImage2.SetKeyRaw(FileKey{u"common_res.dll", 59});
  standImage.SetKeyRaw(FileKey{u"common_res.dll", 60});
  backgroundImage.SetKeyRaw(FileKey{u"common_res.dll", 5});
  D3DXMatrixIdentity(&textureMatrix);
}

DS_GlassBallLight::~DS_GlassBallLight() = default;

// Record ---------------------------------------------------------------------------------

bool DS_GlassBallLight::ReadFields(DS_IOF_Virtual& stream, std::int32_t /*version*/) {
  DS_FileLink3::Read(stream, overlayImage1);
  DS_FileLink3::Read(stream, overlayImage2);
  DS_FileLink3::Read(stream, standImage);
  DS_FileLink3::Read(stream, backgroundImage);
  std::uint32_t raw = 0;
  stream.ReadUInt(raw);
  speed.Set(raw);  // observers told, so the scaled value follows
  POINT p{0, 0};
  stream.ReadPoint(p);
  ballPosition.SetRaw(p);
  std::uint32_t u = 0;
  stream.ReadUInt(u);
  ballSize.SetRaw(u);
  stream.ReadUInt(u);
  lensStrength.SetRaw(u);
  for (MediaParamT<int>* flag : {&showOverlay1, &showOverlay2, &showStand, &backgroundMode, &motionMode}) {
    std::uint32_t v = 0;
    stream.ReadULong(v);
    flag->SetRaw(static_cast<int>(v));
  }
  std::int32_t c = 0;
  stream.ReadInt(c);
  gradientColour1.SetRaw(static_cast<ULONG>(c));
  stream.ReadInt(c);
  gradientColour2.SetRaw(static_cast<ULONG>(c));
  DS_2D_Light::ReadRecord(stream, *this);
  return true;
}

void DS_GlassBallLight::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_GlassBallLight", kVersion);
  for (const DS_ImageFileLink* link : {&overlayImage1, &overlayImage2, &standImage, &backgroundImage}) {
    if (CurrentResourceManager) CurrentResourceManager->RegisterImageForSave(*link);
    DS_FileLink3::Write(stream, *link);
  }
  stream.WriteUInt(speed.Get());
  stream.WritePoint(ballPosition.Get());
  stream.WriteUInt(ballSize.Get());
  stream.WriteUInt(lensStrength.Get());
  for (const MediaParamT<int>* flag : {&showOverlay1, &showOverlay2, &showStand, &backgroundMode, &motionMode})
    stream.WriteULong(static_cast<std::uint32_t>(flag->Get()));
  stream.WriteInt(static_cast<std::int32_t>(gradientColour1.Get()));
  stream.WriteInt(static_cast<std::int32_t>(gradientColour2.Get()));
  DS_2D_Light::WriteRecord(stream);
}

// Textures -------------------------------------------------------------------------------

HRESULT DS_GlassBallLight::BuildBumpTexture() {
  bumpTexture.Reset();
  IDirect3DDevice9* d = CurrentDevice;
  if (!d || FAILED(d->CreateTexture(256, 256, 1, 0, D3DFMT_V16U16, D3DPOOL_MANAGED, bumpTexture.ReleaseAndGetAddressOf(), nullptr)) ||
      !bumpTexture)
    return E_FAIL;
  D3DLOCKED_RECT lr{};
  if (FAILED(bumpTexture->LockRect(0, &lr, nullptr, 0)) || !lr.pBits) return S_OK;
  for (int y = 0; y < 256; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
    for (int x = 0; x < 256; ++x) {
      const float h = HemisphereHeight(x, y);
      // The last column is its own right and lower neighbour.
      const float right = x == 255 ? h : HemisphereHeight(x + 1, y);
      const float lower = x == 255 ? h : HemisphereHeight(x, y + 1);
      const auto du = static_cast<std::uint16_t>(Slope(h, right));
      const auto dv = static_cast<std::uint16_t>(Slope(h, lower));
      row[x] = static_cast<std::uint32_t>(du) | (static_cast<std::uint32_t>(dv) << 16);
    }
  }
  bumpTexture->UnlockRect(0);
  return S_OK;
}

HRESULT DS_GlassBallLight::BuildMaskTexture() {
  maskTexture.Reset();
  IDirect3DDevice9* d = CurrentDevice;
  if (!d || FAILED(d->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED, maskTexture.ReleaseAndGetAddressOf(), nullptr)) ||
      !maskTexture)
    return E_FAIL;
  D3DLOCKED_RECT lr{};
  if (FAILED(maskTexture->LockRect(0, &lr, nullptr, 0)) || !lr.pBits) return S_OK;
  for (int y = -512; y < 512; ++y) {
    BYTE* row = static_cast<BYTE*>(lr.pBits) + (y + 512) * lr.Pitch;
    for (int x = -512; x < 512; ++x) row[x + 512] = x * x + y * y > 258064 ? 255 : 0;
  }
  maskTexture->UnlockRect(0);
  return S_OK;
}

HRESULT DS_GlassBallLight::BuildGradientTexture() {
  gradientTexture.Reset();
  if (!CurrentDevice ||
      FAILED(D3DXCreateTexture(CurrentDevice, 256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                               gradientTexture.ReleaseAndGetAddressOf())) ||
      !gradientTexture)
    return E_FAIL;
  const ULONG c1 = gradientColour1.Get(), c2 = gradientColour2.Get();
  // Every level gets the gradient (level 0 row y at t = y / 255; smaller levels at the
  // centre of the rows they stand for), so a background smaller than 256 pixels does not
  // sample unwritten levels.
  const DWORD levels = gradientTexture->GetLevelCount();
  for (DWORD level = 0; level < levels; ++level) {
    D3DSURFACE_DESC desc{};
    if (FAILED(gradientTexture->GetLevelDesc(level, &desc))) break;
    D3DLOCKED_RECT lr{};
    if (FAILED(gradientTexture->LockRect(level, &lr, nullptr, 0)) || !lr.pBits) continue;
    const float rowsPerTexel = 256.0f / static_cast<float>(desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
      const float t = ((static_cast<float>(y) + 0.5f) * rowsPerTexel - 0.5f) / 255.0f;
      std::uint32_t texel = 0;
      for (int k = 0; k < 3; ++k) {
        const float a = static_cast<float>((c1 >> (8 * k)) & 0xFF);
        const float b = static_cast<float>((c2 >> (8 * k)) & 0xFF);
        const auto channel = static_cast<std::uint32_t>(static_cast<int>(a + t * (b - a))) & 0xFF;
        texel |= channel << (16 - 8 * k);  // the lowest byte goes to red
      }
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
      for (UINT x = 0; x < desc.Width; ++x) row[x] = texel;
    }
    gradientTexture->UnlockRect(level);
  }
  return S_OK;
}

void DS_GlassBallLight::RebuildGradient() {
  BuildGradientTexture();
  backgroundQuad.SetTexture(gradientTexture.Get());
}

int DS_GlassBallLight::EffectiveLayout(int requested) const {
  return backgroundMode.Get() == 1 ? requested : kPicFill;
}

void DS_GlassBallLight::ApplyBackgroundMode() {
  if (backgroundMode.Get() == 1) {
    backgroundQuad.SetTexture(backgroundTexture.texture.Get());
    layoutMode = kPicFit;
  } else {
    backgroundQuad.SetTexture(gradientTexture.Get());
    layoutMode = kPicFill;
  }
  SetViewSize(viewWidth, viewHeight);
  SetViewSize(viewWidth, viewHeight);
}

void DS_GlassBallLight::LoadBackgroundTexture() {
  if (CurrentResourceManager)
    TextureInfo::FromFirst(CurrentResourceManager->GetImageTextures(backgroundImage), backgroundTexture);
  if (backgroundMode.Get() == 1) {
    backgroundQuad.SetTexture(backgroundTexture.texture.Get());
    SetViewSize(viewWidth, viewHeight);
  }
}

// Lifecycle --------------------------------------------------------------------------------

void DS_GlassBallLight::LoadResources() {
  // Its pictures from modules are decoded side by side while the rest is set up.
  const auto ahead = CurrentResourceManager
                         ? CurrentResourceManager->PrepareAhead(
                               {&backgroundImage, &overlayImage1, &overlayImage2, &standImage})
                         : nullptr;
  DS_2D_Light::LoadResources();
  overlayTexture1 = FirstImageTexture(overlayImage1);
  overlayTexture2 = FirstImageTexture(overlayImage2);
  overlayClear1 = ClearParts();
  overlayClear2 = ClearParts();
  standTexture = FirstImageTexture(standImage);
  BuildBumpTexture();
  BuildGradientTexture();
  BuildMaskTexture();

  const ScreenQuad full = ScreenQuad::FullScreen();
  backgroundQuad.SetTextureAndQuad(gradientTexture.Get(), full);
  scrollQuadA.SetQuad(full);
  scrollQuadB.SetQuad(full);

  const BallVertex ball[4] = {{-256, -256, 0, 0, 1, 0, 0},
                              {-256, 256, 0, 0, 0, 0, 0},
                              {256, -256, 0, 1, 1, 0, 0},
                              {256, 256, 0, 1, 0, 0, 0}};
  if (!FillQuad(ballVertices, ball)) return;
  // Without its parts the ball is drawn as the whole quad in every pass.
  if (!FillList(ballMaskRing, BallMaskRingTriangles())) ballMaskRing = DS_SimpleMesh<BallVertex>();
  for (TexturedQuad& band : backgroundBands) band.SetQuad(full);
  for (ColourQuad& bar : borderQuads) bar.Set(0xFF000000, full);
  const BallVertex stand[4] = {{-230.4f, -372.19293f, 0, 0, 1, 0, 0},
                               {-230.4f, -185.61412f, 0, 0, 0, 0, 0},
                               {232.9f, -372.19293f, 0, 1, 1, 0, 0},
                               {232.9f, -185.61412f, 0, 1, 0, 0, 0}};
  if (!FillQuad(standVertices, stand)) return;

  if (IDirect3DDevice9* d = CurrentDevice) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    d->SetTransform(D3DTS_WORLD, &m);
    const D3DXVECTOR3 eye(0, 0, -2001), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    d->SetTransform(D3DTS_VIEW, &m);
    D3DXMatrixPerspectiveFovLH(&m, kFov, 1.0f, 1.0f, 3000.0f);
    d->SetTransform(D3DTS_PROJECTION, &m);
  }
  RebuildGradient();
  ApplyBackgroundMode();
  LoadBackgroundTexture();
}

void DS_GlassBallLight::Activate() {
  DS_2D_Light::Activate();
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  d->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  d->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  d->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  const auto f = [](float v) { return std::bit_cast<DWORD>(v); };
  d->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, f(0.2f));
  d->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, f(0.0f));
  d->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, f(0.0f));
  d->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, f(0.25f));
  d->SetTextureStageState(0, D3DTSS_BUMPENVLSCALE, f(1.0f));
  d->SetTextureStageState(0, D3DTSS_BUMPENVLOFFSET, f(0.0f));
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void DS_GlassBallLight::OnDeviceLost() {
  DS_2D_Light::OnDeviceLost();
  // The scroll quads may hold a scene target (default pool).
  scrollQuadA.SetTexture(nullptr);
  scrollQuadB.SetTexture(nullptr);
}

void DS_GlassBallLight::RenderBackground(bool /*clearOnly*/) { DS_2D_Light::RenderBackground(false); }

// View --------------------------------------------------------------------------------------

void DS_GlassBallLight::ComputeBallParameters() {
  const float s = static_cast<float>(ballSize.Get());
  const float l = static_cast<float>(lensStrength.Get());
  eyeZ = -600.0f / (s * 0.75f / 100.0f + 0.25f) / (viewScaleX * pictureFractionY);
  lensDepth = ((s * pictureFractionY * viewScaleX / 100.0f) * 1.105f + 0.385f) * 1.05f * (l * 0.5f / 100.0f + 1.0f);
  swayAmplitude = 0.125f + l * 0.5f * 0.125f / 100.0f;
}

void DS_GlassBallLight::SetViewSize(int width, int height) {
  DS_2D_Light::SetViewSize(width, height);
  ScreenViewMapping& mapping = *TheScreenViewMapping;
  mapping.Setup(width, height, backgroundTexture, layoutMode, false);
  ComputeBallParameters();

  const UINT w = static_cast<UINT>(AtLeastOne(width)), h = static_cast<UINT>(AtLeastOne(height));
  ScreenQuad r = ScreenQuad::FitAspect(backgroundTexture, static_cast<float>(w), static_cast<float>(h));
  if (!viewPushed) r = ScreenQuad::ScaleToBackBuffer(r, w, h);
  const float left = r.corners[0].x, top = r.corners[1].y;
  const float rw = r.Width(), rh = r.Height();

  const D3DXMATRIX p = mapping.panZoom * mapping.zoomOffset * mapping.zoomScale;
  viewScaleX = p._11;
  viewScaleY = p._22;
  // The mapping's picture size is the background picture's, or the view's own when the
  // picture has none (so the offsets stay finite).
  viewOffsetX = mapping.GetRatioX() * viewScaleX * rw / static_cast<float>(mapping.pictureWidth);
  viewOffsetY = mapping.GetRatioY() * viewScaleY * rh / static_cast<float>(mapping.pictureHeight);

  ScreenQuad moved = r;
  for (auto& c : moved.corners) {
    c.x = left + (c.x - left) * viewScaleX + viewOffsetX;
    c.y = top + (c.y - top) * viewScaleY + viewOffsetY;
  }
  backgroundQuad.CopyQuad(moved);
  backgroundRect = moved;

  const float l1 = std::trunc(left) + 1.0f, t1 = std::trunc(top) + 1.0f;
  const float w1 = std::trunc(rw), h1 = std::trunc(rh);
  borderQuads[0].SetPositions(ScreenQuad::Rect(0, 0, l1, h1));
  borderQuads[1].SetPositions(ScreenQuad::Rect(left + rw, 0, left + rw + l1, h1));
  borderQuads[2].SetPositions(ScreenQuad::Rect(0, 0, w1, t1));
  borderQuads[3].SetPositions(ScreenQuad::Rect(0, top + rh, w1, top + rh + t1));
  pictureFractionX = rw / (rw + 2.0f * l1);
  pictureFractionY = rh / (rh + 2.0f * t1);

  ComputeBallParameters();
  mapping.Setup(width, height, backgroundTexture, kPicFit, false);
}

void DS_GlassBallLight::SetLayoutMode(int mode) {
  layoutMode = EffectiveLayout(mode);
  SetViewSize(viewWidth, viewHeight);
}

void DS_GlassBallLight::PushViewSize(const RenderTargetPair& pair, int mode) {
  const ScreenViewMapping& mapping = *TheScreenViewMapping;
  entryMapping = {mapping.mode, mapping.pictureWidth, mapping.pictureHeight};
  viewPushed = true;
  savedLayoutMode = layoutMode;
  layoutMode = EffectiveLayout(mode);
  SetViewSize(viewWidth, viewHeight);
  savedViewWidth = viewWidth;
  savedViewHeight = viewHeight;
  SetViewSize(static_cast<int>(pair.width), static_cast<int>(pair.height));
  DS_2D_Light::PushViewSize(pair, mode);
}

void DS_GlassBallLight::PopViewSize() {
  // The base stack holds the pair's size (the view had switched to it before the base
  // push), so it is popped first and the saved view is set up after it.
  DS_2D_Light::PopViewSize();
  viewPushed = false;
  SetViewSize(savedViewWidth, savedViewHeight);
  layoutMode = EffectiveLayout(savedLayoutMode);
  SetViewSize(viewWidth, viewHeight);
  // The placement in force before the push (the scene target's, while objects draw).
  TheScreenViewMapping->Setup(viewWidth, viewHeight, entryMapping.pictureWidth, entryMapping.pictureHeight,
                              entryMapping.mode, false);
}

// Animation ---------------------------------------------------------------------------------

void DS_GlassBallLight::Animate(float t) {
  camera.Animate(t);
  SetViewSize(viewWidth, viewHeight);
  const int mode = motionMode.Get();
  if (mode == kStill) {
    sway = 0;
    return;
  }
  if (!ballTimeStarted) {
    ballTimeStarted = true;
    ballPreviousTime = t;
  }
  ballPhase += (t - ballPreviousTime) * speed.scaled() * 0.0625f;
  if (mode == kScrollLeft || mode == kScrollRight) {
    sway = 0;
    const float o = (mode == kScrollLeft ? -0.5f : 0.5f) * ballPhase;
    const float f = o - std::floor(o);
    const ScreenQuad full = ScreenQuad::FullScreen();
    const float w = full.Width(), h = full.Height();
    scrollQuadA.CopyQuad(ScreenQuad::Rect(f * w, 0, w + f * w, h));
    scrollQuadB.CopyQuad(ScreenQuad::Rect(-(1 - f) * w, 0, f * w, h));
  } else if (mode == kSway) {
    const float d = 0.5f * ballPhase;
    sway = std::fabs((d - std::floor(d)) * 2.0f - 1.0f) * 2.0f - 1.0f;
  }
  ballPreviousTime = t;
}

// Drawing -----------------------------------------------------------------------------------

void DS_GlassBallLight::BallFrame(float* width, float* height) const {
  if (viewPushed) {
    *width = static_cast<float>(AtLeastOne(viewWidth));
    *height = static_cast<float>(AtLeastOne(viewHeight));
    return;
  }
  const D3DSURFACE_DESC back = GetBackBufferDesc();
  *width = static_cast<float>(back.Width ? back.Width : 1u);
  *height = static_cast<float>(back.Height ? back.Height : 1u);
}

void DS_GlassBallLight::SetBallTransforms(bool bumpPass) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  float w, h;
  BallFrame(&w, &h);
  const float px = static_cast<float>(ballPosition.Get().x);
  const float py = static_cast<float>(ballPosition.Get().y);
  float x = (-eyeZ / 600.0f) * (500.0f * viewOffsetX / w / pictureFractionX + (px + 250.0f) * viewScaleX - 250.0f);
  float y = (eyeZ / 600.0f) * (500.0f * viewOffsetY / h / pictureFractionY + (py + 250.0f) * viewScaleY - 250.0f);
  const float viewAspect = static_cast<float>(AtLeastOne(viewWidth)) / static_cast<float>(AtLeastOne(viewHeight));
  if (backgroundMode.Get() == 1) {
    x *= viewAspect * pictureFractionX;
    y *= pictureFractionY;
  }

  D3DXMATRIX world, view, projection, p2;
  D3DXMatrixTranslation(&world, x, y, 0);
  const D3DXVECTOR3 eye(0, 0, eyeZ), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, kFov, viewAspect, 1.0f, 3000.0f);
  d->SetTransform(D3DTS_WORLD, &world);
  d->SetTransform(D3DTS_VIEW, &view);
  d->SetTransform(D3DTS_PROJECTION, &projection);
  if (bumpPass) FindBallInterior(world * view * projection);

  // A picture without a size takes the view's proportions.
  const float imageRatio = Ratio(imageQuad.textureInfo.width, imageQuad.textureInfo.height, viewAspect);
  const float a = (!bumpPass && backgroundMode.Get() != 0)
                      ? Ratio(backgroundTexture.width, backgroundTexture.height, viewAspect)
                      : imageRatio;
  D3DXMatrixPerspectiveFovLH(&p2, kFov, a, 1.0f, 3000.0f);

  float s = 0, v = 0;
  if (bumpPass) {
    const float k = 1.5f - 0.01f * static_cast<float>(lensStrength.Get() / 2);
    s = swayAmplitude * sway - (x / w) * k / imageRatio;
    v = k * (y / h);
  }
  const float m = bumpPass ? lensDepth : pictureFractionY;
  const float distance = std::sqrt(view._41 * view._41 + view._42 * view._42 + view._43 * view._43) * m;
  const float z = p2._33 * distance + p2._34;
  textureMatrix._12 = textureMatrix._21 = textureMatrix._31 = textureMatrix._32 = 0;
  textureMatrix._41 = (s - std::floor(s)) + 0.5f;
  textureMatrix._42 = 0.5f + v;
  textureMatrix._11 = p2._11 / z * 0.5f;
  textureMatrix._22 = p2._22 / z * -0.5f;
  d->SetTransform(D3DTS_TEXTURE1, &textureMatrix);
  d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
}

void DS_GlassBallLight::FindBallInterior(const D3DXMATRIX& m) {
  ballInnerLeft = ballInnerTop = 0;
  ballInnerRight = ballInnerBottom = -1;
  ballOnTargetKnown = false;
  IDirect3DDevice9* d = CurrentDevice;
  D3DVIEWPORT9 vp{};
  if (!d || FAILED(d->GetViewport(&vp)) || vp.Width == 0 || vp.Height == 0) return;
  float left = 0, right = 0, top = 0, bottom = 0;
  float cw0 = 0, sx[4] = {}, sy[4] = {};
  bool square = m._12 == 0 && m._21 == 0;
  for (int k = 0; k < 4; ++k) {
    const float x = (k & 1) ? kBallHalf : -kBallHalf, y = (k & 2) ? kBallHalf : -kBallHalf;
    const float cw = x * m._14 + y * m._24 + m._44;
    if (!(cw > 0)) return;
    if (k == 0) cw0 = cw;
    square = square && cw == cw0;
    sx[k] = static_cast<float>(vp.X) + ((x * m._11 + y * m._21 + m._41) / cw + 1.0f) * 0.5f * static_cast<float>(vp.Width);
    sy[k] = static_cast<float>(vp.Y) + (1.0f - (x * m._12 + y * m._22 + m._42) / cw) * 0.5f * static_cast<float>(vp.Height);
    if (!std::isfinite(sx[k]) || !std::isfinite(sy[k])) return;
    left = k ? std::min(left, sx[k]) : sx[k];
    right = k ? std::max(right, sx[k]) : sx[k];
    top = k ? std::min(top, sy[k]) : sy[k];
    bottom = k ? std::max(bottom, sy[k]) : sy[k];
  }
  // One w for every corner and no turn: u follows the columns alone and v the rows (u 0
  // at x = -kBallHalf, v 0 at y = +kBallHalf).
  if (square) {
    ballOnTarget = QuadOnTarget{sx[0], sx[1], sy[2], sy[0]};
    ballOnTargetKnown = true;
  }
  // Two pixels in from every edge: whatever convention puts the pixel centres, these
  // pixels lie inside the quad.
  const float limit = 1.0e6f;
  if (left < -limit || right > limit || top < -limit || bottom > limit) return;
  ballInnerLeft = static_cast<int>(std::ceil(left)) + 2;
  ballInnerRight = static_cast<int>(std::floor(right)) - 3;
  ballInnerTop = static_cast<int>(std::ceil(top)) + 2;
  ballInnerBottom = static_cast<int>(std::floor(bottom)) - 3;
}

bool DS_GlassBallLight::BallInParts() const {
  return maskTexture && ballMaskRing.vertexBuffer;
}

void DS_GlassBallLight::DrawBackground(IDirect3DDevice9* d) {
  const float l = backgroundRect.corners[0].x, r = backgroundRect.corners[3].x;
  const float t = backgroundRect.corners[1].y, b = backgroundRect.corners[0].y;
  // The part left out, within the background's rectangle; its edges lie between pixel
  // centres (a pre-transformed pixel's centre is at its index).
  const float x0 = std::max(l, static_cast<float>(ballInnerLeft) - 0.5f);
  const float x1 = std::min(r, static_cast<float>(ballInnerRight) + 0.5f);
  const float y0 = std::max(t, static_cast<float>(ballInnerTop) - 0.5f);
  const float y1 = std::min(b, static_cast<float>(ballInnerBottom) + 0.5f);
  // The refraction pass covers the ball quad only when it has its bump map (a pass
  // without its first texture draws nothing).
  if (!bumpTexture || !ballVertices.vertexBuffer || ballInnerLeft > ballInnerRight || ballInnerTop > ballInnerBottom || !(x0 < x1) ||
      !(y0 < y1) || !(l < r) || !(t < b) || backgroundBands[0].vertexCount < 4) {
    DrawTextured(d, backgroundQuad);
    return;
  }
  // Above, below, left of and right of the part left out; every band keeps the whole
  // quad's texture coordinates at its corners.
  const float bands[4][4] = {{l, t, r, y0}, {l, y1, r, b}, {l, y0, x0, y1}, {x1, y0, r, y1}};
  for (int k = 0; k < 4; ++k) {
    const float* e = bands[k];
    if (!(e[0] < e[2]) || !(e[1] < e[3])) continue;
    ScreenQuad q = ScreenQuad::Rect(e[0], e[1], e[2], e[3]);
    for (auto& c : q.corners) {
      c.u = (c.x - l) / (r - l);
      c.v = (c.y - t) / (b - t);
    }
    backgroundBands[k].CopyQuad(q);
    backgroundBands[k].SetTexture(backgroundQuad.texture);
    DrawTextured(d, backgroundBands[k]);
  }
}

void DS_GlassBallLight::DrawOverlay(IDirect3DDevice9* d, IDirect3DTexture9* texture, ClearParts& clear) {
  d->SetTexture(0, texture);
  const auto draw = [&] { DrawBallMesh(d, ballVertices); };
  D3DVIEWPORT9 vp{};
  D3DSURFACE_DESC desc{};
  DWORD bias = 0;
  if (!ballOnTargetKnown || !ClearLeavesTargetAsItIs(d) || FAILED(d->GetViewport(&vp)) ||
      FAILED(texture->GetLevelDesc(0, &desc)) || FAILED(d->GetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, &bias))) {
    draw();
    return;
  }
  // Magnified at least twice over, with no bias, the sampler reads the first level alone;
  // otherwise any level may be read.
  const QuadOnTarget& q = ballOnTarget;
  const bool magnified = bias == 0 && std::fabs(q.u1 - q.u0) >= 2.0f * static_cast<float>(desc.Width) &&
                         std::fabs(q.v1 - q.v0) >= 2.0f * static_cast<float>(desc.Height);
  const unsigned levels = magnified ? 1u : ~0u;
  if (clear.from.Get() != texture || clear.levels != levels) {
    clear.from = ComPtr<IDirect3DTexture9>::Share(texture);
    clear.levels = levels;
    clear.map.Read(texture, levels);
  }
  const RECT bounds{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                    static_cast<LONG>(vp.Y + vp.Height)};
  DrawInRects(d, PartsAroundClear(clear.map, q, bounds, kOverlayBandRows), draw);
}

void DS_GlassBallLight::PostProcess() {
  IDirect3DDevice9* d = CurrentDevice;
  if (effectOff.Get() != 0) {
    TheScreenViewMapping->DrawBorders();
    return;
  }
  if (!d) return;
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

  const int mode = motionMode.Get();
  if (mode == kScrollLeft || mode == kScrollRight) {
    IDirect3DTexture9* drawn = sceneTargets.Flip();
    scrollQuadA.SetTexture(drawn);
    scrollQuadB.SetTexture(drawn);
    DrawTextured(d, scrollQuadA);
    DrawTextured(d, scrollQuadB);
  }
  IDirect3DTexture9* scene = EndSceneTarget(false).GetCurrent();

  // The ball's transforms first: the background leaves out what the ball covers. They do
  // not act on the background's pre-transformed vertices.
  SetBallTransforms(true);
  DrawBackground(d);

  // The scene through the refraction map.
  const bool parts = BallInParts();
  d->SetTexture(0, bumpTexture.Get());
  d->SetTexture(1, scene);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  DrawBallMesh(d, ballVertices);

  // The pictures over the ball, blended by their alpha.
  SetBallTransforms(false);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTexture(1, nullptr);
  if (showOverlay1.Get() != 0 && overlayTexture1) DrawOverlay(d, overlayTexture1.Get(), overlayClear1);
  if (showOverlay2.Get() != 0 && overlayTexture2) DrawOverlay(d, overlayTexture2.Get(), overlayClear2);

  // Outside the ball's circle the background shows over the quad's corners.
  float w, h;
  BallFrame(&w, &h);
  d->SetTexture(0, maskTexture.Get());
  d->SetTexture(1, backgroundQuad.texture);
  textureMatrix._11 /= viewScaleX;
  textureMatrix._22 /= viewScaleY;
  textureMatrix._41 = (textureMatrix._41 - viewOffsetX / w / pictureFractionX) / viewScaleX;
  textureMatrix._42 = (textureMatrix._42 - viewOffsetY / h / pictureFractionY) / viewScaleY;
  d->SetTransform(D3DTS_TEXTURE1, &textureMatrix);
  DrawBallMesh(d, parts ? ballMaskRing : ballVertices);
  d->SetTexture(1, nullptr);

  if (showStand.Get() != 0 && standTexture) {
    d->SetTexture(0, standTexture.Get());
    DrawBallMesh(d, standVertices);
  }
  d->SetTexture(0, nullptr);
  // Stage 1 goes back to its own coordinates, as activation left it, for whatever is
  // drawn after the ball.
  d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  if (backgroundMode.Get() == 1 && layoutMode == kPicFit)
    for (const ColourQuad& bar : borderQuads) RenderScreenQuads(bar);
}
