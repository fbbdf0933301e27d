// The Direct3D device of the render unit being processed. The host makes a unit current
// before it updates or draws it, switching this with the rest of the unit's context
// (render/RenderUnitContext.h); every drawing and resource call of the engine goes to
// this device. Null while no unit is current.
#pragma once

#include "platform/d3d9/d3d9.h"

extern IDirect3DDevice9* CurrentDevice;
