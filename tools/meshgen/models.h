// The module's meshes. Units and axes follow how the scene objects place them:
// - butterfly body and wing: the head points along +z, the back (dorsal side) along -y
//   (view y grows downwards), a wing spans +x from the body's side (the second wing is
//   its mirror image); the body is 60 units long and a wing 56 units wide, so at the
//   object's default scale of one half a butterfly is about 60 view pixels across.
// - clock: a disc of radius 50 in the x-z plane (12 o'clock along +z), 6 units thick, its
//   face towards -y; the object scales it by 0.01 x its size, so the disc fills its square.
#pragma once

#include "tools/meshgen/mesh.h"

namespace meshgen {

Mesh ButterflyBody();
Mesh ButterflyWing();
Mesh Clock();
// A leaf: a square sheet of side 2 in the x-y plane, slightly bent along its midrib (x = 0),
// seen from both sides; the picture's top (v = 0) at +y.
Mesh Leaf();

}  // namespace meshgen
