/*
 * Finds the texture rows that can show anything, and the target rows a mesh needs in order to draw
 * them. VisibleRowSpan reads every level's alpha and returns the v range whose bilinear samples
 * may touch a texel of non-zero alpha, unbounded on a side whose edge row is not clear.
 * TargetRectOfRowSpan projects the mesh's vertices with the device's current world, view,
 * projection and viewport, and returns the band of target rows, the viewport's full width, whose
 * pixels can sample v in that range. The device transforms must therefore be the ones the mesh
 * will be drawn with.
 */
#include "render/TextureRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/d3dx9/d3dx9math.h"
#include "render/TextureAlpha.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace

std::optional<TextureRowSpan> VisibleRowSpan(IDirect3DTexture9* texture) {
  if (!texture) return std::nullopt;
  TextureRowSpan span{kInfinity, -kInfinity};
  const DWORD levels = texture->GetLevelCount();
  if (levels == 0) return std::nullopt;
  LevelAlpha read;
  for (DWORD level = 0; level < levels; ++level) {
    if (!ReadLevelAlpha(texture, level, &read)) return std::nullopt;
    long first = -1, last = -1;
    for (unsigned y = 0; y < read.height; ++y) {
      const std::uint8_t* row = read.Row(y);
      // A row whose alpha is zero throughout adds nothing.
      if (std::none_of(row, row + read.width, [](std::uint8_t a) { return a != 0; })) continue;
      if (first < 0) first = y;
      last = y;
    }
    if (first < 0) continue;
    // A bilinear sample at v reads the texels whose centres lie within a texel of v * h.
    const float h = static_cast<float>(read.height);
    const long lastRow = static_cast<long>(read.height) - 1;
    // Widened by a row each way. For example, height 8 with rows 3 to 5 visible gives 2 / 8 = 0.25
    // to 7 / 8 = 0.875. A visible edge row leaves that side open, because the addressing mode
    // decides what lies past the edge.
    const float top = first == 0 ? -kInfinity : static_cast<float>(first - 1) / h;
    const float bottom = last == lastRow ? kInfinity : static_cast<float>(last + 2) / h;
    span.top = std::min(span.top, top);
    span.bottom = std::max(span.bottom, bottom);
  }
  return span;
}

bool TargetRectOfRowSpan(IDirect3DDevice9* device, const DS_SimpleMesh<DX_V::PT>& mesh,
                         const TextureRowSpan& span, RECT* rect) {
  // The vertex count is capped at 4096 to bound the copy.
  if (!device || !rect || !mesh.vertexBuffer || mesh.vertexCount == 0 || mesh.vertexCount > 4096)
    return false;
  const bool strip = mesh.primitiveType == D3DPT_TRIANGLESTRIP;
  if (!strip && mesh.primitiveType != D3DPT_TRIANGLELIST) return false;
  const UINT triangles = mesh.primitiveCount;
  // A strip needs triangles + 2 vertices and a list needs triangles * 3.
  if (triangles == 0 || (strip ? triangles + 2 : triangles * 3) > mesh.vertexCount) return false;
  std::vector<DX_V::PT> v(mesh.vertexCount);
  void* data = nullptr;
  if (FAILED(mesh.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data) return false;
  std::memcpy(v.data(), data, v.size() * sizeof(DX_V::PT));
  mesh.vertexBuffer->Unlock();
  D3DXMATRIX world, view, projection;
  D3DVIEWPORT9 vp{};
  if (FAILED(device->GetTransform(D3DTS_WORLD, &world)) ||
      FAILED(device->GetTransform(D3DTS_VIEW, &view)) ||
      FAILED(device->GetTransform(D3DTS_PROJECTION, &projection)) || FAILED(device->GetViewport(&vp)))
    return false;
  const D3DXMATRIX m = world * view * projection;
  // Target positions in Direct3D's pixel units (a pixel's centre at whole numbers).
  struct Point {
    double x, y, v;
  };
  std::vector<Point> p(v.size());
  double w0 = 0.0;
  for (size_t i = 0; i < v.size(); ++i) {
    D3DXVECTOR4 clip;
    const D3DXVECTOR4 pos(v[i].x, v[i].y, v[i].z, 1.0f);
    D3DXVec4Transform(&clip, &pos, &m);
    if (i == 0) w0 = clip.w;
    // One w for every vertex: v is then linear across the target.
    if (!(clip.w > 0.0f) || std::abs(clip.w - w0) > 1e-6 * std::abs(w0)) return false;
    // NDC to pixels: x = -1 maps to vp.X, and y = 1 maps to vp.Y (the top).
    p[i] = {vp.X + (clip.x / clip.w + 1.0) * 0.5 * vp.Width, vp.Y + (1.0 - clip.y / clip.w) * 0.5 * vp.Height,
            static_cast<double>(v[i].v)};
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].v)) return false;
  }
  // The rows reached: per triangle, v = a x + b y + c, and the rows of the triangle's
  // extent where some column of it gives a v inside the span.
  double rowTop = kInfinity, rowBottom = -kInfinity;
  for (UINT t = 0; t < triangles && span.top <= span.bottom; ++t) {
    const Point& p0 = p[strip ? t : t * 3];
    const Point& p1 = p[strip ? t + 1 : t * 3 + 1];
    const Point& p2 = p[strip ? t + 2 : t * 3 + 2];
    // det is twice the triangle's signed area; a and b solve for v's gradient by Cramer's rule on
    // the two edges from p0.
    const double det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::abs(det) < 1e-9) continue;  // no area: no pixel centre
    const double a = ((p1.v - p0.v) * (p2.y - p0.y) - (p2.v - p0.v) * (p1.y - p0.y)) / det;
    const double b = ((p1.x - p0.x) * (p2.v - p0.v) - (p2.x - p0.x) * (p1.v - p0.v)) / det;
    const double c = p0.v - a * p0.x - b * p0.y;
    const double xMin = std::min({p0.x, p1.x, p2.x}), xMax = std::max({p0.x, p1.x, p2.x});
    const double yMin = std::min({p0.y, p1.y, p2.y}), yMax = std::max({p0.y, p1.y, p2.y});
    // Over the triangle's x extent, a x lies between aMin and aMax.
    const double aMin = std::min(a * xMin, a * xMax), aMax = std::max(a * xMin, a * xMax);
    double y0 = yMin, y1 = yMax;
    if (std::abs(b) > 1e-12) {
      // b y + c + a x inside [top, bottom] for some x of the triangle.
      const double e0 = (span.top - aMax - c) / b, e1 = (span.bottom - aMin - c) / b;
      y0 = std::max(y0, std::min(e0, e1));
      y1 = std::min(y1, std::max(e0, e1));
    } else if (c + aMax < span.top || c + aMin > span.bottom) {
      continue;
    }
    if (std::isnan(y0) || std::isnan(y1)) return false;
    if (y1 < y0) continue;
    rowTop = std::min(rowTop, y0);
    rowBottom = std::max(rowBottom, y1);
  }
  const LONG vx0 = static_cast<LONG>(vp.X), vy0 = static_cast<LONG>(vp.Y);
  const LONG vx1 = vx0 + static_cast<LONG>(vp.Width), vy1 = vy0 + static_cast<LONG>(vp.Height);
  // When nothing is reached, the result is an empty rectangle at the viewport's top, and the
  // function still returns true.
  LONG top = vy0, bottom = vy0;  // nothing reached
  if (rowTop <= rowBottom) {
    // There is a margin of two rows above and three below (bottom exclusive), clamped to the
    // viewport. For example, rows 10.4 to 20.2 give [8, 24).
    top = static_cast<LONG>(std::clamp(std::floor(rowTop) - 2.0, static_cast<double>(vy0), static_cast<double>(vy1)));
    bottom = static_cast<LONG>(std::clamp(std::ceil(rowBottom) + 3.0, static_cast<double>(vy0), static_cast<double>(vy1)));
  }
  *rect = {vx0, top, vx1, bottom};
  return true;
}
