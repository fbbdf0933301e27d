// Drift controller of one falling leaf: moves the leaf's drift point along the array's
// direction with its own speed and sideways wandering, and wraps it to the opposite side
// once it is more than half a leaf outside the view.
#pragma once

#include "objects/models/LeafDriftParams.h"
#include "render/DS_Frame.h"

// The absolute time of the latest update of any falling-leaf array; the leaf controllers
// take their clock from it.
extern float LeafAnimationTime;

class DS_SreamAnim : public DS_AnimationBase {
 public:
  // Draws, in this order: the drift point's x and y in the view, the wandering, the speed
  // factor (Random01 each).
  explicit DS_SreamAnim(const LeafDriftParams* params);

  // The drift step; the frame's world matrix is left to the derived controller.
  void Animate(DS_Frame* frame) override;

  // Translation by the drift point (view pixels in _41 and _42).
  D3DXMATRIX translation;
  float wander = 0;  // [-1, 1]
  float lastTurnTime = 0;
  float speedFactor = 0;  // [0.07, 0.13]
  float lastTime = 0;
  // The time of the latest step, at most 0.2 s.
  float timeStep = 0;
  const LeafDriftParams* params;  // the owning description's; not owned
};
