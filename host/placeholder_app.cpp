/*
 * Clears each render unit to one of three colours picked by unit index modulo 3; unit 4 gets the
 * second colour.
 */
#include "host/placeholder_app.h"

PlaceholderApp::PlaceholderApp() {
  registryKey = u"Software\\Quillmere\\Sceneweaver\\Screensaver\\";
  LoadStringW(nullptr, 1000, windowTitle, 200);
  useDepthBuffer = true;
}

D3DCOLOR PlaceholderApp::UnitColour(UINT unit) {
  static constexpr D3DCOLOR kColours[] = {0xFF203A60, 0xFF602A20, 0xFF206040};
  return kColours[unit % 3];
}

HRESULT PlaceholderApp::SelectRenderUnit(UINT unit) {
  currentUnit_ = unit;
  return S_OK;
}

HRESULT PlaceholderApp::RenderFrame() {
  // With no device or a failed BeginScene the frame is skipped, but success is still reported.
  if (!device || FAILED(device->BeginScene())) return S_OK;
  device->Clear(0, nullptr, D3DCLEAR_TARGET, UnitColour(currentUnit_), 1.0f, 0);
  device->EndScene();
  return S_OK;
}
