// A stand-in application until the scene application exists: every render unit clears
// to a colour of its own, so the whole host runs end to end.
#pragma once

#include "host/d3d_screensaver.h"

class PlaceholderApp : public CD3DScreensaver {
 public:
  PlaceholderApp();
  HRESULT SelectRenderUnit(UINT unit) override;
  HRESULT RenderFrame() override;

  static D3DCOLOR UnitColour(UINT unit);

 private:
  UINT currentUnit_ = 0;
};
