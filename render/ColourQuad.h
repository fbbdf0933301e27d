// A flat-colour pre-transformed quad: one strip of four coloured vertices in target
// pixels.
#pragma once

#include "render/DS_SimpleMesh.h"

class ColourQuad : public DS_SimpleMesh<DX_V::PRC> {
 public:
  // Creates the quad buffer and writes the corners (z 0, rhw from the quad) and the
  // colour (a full A8R8G8B8 value) at every corner.
  void Set(D3DCOLOR colour, const ScreenQuad& quad);
  // Rewrites only the corner positions; colours kept. Nothing without a buffer.
  void SetPositions(const ScreenQuad& quad);
  // No vertex shader, the record's format, stream 0; the caller draws.
  void Bind() const { BindVertices(); }
};
