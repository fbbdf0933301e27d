// The device contexts and window images behind HDC handles, shared by the drawing,
// text and presentation code.
#pragma once

#include <cairo.h>

#include "platform/ui/wingdi.h"

namespace sw::ui {

struct DeviceContext {
  HWND hwnd = nullptr;              // null for an image context
  cairo_surface_t* image = nullptr; // RGB24; owned by the window's canvas or by the DC
  bool ownsImage = false;
  cairo_region_t* clip = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
};

// The live context behind a handle, or null.
DeviceContext* FindDeviceContext(HDC hdc);

// A cairo context on the DC's image, clipped to its clip region (and to extra when
// given). The caller destroys it.
cairo_t* BeginDrawing(DeviceContext& dc, const RECT* extra = nullptr);

// Shows a window's image on the window: through OpenGL when the window was made for
// it, else through its SDL surface.
void PresentWindowImage(HWND hwnd, cairo_surface_t* image);

}  // namespace sw::ui
