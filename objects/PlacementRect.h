// The placement rectangle of objects placed by whole view pixels (still pictures, the
// clock): its quad and its hit test against a back-buffer point.
#pragma once

#include "document/MediaRectangle.h"
#include "render/ScreenQuad.h"

// left, top, right, bottom of the placement as a quad with the unit texture coordinates.
ScreenQuad PlacementQuad(const MediaRectangle& placement);
// Whether a back-buffer point, mapped into view pixels, lies in the placement.
bool PlacementHit(const MediaRectangle& placement, float x, float y);
