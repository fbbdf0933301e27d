// Umbrella header of our D3DX 9 layer, as the system's code includes it.
#pragma once

#include "platform/d3dx9/d3dx9buffer.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "platform/d3dx9/d3dx9math.h"
#include "platform/d3dx9/d3dx9mesh.h"
#include "platform/d3dx9/d3dx9tex.h"
