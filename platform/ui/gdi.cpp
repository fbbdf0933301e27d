/*
 * Emulates the Win32 device-context drawing calls on cairo. Each HDC is a pointer to a heap
 * DeviceContext kept in a process-wide set, so every entry point checks the handle with
 * FindDeviceContext before using it. Each window keeps a client-sized RGB24 canvas in a map keyed
 * by HWND. BeginPaint and GetDC wrap that canvas in a context that does not own it, and EndPaint
 * or ReleaseDC hand it to PresentWindowImage unless a device owns the window. Image contexts from
 * CreateImageDC own their surface and are freed by DeleteDC. Brush handles are stock-array
 * addresses, small system-colour integers or registered heap Brush objects, all resolved by
 * BrushColour.
 */
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/ui/gdi_context.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"

namespace sw::ui {
namespace {

// What a brush handle resolves to; a hollow brush paints nothing, and FillRect and FrameRect still
// report success for it.
struct Brush {
  COLORREF color;
  bool hollow;
};

// Indexed by the stock-object constants WHITE_BRUSH through NULL_BRUSH, so GetStockObject(i)
// returns &g_stockBrushes[i]. These addresses are themselves the handles, which is why BrushColour
// and DeleteObject compare pointers against this array.
Brush g_stockBrushes[] = {
    {RGB(255, 255, 255), false}, {RGB(192, 192, 192), false}, {RGB(128, 128, 128), false},
    {RGB(64, 64, 64), false},    {RGB(0, 0, 0), false},       {0, true},
};

// Registries that let raw handles be checked. contexts and brushes hold every live allocation, so
// an unknown pointer is rejected rather than dereferenced. canvases maps a window to its
// persistent image, and deviceOwned lists windows whose painting is not presented.
struct GdiState {
  std::unordered_set<DeviceContext*> contexts;
  std::unordered_set<Brush*> brushes;
  std::unordered_map<HWND, cairo_surface_t*> canvases;
  std::set<HWND> deviceOwned;
};

GdiState& State() {
  static GdiState* s = new GdiState;  // lives to the end of the process
  return *s;
}

// The colour a brush handle paints with; false for a handle that names no brush.
bool BrushColour(HBRUSH hbr, COLORREF* colour, bool* hollow) {
  *hollow = false;
  auto raw = reinterpret_cast<std::uintptr_t>(hbr);
  for (Brush& b : g_stockBrushes) {
    if (hbr == reinterpret_cast<HBRUSH>(&b)) {
      *colour = b.color;
      *hollow = b.hollow;
      return true;
    }
  }
  // Small values are tested before the brush registry, so they count as system colours without
  // being Brush pointers; e.g. (HBRUSH)(COLOR_WINDOW + 1) is 6, so raw - 1 = 5 gives white.
  if (raw >= 1 && raw <= 31) {  // a system colour + 1
    switch (static_cast<int>(raw) - 1) {
      case COLOR_WINDOW: *colour = RGB(255, 255, 255); return true;
      case COLOR_WINDOWTEXT: *colour = RGB(0, 0, 0); return true;
      case COLOR_BACKGROUND: *colour = RGB(0, 0, 0); return true;
      case COLOR_BTNFACE: *colour = RGB(240, 240, 240); return true;
      // Any other index in range still succeeds, as light grey, rather than failing.
      default: *colour = RGB(192, 192, 192); return true;
    }
  }
  // The pointer is dereferenced only after the set lookup confirms CreateSolidBrush made it.
  auto* b = reinterpret_cast<Brush*>(hbr);
  if (State().brushes.count(b)) {
    *colour = b->color;
    *hollow = b->hollow;
    return true;
  }
  return false;
}

// COLORREF keeps red in the low byte, so each channel is taken out with the Get*Value macros and
// scaled to cairo's 0..1 range; e.g. RGB(255, 128, 0) gives (1.0, about 0.502, 0.0).
void SetSource(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Maps the rectangle count to the Win32 region kinds: 0 is NULLREGION, 1 is SIMPLEREGION, and 2 or
// more is COMPLEXREGION.
int RegionKind(const cairo_region_t* r) {
  int n = cairo_region_num_rectangles(r);
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Frees the image at it and forgets it; the next entry.
auto DropCanvas(std::unordered_map<HWND, cairo_surface_t*>::iterator it) {
  cairo_surface_destroy(it->second);
  // erase(iterator) returns the following iterator, which lets the sweep in WindowCanvas keep
  // walking the map after a removal.
  return State().canvases.erase(it);
}

// The image kept for a window, made (black) or remade at the client size.
cairo_surface_t* WindowCanvas(HWND hwnd) {
  RECT client{};
  if (!IsWindow(hwnd) || !GetClientRect(hwnd, &client)) return nullptr;
  // A zero or negative client size is clamped to 1, so cairo always gets a valid size.
  int w = std::max<LONG>(1, client.right - client.left);
  int h = std::max<LONG>(1, client.bottom - client.top);
  // operator[] creates a null entry on first use; the reference lets the code below replace the
  // stored surface in place.
  cairo_surface_t*& canvas = State().canvases[hwnd];
  // On a resize the old pixels are dropped rather than scaled, and the new image starts black.
  if (canvas && (cairo_image_surface_get_width(canvas) != w ||
                 cairo_image_surface_get_height(canvas) != h)) {
    cairo_surface_destroy(canvas);
    canvas = nullptr;
  }
  if (!canvas) {
    // Windows destroyed since the last new image give theirs back.
    for (auto it = State().canvases.begin(); it != State().canvases.end();) {
      // The window being served is skipped so that its own entry, which canvas refers to, is not
      // erased.
      if (it->first != hwnd && !IsWindow(it->first)) {
        // Its device-owned mark goes too, so a later window with the same handle value starts
        // unowned.
        State().deviceOwned.erase(it->first);
        it = DropCanvas(it);
      } else {
        ++it;
      }
    }
    // RGB24 stores each pixel as a 32-bit 0x00RRGGBB word, which GetPixel and the presenters rely
    // on.
    canvas = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(canvas) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(canvas);
      canvas = nullptr;
      // The null entry made by operator[] is removed so that WindowHasImage reports no image.
      State().canvases.erase(hwnd);
      return nullptr;
    }
  }
  return canvas;
}

// The clip rectangle becomes the initial clip region; an inverted rectangle is clamped to zero
// size, giving an empty region that clips away all drawing. The context is registered before its
// address is returned as the handle.
HDC NewContext(HWND hwnd, cairo_surface_t* image, bool owns, const RECT& clip) {
  auto* dc = new DeviceContext;
  dc->hwnd = hwnd;
  dc->image = image;
  dc->ownsImage = owns;
  cairo_rectangle_int_t r{clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top};
  if (r.width < 0) r.width = 0;
  if (r.height < 0) r.height = 0;
  dc->clip = cairo_region_create_rectangle(&r);
  State().contexts.insert(dc);
  return reinterpret_cast<HDC>(dc);
}

// Unregistering first makes the handle fail lookup afterwards. The image is destroyed only for
// image contexts, because window canvases stay in the canvases map.
void FreeContext(DeviceContext* dc) {
  State().contexts.erase(dc);
  cairo_region_destroy(dc->clip);
  if (dc->ownsImage) cairo_surface_destroy(dc->image);
  delete dc;
}

RECT ImageRect(cairo_surface_t* image) {
  return {0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
}

// Empty or inverted rectangles return before any cairo context is made; drawing goes through
// BeginDrawing so the context's clip region applies.
void FillArea(DeviceContext& dc, const RECT& rc, COLORREF colour) {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  cairo_t* cr = BeginDrawing(dc);
  SetSource(cr, colour);
  cairo_rectangle(cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  cairo_fill(cr);
  cairo_destroy(cr);
}

}  // namespace

// A handle is accepted only when it is in the live set, so a deleted or unknown HDC yields null
// rather than a dangling pointer.
DeviceContext* FindDeviceContext(HDC hdc) {
  auto* dc = reinterpret_cast<DeviceContext*>(hdc);
  return State().contexts.count(dc) ? dc : nullptr;
}

cairo_t* BeginDrawing(DeviceContext& dc, const RECT* extra) {
  cairo_t* cr = cairo_create(dc.image);
  // All the region's rectangles go into one path and are clipped together, so the clip is their
  // union; an empty region adds no path and clips everything away.
  int n = cairo_region_num_rectangles(dc.clip);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(dc.clip, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
  // The extra rectangle narrows the region clip and does not replace it.
  if (extra) {
    cairo_rectangle(cr, extra->left, extra->top, extra->right - extra->left,
                    extra->bottom - extra->top);
    cairo_clip(cr);
  }
  // Antialiasing is off so that integer rectangles cover whole pixels with hard edges.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  return cr;
}

}  // namespace sw::ui

using namespace sw::ui;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps) return nullptr;
  *ps = PAINTSTRUCT{};
  cairo_surface_t* canvas = WindowCanvas(hwnd);
  if (!canvas) return nullptr;
  RECT invalid{};
  bool erase = false;
  // Supplies the invalid rectangle and whether an erase is pending; when it fails, no context is
  // made and BeginPaint returns null.
  if (!TakeUpdateRegion(hwnd, &invalid, &erase)) return nullptr;
  RECT whole = ImageRect(canvas), clip{};
  // The paint clip is the invalid rectangle cut to the image; e.g. invalid {-10,0,50,20} on a
  // 40x30 canvas gives {0,0,40,20}.
  IntersectRect(&clip, &invalid, &whole);
  HDC hdc = NewContext(hwnd, canvas, false, clip);
  ps->hdc = hdc;
  ps->rcPaint = clip;
  ps->fErase = FALSE;
  if (erase) {
    // The erase message carries the new handle so the handler can draw into it; a nonzero reply
    // means it erased, so fErase stays FALSE.
    ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  }
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  DeviceContext* dc = FindDeviceContext(ps->hdc);
  if (!dc || dc->hwnd != hwnd) return FALSE;
  // Presentation is skipped for destroyed windows and for device-owned ones, but the canvas keeps
  // what was drawn.
  if (IsWindow(hwnd) && !IsWindowOwnedByDevice(hwnd)) PresentWindowImage(hwnd, dc->image);
  FreeContext(dc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  cairo_surface_t* canvas = WindowCanvas(hwnd);
  if (!canvas) return nullptr;
  // The clip covers the whole canvas, not just an invalid area.
  return NewContext(hwnd, canvas, false, ImageRect(canvas));
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  DeviceContext* dc = FindDeviceContext(hdc);
  // A null hwnd is refused, so image contexts cannot be released here and must go through
  // DeleteDC.
  if (!dc || dc->hwnd != hwnd || !hwnd) return 0;
  if (IsWindow(hwnd) && !IsWindowOwnedByDevice(hwnd)) PresentWindowImage(hwnd, dc->image);
  FreeContext(dc);
  return 1;
}

HDC CreateImageDC(int width, int height) {
  // Each side is limited to 1..16384 before cairo allocates anything.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  return NewContext(nullptr, image, true, ImageRect(image));
}

BOOL DeleteDC(HDC hdc) {
  DeviceContext* dc = FindDeviceContext(hdc);
  // Only image contexts, which have no window, are deleted here; window contexts go through
  // EndPaint or ReleaseDC.
  if (!dc || dc->hwnd) return FALSE;
  FreeContext(dc);
  return TRUE;
}

HGDIOBJ GetStockObject(int i) {
  if (i < 0 || i >= static_cast<int>(std::size(g_stockBrushes))) return nullptr;
  return &g_stockBrushes[i];
}

HBRUSH CreateSolidBrush(COLORREF color) {
  // The colour is masked to its 24 RGB bits, so any high byte is dropped.
  auto* b = new Brush{color & 0xFFFFFF, false};
  State().brushes.insert(b);
  return reinterpret_cast<HBRUSH>(b);
}

BOOL DeleteObject(HGDIOBJ ho) {
  auto* b = static_cast<Brush*>(ho);
  // Because deletion depends on the erase count, a second DeleteObject on the same brush returns
  // FALSE instead of freeing it again.
  if (!State().brushes.erase(b)) {
    // Stock objects may be deleted; nothing happens.
    for (Brush& s : g_stockBrushes)
      if (&s == b) return TRUE;
    return FALSE;
  }
  delete b;
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
  DeviceContext* dc = FindDeviceContext(hdc);
  COLORREF colour;
  bool hollow;
  if (!dc || !rc || !BrushColour(hbr, &colour, &hollow)) return 0;
  if (!hollow) FillArea(*dc, *rc, colour);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
  DeviceContext* dc = FindDeviceContext(hdc);
  COLORREF colour;
  bool hollow;
  if (!dc || !rc || !BrushColour(hbr, &colour, &hollow)) return 0;
  if (rc->right <= rc->left || rc->bottom <= rc->top || hollow) return 1;
  const RECT& r = *rc;
  // The four edges are one-pixel strips inside the rectangle, and the corners are painted twice;
  // e.g. {0,0,10,5} gives rows y=0 and y=4 and columns x=0 and x=9.
  FillArea(*dc, {r.left, r.top, r.right, r.top + 1}, colour);
  FillArea(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
  FillArea(*dc, {r.left, r.top, r.left + 1, r.bottom}, colour);
  FillArea(*dc, {r.right - 1, r.top, r.right, r.bottom}, colour);
  return 1;
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = FindDeviceContext(hdc);
  if (!dc) return RGN_ERROR;
  // An empty or inverted rectangle leaves the region unchanged, but its kind is still returned.
  if (right > left && bottom > top) {
    cairo_rectangle_int_t r{left, top, right - left, bottom - top};
    cairo_region_subtract_rectangle(dc->clip, &r);
  }
  return RegionKind(dc->clip);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = FindDeviceContext(hdc);
  if (!dc) return RGN_ERROR;
  // Negative extents are clamped to zero, so an inverted rectangle empties the clip region.
  cairo_rectangle_int_t r{left, top, std::max(0, right - left), std::max(0, bottom - top)};
  cairo_region_intersect_rectangle(dc->clip, &r);
  return RegionKind(dc->clip);
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = FindDeviceContext(hdc);
  if (!dc) return CLR_INVALID;
  // Returns the previous colour; the new one is stored masked to 24 bits.
  return std::exchange(dc->textColor, color & 0xFFFFFF);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = FindDeviceContext(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->bkColor, color & 0xFFFFFF);
}

int SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = FindDeviceContext(hdc);
  // Any mode other than TRANSPARENT or OPAQUE returns 0 and keeps the old mode.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->bkMode, mode);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DeviceContext* dc = FindDeviceContext(hdc);
  if (!dc) return CLR_INVALID;
  int w = cairo_image_surface_get_width(dc->image);
  int h = cairo_image_surface_get_height(dc->image);
  if (x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
  // Flushing puts pending cairo drawing into pixel memory before it is read.
  cairo_surface_flush(dc->image);
  const unsigned char* data = cairo_image_surface_get_data(dc->image);
  std::uint32_t px;
  // Rows are stride bytes apart and each pixel is a 4-byte native-endian word; e.g. x=3, y=2 with
  // stride 160 reads bytes 332..335.
  std::memcpy(&px, data + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(dc->image) +
                       static_cast<std::size_t>(x) * 4,
              4);
  // The 0x00RRGGBB word is reordered into COLORREF's layout, which keeps blue in the high byte.
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

void SetWindowOwnedByDevice(HWND hwnd, bool owned) {
  if (owned)
    State().deviceOwned.insert(hwnd);
  else
    State().deviceOwned.erase(hwnd);
}

bool IsWindowOwnedByDevice(HWND hwnd) { return State().deviceOwned.count(hwnd) != 0; }

void ForgetWindowCanvas(HWND hwnd) {
  auto it = State().canvases.find(hwnd);
  if (it == State().canvases.end()) return;
  DropCanvas(it);
  // The device-owned mark is cleared only when the window had an image.
  State().deviceOwned.erase(hwnd);
}

void LetGoOfPaintedImage(HWND hwnd) {
  auto it = State().canvases.find(hwnd);
  if (it == State().canvases.end()) return;
  // The canvas is kept while any live context still points at it, because those contexts do not
  // own it and would hold a freed surface.
  for (const DeviceContext* dc : State().contexts)
    if (dc->image == it->second) return;
  // Unlike ForgetWindowCanvas, this keeps the device-owned mark, so the black image a later paint
  // creates is still not presented.
  DropCanvas(it);
}

bool WindowHasImage(HWND hwnd) { return State().canvases.count(hwnd) != 0; }
