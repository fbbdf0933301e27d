/*
 * Keeps the process-wide default mapping and places a picture in a target. Setup must run before
 * drawing: it fixes the mode, the picture size, the bar positions, view and projection (also
 * written to CurrentDevice), pictureMatrix from picture pixels to target units, and the mode's
 * zoom about the picture centre. SetWorld, GetWorldViewProjection and GetViewProjection then chain
 * these with the camera matrix that SetZoom stores. The bars' quads come from InitBorders; Setup
 * only moves them, and DrawBorders skips any bar that has no vertex buffer.
 */
#include "render/ScreenViewMapping.h"

#include <cmath>

#include "render/CurrentDevice.h"

namespace {

// TheScreenViewMapping points here at start-up and again after UseScreenViewMapping(nullptr).
ScreenViewMapping defaultMapping;

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}
D3DXMATRIX Scaling(float x, float y) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, x, y, 1);
  return m;
}
D3DXMATRIX Translation(float x, float y) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, 0);
  return m;
}

}  // namespace

ScreenViewMapping* TheScreenViewMapping = &defaultMapping;

ScreenViewMapping* DefaultScreenViewMapping() { return &defaultMapping; }

void UseScreenViewMapping(ScreenViewMapping* mapping) {
  TheScreenViewMapping = mapping ? mapping : &defaultMapping;
}

ScreenViewMapping::ScreenViewMapping()
    : pictureMatrix(Identity()), world(Identity()), view(Identity()), projection(Identity()),
      zoomScale(Scaling(1, 1)), zoomOffset(Identity()), panZoom(Identity()) {}

void ScreenViewMapping::InitBorders() {
  const ScreenQuad full = ScreenQuad::FullScreen();
  for (auto& b : borders) b.Set(0xFF000000, full);
}

void ScreenViewMapping::ReleaseBorders() {
  for (auto& b : borders) b = ColourQuad();
}

void ScreenViewMapping::Setup(int targetWidth, int targetHeight, UINT pw, UINT ph, int newMode,
                              bool targetIsDrawing) {
  const UINT wt = targetWidth > 1 ? static_cast<UINT>(targetWidth) : 1;
  const UINT ht = targetHeight > 1 ? static_cast<UINT>(targetHeight) : 1;
  if (pw == 0) pw = wt;
  if (ph == 0) ph = ht;
  const float Wt = static_cast<float>(wt), Ht = static_cast<float>(ht);
  const float Wp = static_cast<float>(pw), Hp = static_cast<float>(ph);

  mode = newMode;
  pictureWidth = pw;
  pictureHeight = ph;

  ScreenQuad q = ScreenQuad::FitAspect(pw, ph, Wt, Ht);
  // The picture's pixels per target unit along the axis that the fit fills. For example, 200 x 100
  // on 800 x 600 fills the width (800 = Wt), giving 200 / 800 = 0.25.
  pictureRatio = (q.corners[3].x - q.corners[0].x == Wt) ? Wp / Wt : Hp / Ht;

  float Wd = Wt, Hd = Ht;
  // When the target is not the drawing surface, positions are rescaled to back-buffer pixels, and
  // Wd and Hd then carry the back buffer's size.
  if (!targetIsDrawing) {
    UINT bw, bh;
    GetBackBufferSize(&bw, &bh);
    // Without a back buffer the target's own units are the drawing units.
    if (bw && bh) {
      q = ScreenQuad::ScaleToBackBuffer(q, wt, ht);
      Wd = static_cast<float>(bw);
      Hd = static_cast<float>(bh);
    }
  }

  const float picW = q.corners[3].x - q.corners[0].x;
  const float picH = q.corners[2].y - q.corners[1].y;
  const float left = q.corners[0].x;
  const float top = q.corners[1].y;
  // Bar thicknesses: the truncated margin plus one when there is a margin, for the one-pixel
  // overlap. A left margin of 100 gives iX = 101, while a margin of 0 gives bars of no width.
  const float iH = std::trunc(picH), iW = std::trunc(picW);
  const float iX = std::trunc(left) + (std::trunc(left) > 0 ? 1.0f : 0.0f);
  const float iY = std::trunc(top) + (std::trunc(top) > 0 ? 1.0f : 0.0f);

  // The bars overlap the picture's edge by one pixel.
  borders[0].SetPositions(ScreenQuad::Rect(0, 0, iX, iH));
  borders[1].SetPositions(ScreenQuad::Rect(left + picW, 0, left + picW + iX, iH));
  borders[2].SetPositions(ScreenQuad::Rect(0, 0, iW, iY));
  borders[3].SetPositions(ScreenQuad::Rect(0, top + picH, iW, top + picH + iY));

  world = Identity();
  const D3DXVECTOR3 eye(0, 0, -1), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // Bottom Ht and top 0 make y grow downwards, so positions are in target units as on screen; z
  // runs from -5000 to 5000.
  D3DXMatrixOrthoOffCenterLH(&projection, 0, Wt, Ht, 0, -5000, 5000);

  drawScaleX = picW > 0 ? Wd / picW : 1.0f;
  drawScaleY = picH > 0 ? Hd / picH : 1.0f;

  // s is target units per picture pixel. With top 0 the picture fills the height (Ht / Hp),
  // otherwise the width. The translation divides by Wd and Hd to return q's position from drawing
  // units to target units. For example, 200 x 100 on 800 x 600 gives s = 4 and (0, 100), so pixel
  // (200, 100) lands at (800, 500).
  const float s = (top == 0) ? Ht / Hp : Wt / Wp;
  pictureMatrix = Scaling(s, s) * Translation(left * Wt / Wd, top * Ht / Hd);

  // The matrices are kept even without a device; only the device's copies wait.
  if (CurrentDevice) {
    CurrentDevice->SetTransform(D3DTS_WORLD, &world);
    CurrentDevice->SetTransform(D3DTS_VIEW, &view);
    CurrentDevice->SetTransform(D3DTS_PROJECTION, &projection);
  }

  // Fill scales both axes alike so that the margin disappears. Stretch and Offscreen scale each
  // axis to its own margin. Fit keeps 1. In the example above, left = 0, top = 100 and picH = 400
  // give Fill 1.5 on both axes, and Stretch zx = 1 and zy = 1.5.
  float zx = 1, zy = 1;
  if (picW > 0 && picH > 0) {
    if (mode == kPicFill) {
      zx = zy = (left != 0) ? (2 * left + picW) / picW : (2 * top + picH) / picH;
    } else if (mode == kPicStretch || mode == kPicOffscreen) {
      zx = (2 * left + picW) / picW;
      zy = (2 * top + picH) / picH;
    }
  }
  // The offset keeps the picture centre fixed under the zoom: (Wp / 2 + ox) * zx = Wp / 2. For
  // example, zy = 1.5 and Hp = 100 give oy = -16.67.
  const float ox = (1 - zx) * Wp * 0.5f / zx;
  const float oy = (1 - zy) * Hp * 0.5f / zy;
  zoomScale = Scaling(zx, zy);
  zoomOffset = Translation(ox, oy);
  invZoomX = 1 / zx;
  invZoomY = 1 / zy;
  zoomOffsetX = ox;
  zoomOffsetY = oy;
}

void ScreenViewMapping::DrawBorders() const {
  if (mode != kPicFit || !CurrentDevice) return;
  IDirect3DDevice9* d = CurrentDevice;
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  d->SetVertexShader(nullptr);
  d->SetFVF(DX_V::PRC::FVF);
  for (const auto& b : borders) {
    if (!b.vertexBuffer) continue;
    d->SetStreamSource(0, b.vertexBuffer, 0, sizeof(DX_V::PRC));
    d->DrawPrimitive(b.primitiveType, 0, b.primitiveCount);
  }
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

D3DXMATRIX ScreenViewMapping::ZoomChain(bool withPan) const {
  // Row vectors: a point is offset, then zoomed, then placed by pictureMatrix. The camera's
  // panZoom goes first of all.
  D3DXMATRIX m = zoomOffset * zoomScale * pictureMatrix;
  return withPan ? panZoom * m : m;
}

void ScreenViewMapping::SetWorld(const D3DXMATRIX& objectWorld) const {
  if (!CurrentDevice) return;
  const D3DXMATRIX m = objectWorld * ZoomChain(mode != kPicOffscreen);
  CurrentDevice->SetTransform(D3DTS_WORLD, &m);
}

void ScreenViewMapping::GetWorldViewProjection(D3DXMATRIX* out,
                                               const D3DXMATRIX& objectWorld) const {
  *out = objectWorld * ZoomChain(mode != kPicOffscreen) * view * projection;
}

// Outside Offscreen the mode's zoom and the camera are both left out.
void ScreenViewMapping::GetViewProjection(D3DXMATRIX* out) const {
  if (mode == kPicOffscreen)
    *out = ZoomChain(false) * view * projection;
  else
    *out = pictureMatrix * view * projection;
}

void ScreenViewMapping::SetZoom(float a, float b, float c) {
  // A zero zoom has no inverse: the camera is left where it was.
  if (a == 0 || !std::isfinite(a)) return;
  // Chosen so that the anchor stays put under the zoom. For example, a = 2, b = 0 and pictureWidth
  // 200 give tx = -50, so x = 100 maps to (100 - 50) * 2 = 100. With b = -1, tx = 0 keeps x = 0
  // fixed.
  const float tx = (b + 1) * (1 - a) * static_cast<float>(pictureWidth) / (2 * a);
  const float ty = (c + 1) * (1 - a) * static_cast<float>(pictureHeight) / (2 * a);
  panZoom = Translation(tx, ty) * Scaling(a, a);
}

// The chain's translation divided by its scale: without a camera, this is zoomOffsetX.
float ScreenViewMapping::GetRatioX() const {
  const D3DXMATRIX p = panZoom * zoomOffset * zoomScale;
  return p._41 / p._11;
}

float ScreenViewMapping::GetRatioY() const {
  const D3DXMATRIX p = panZoom * zoomOffset * zoomScale;
  return p._42 / p._22;
}
