// The motion shared by every leaf of one falling-leaf array: leaf size, drift direction
// and speed, sideways wandering, how often a leaf may pick a new wandering, and tumbling.
#pragma once

#include "document/MediaParamT.h"
#include "platform/d3dx9/d3dx9math.h"

struct LeafDriftParams {
  LeafDriftParams() = default;
  // Values and vectors; the copied parameters get fresh observers and histories.
  LeafDriftParams(const LeafDriftParams&) = default;
  LeafDriftParams& operator=(const LeafDriftParams&) = default;

  // Stores the angle (degrees, counter-clockwise on screen from +x) and derives the drift
  // direction and the direction 90 degrees further, both in view pixels (y downwards).
  void SetDirection(unsigned int angle);

  // Diameter in view pixels that a leaf's bounding sphere is scaled to; half of it is the
  // margin outside the view at which leaves wrap.
  MediaParamT<unsigned int> size{0u};
  unsigned int directionAngle = 0;
  D3DXVECTOR4 direction{1, 0, 0, 0};
  D3DXVECTOR4 crossDirection{0, -1, 0, 0};
  MediaParamT<unsigned int> speed{50u};
  // Amount of sideways wandering and of swinging.
  MediaParamT<unsigned int> sway{0u};
  // How often a leaf may pick a new wandering; 0 never.
  MediaParamT<unsigned int> turnRate{0u};
  // Tumbling speed.
  MediaParamT<unsigned int> spin{100u};
};
