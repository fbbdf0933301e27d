// Limiting a full-picture draw to the rows where its texture can show: the span of a
// texture's v coordinate where a filtered sample can have alpha above zero, and the
// rectangle of target pixels a draw of a textured mesh reaches with v inside a span.
#pragma once

#include <optional>

#include "platform/d3d9/d3d9.h"
#include "render/DS_SimpleMesh.h"
#include "render/Vertices.h"

// A span of the texture coordinate v (0 the top edge, 1 the bottom edge); top > bottom
// holds no v at all. Either end may be infinite.
struct TextureRowSpan {
  float top = 0.0f;
  float bottom = 1.0f;
};

// The v over which a bilinear sample of texture, with clamped addressing and from any of
// its levels, can have an alpha above zero: the rows holding such texels, widened by a
// texel and a half on each side (by far, past the edges that such rows touch). A texture
// without transparent texels gives every v; one whose alpha cannot be read here (neither
// A8 nor A8R8G8B8) nothing (nullopt).
std::optional<TextureRowSpan> VisibleRowSpan(IDirect3DTexture9* texture);

// The pixels of the current render target that a draw of mesh (a triangle list or strip)
// under the device's world, view and projection transforms and viewport can reach with v
// inside span: every row whose pixel centres such fragments can cover, rounded outward by
// two pixels and kept inside the viewport, with the viewport's columns. False when the
// vertices do not share one clip w (a perspective mapping, across which v is not linear
// in the target's rows) or cannot be read.
bool TargetRectOfRowSpan(IDirect3DDevice9* device, const DS_SimpleMesh<DX_V::PT>& mesh,
                         const TextureRowSpan& span, RECT* rect);
