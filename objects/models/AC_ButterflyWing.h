// Controller of one butterfly wing: the butterfly's controller writes the wing's turn and
// which face the 2D light draws first; the wing frame only applies them.
#pragma once

#include <cstdint>

#include "render/DS_Frame.h"

class AC_ButterflyWing : public DS_AnimationBase {
 public:
  AC_ButterflyWing();

  // world = base x wing matrix; the frame's frontFirst follows the side flag.
  void Animate(DS_Frame* frame) override;

  D3DXMATRIX wing;
  std::uint8_t side = 1;
};
