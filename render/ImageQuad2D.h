// A textured screen quad that also keeps the picture it shows (texture and picture
// size), and the square copy of a picture used for reflections.
#pragma once

#include "render/TextureInfo.h"
#include "render/TexturedQuad.h"

class ImageQuad2D : public TexturedQuad {
 public:
  TextureInfo picture;
};

// picture := a managed (128 << n) x (128 << n) copy of source in a format D3DX picks
// (the old picture texture released). The exponent comes from documents, so it is
// held to 0..5 (128 to 4096 texels a side). A null source leaves the quad without a
// picture texture.
HRESULT CopyToSquareTexture(int n, ImageQuad2D& quad, IDirect3DTexture9* source);
