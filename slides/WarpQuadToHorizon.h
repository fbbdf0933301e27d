// The lake's band of a picture quad: the quad is squeezed into the bottom fraction f of
// its height and its texture turned upside down there, so that drawing it shows the
// picture above the horizon mirrored below it.
#pragma once

#include "render/ScreenQuad.h"

// With a picture quad (v 1 at the bottom, 0 at the top) and 0 < f <= 0.5 the quad
// becomes the band from y = (1 - f) H down to H, showing v from 1 - f at the horizon to
// 1 - 2f at the bottom. x and u stay. f at or above 1 would divide by zero; it is held
// below 1 (a document only holds values between 0 and 0.5).
void WarpQuadToHorizon(ScreenQuad& q, float f);
