/*
 * Clamps the size exponent and stores the copy, or null, as the quad's picture texture; for
 * example, n = 3 gives 128 << 3 = 1024 texels a side.
 */
#include "render/ImageQuad2D.h"

#include "render/ResourceTextures.h"

HRESULT CopyToSquareTexture(int n, ImageQuad2D& quad, IDirect3DTexture9* source) {
  const int exponent = n < 0 ? 0 : (n > 5 ? 5 : n);
  const UINT side = 128u << exponent;
  IDirect3DTexture9* copy = nullptr;
  HRESULT hr = CopyTexture(side, side, source, D3DFMT_UNKNOWN, &copy);
  quad.picture.texture = ComPtr<IDirect3DTexture9>(copy);
  return copy ? hr : (FAILED(hr) ? hr : E_FAIL);
}
