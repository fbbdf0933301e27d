// Small pictures of the scene's sprites and leaves: white shapes that the objects tint
// (sparkle, fog puff, god ray, rain drop) and coloured ones (leaf, bird frames), each with
// a clear surround.
#pragma once

#include "tools/picturegen/canvas.h"

namespace picturegen {

Canvas SparkleSprite();
Canvas FogPuffSprite();
Canvas GodRaySprite();
Canvas RainDropSprite();
Canvas LeafSprite();
// Four frames of a bird's wing beat side by side, the bird flying to the right.
Canvas BirdFrames();

}  // namespace picturegen
