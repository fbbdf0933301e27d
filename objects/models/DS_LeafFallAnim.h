// Pose controller of one falling leaf: after the drift step it tumbles the leaf about its
// centre, swings it around its drift point on a 50-pixel sphere, and places it there.
#pragma once

#include "objects/models/DS_SreamAnim.h"

class DS_LeafFallAnim : public DS_SreamAnim {
 public:
  // After the drift draws: three tumbling rates (a sign from rand()'s parity, then a
  // magnitude in [7, 10]) and two swinging rates (on or off from rand()'s parity, a sign,
  // then a magnitude in [3, 7]); every angle starts at its rate.
  explicit DS_LeafFallAnim(const LeafDriftParams* params);

  // world = base x scale(size / diameter) x tumble x push 50 along z x swing x drift point.
  void Animate(DS_Frame* frame) override;

  struct Turn {
    float rate = 0;   // degrees per step unit
    float angle = 0;  // degrees, unbounded
  };
  // Tumbling about x, y and z; swinging about y and x.
  Turn tumble[3];
  Turn swing[2];
};
