// Window icons from the program's own resources: the ICON resource with the class icon's
// id holds a PNG picture, decoded into an SDL surface for the window.
#pragma once

#include "platform/win32/wintypes.h"

struct SDL_Surface;

// A new 32-bit surface of the program's ICON resource iconId (the caller frees it), or
// null when there is no such resource or it does not decode.
SDL_Surface* IconSurfaceFromResources(WORD iconId);
