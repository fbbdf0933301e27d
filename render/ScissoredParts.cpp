/*
 * Splits a target rectangle into scissor rectangles that skip where a textured quad's texture is
 * clear, then repeats one draw inside each. PartsAroundClear turns each band of rows into a range
 * of texture v, asks the TextureClearMap for the clear u span there, maps that span back to target
 * columns and emits up to two rectangles per band. DrawInRects takes that list, runs the draw once
 * per rectangle inside the scissor already in force, and afterwards puts the device's scissor
 * rectangle and enable flag back. When anything cannot be worked out, each falls back to the
 * whole: bounds uncut, or one draw without a scissor.
 */
#include "render/ScissoredParts.h"

#include <algorithm>
#include <cmath>

std::vector<RECT> PartsAroundClear(const TextureClearMap& map, const QuadOnTarget& quad, const RECT& bounds,
                                   int bandRows) {
  std::vector<RECT> rects;
  // Empty bounds give no rectangles at all, so DrawInRects then calls draw zero times.
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return rects;
  const double du = static_cast<double>(quad.u1) - quad.u0, dv = static_cast<double>(quad.v1) - quad.v0;
  const bool usable = !map.Empty() && bandRows > 0 && std::isfinite(du) && std::isfinite(dv) &&
                      std::abs(du) >= 1.0 && std::abs(dv) >= 1.0 && std::isfinite(quad.u0) && std::isfinite(quad.v0);
  if (!usable) {
    rects.push_back(bounds);
    return rects;
  }
  // Bands of bandRows rows, the last one shorter: bounds top 0, bottom 10 and bandRows 4 give [0,
  // 4), [4, 8) and [8, 10).
  for (LONG top = bounds.top; top < bounds.bottom; top += bandRows) {
    const LONG bottom = std::min<LONG>(bounds.bottom, top + bandRows);
    // The band's pixel centres, rows top to bottom - 1, and a pixel to spare on each side.
    const double va = (top - 1.0 - quad.v0) / dv, vb = (bottom - quad.v0) / dv;
    // Taking min and max handles a quad whose v runs backwards. For example, with v0 = 0 and v1 =
    // 100, the band [0, 4) asks about v from -0.01 to 0.04.
    const TextureUSpan span = map.ClearSpan(static_cast<float>(std::min(va, vb)), static_cast<float>(std::max(va, vb)));
    LONG clearLeft = bounds.right, clearRight = bounds.right;  // columns left out: [clearLeft, clearRight)
    if (!span.Empty()) {
      // For example, u0 = 10, u1 = 110 and the span [0.2, 0.5] give xa = 30 and xb = 60, so first
      // = 31 and last = 59, and columns [31, 60) are left out.
      const double xa = quad.u0 + span.left * du, xb = quad.u0 + span.right * du;
      // Columns whose centres lie a pixel inside the span's ends.
      const double first = std::ceil(std::min(xa, xb) + 1.0), last = std::floor(std::max(xa, xb) - 1.0);
      // A span under about two pixels wide gives first > last, and the band is then kept whole.
      if (first <= last) {
        clearLeft = static_cast<LONG>(std::clamp(first, static_cast<double>(bounds.left), static_cast<double>(bounds.right)));
        clearRight = static_cast<LONG>(std::clamp(last + 1.0, static_cast<double>(bounds.left), static_cast<double>(bounds.right)));
      }
    }
    if (clearLeft >= clearRight) {
      rects.push_back({bounds.left, top, bounds.right, bottom});
      continue;
    }
    // Either side piece is missing when the clear columns reach that edge of bounds.
    if (bounds.left < clearLeft) rects.push_back({bounds.left, top, clearLeft, bottom});
    if (clearRight < bounds.right) rects.push_back({clearRight, top, bounds.right, bottom});
  }
  return rects;
}

void DrawInRects(IDirect3DDevice9* device, std::span<const RECT> rects, const std::function<void()>& draw) {
  if (!device) return;
  DWORD scissorWas = FALSE;
  RECT rectWas{};
  IDirect3DSurface9* target = nullptr;
  D3DSURFACE_DESC desc{};
  const bool known = SUCCEEDED(device->GetScissorRect(&rectWas)) &&
                     SUCCEEDED(device->GetRenderState(D3DRS_SCISSORTESTENABLE, &scissorWas)) &&
                     SUCCEEDED(device->GetRenderTarget(0, &target)) && target && SUCCEEDED(target->GetDesc(&desc));
  // GetRenderTarget added a reference; only the size in desc is needed after this.
  if (target) target->Release();
  // Every rectangle must be one the target takes: a part refused would be missing.
  const bool fits = known && std::all_of(rects.begin(), rects.end(), [&](const RECT& r) {
    return r.left >= 0 && r.top >= 0 && r.right <= static_cast<LONG>(desc.Width) &&
           r.bottom <= static_cast<LONG>(desc.Height);
  });
  if (!fits) {
    draw();
    return;
  }
  // When a scissor was already on, each rectangle is cut to it, so no repeated draw reaches pixels
  // the old scissor kept out.
  for (RECT rect : rects) {
    if (scissorWas) {
      rect.left = std::max(rect.left, rectWas.left);
      rect.top = std::max(rect.top, rectWas.top);
      rect.right = std::min(rect.right, rectWas.right);
      rect.bottom = std::min(rect.bottom, rectWas.bottom);
    }
    if (rect.left >= rect.right || rect.top >= rect.bottom) continue;
    device->SetScissorRect(&rect);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    draw();
  }
  // Restored in this order whatever each draw left set.
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, scissorWas);
  device->SetScissorRect(&rectWas);
}
