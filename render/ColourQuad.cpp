/*
 * Writes the quad's four vertices through a lock of its buffer; when the buffer is missing or its
 * lock fails, Lock gives null and no vertex is written.
 */
#include "render/ColourQuad.h"

void ColourQuad::Set(D3DCOLOR colour, const ScreenQuad& quad) {
  CreateQuad();
  if (DX_V::PRC* v = Lock()) {
    for (int k = 0; k < 4; ++k) {
      const auto& c = quad.corners[k];
      v[k] = DX_V::PRC{c.x, c.y, 0, c.w, colour};
    }
    Unlock();
  }
}

void ColourQuad::SetPositions(const ScreenQuad& quad) {
  // Only a buffer of at least four vertices, as CreateQuad makes, is rewritten.
  if (vertexCount < 4) return;
  if (DX_V::PRC* v = Lock()) {
    for (int k = 0; k < 4; ++k) {
      v[k].x = quad.corners[k].x;
      v[k].y = quad.corners[k].y;
      v[k].z = 0;
      v[k].rhw = quad.corners[k].w;
    }
    Unlock();
  }
}
