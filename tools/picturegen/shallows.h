// Open water seen from above: a coast's shallows over sand and rocks that fall away into
// deep water, with the light's bright net on the sand and the sky's soft sheen on top.
// Every part of the picture is water, so a light that ripples the whole picture ripples
// only water.
#pragma once

#include "tools/picturegen/canvas.h"

namespace picturegen {

Canvas PaintShallows(int width, int height, unsigned seed);

}  // namespace picturegen
