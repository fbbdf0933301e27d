/*
 * Fills a zeroed description from back buffer 0; the returning form wraps the pointer form.
 */
#include "render/D3DHelpers.h"

#include "render/CurrentDevice.h"

void GetBackBufferDesc(D3DSURFACE_DESC* description) {
  if (!description) return;
  *description = D3DSURFACE_DESC{};
  if (!CurrentDevice) return;
  IDirect3DSurface9* back = nullptr;
  if (SUCCEEDED(CurrentDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && back) {
    back->GetDesc(description);
    // Releases the reference that GetBackBuffer added.
    back->Release();
  }
}

D3DSURFACE_DESC GetBackBufferDesc() {
  D3DSURFACE_DESC description{};
  GetBackBufferDesc(&description);
  return description;
}
