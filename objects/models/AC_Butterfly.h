// Controller of one butterfly's body frame. It flies the butterfly inside its
// description's rectangle: wing beats (written into the two wing controllers), a bobbing
// body, banking into turns, gliding, a random change of speed, climb or direction every
// quarter of a local-time unit, and turning back at the rectangle's edges. All speeds and
// rates are per step unit of the description's time base.
#pragma once

#include <cstdint>

#include "document/ControlHolder.h"
#include "objects/EasedValue.h"
#include "render/DS_Frame.h"

class DS_3D_Obj_Ctrl;

// Controller of one butterfly wing: the butterfly's controller writes the wing's turn and
// which face the 2D light draws first; the wing frame only applies them.
class AC_ButterflyWing : public DS_AnimationBase {
 public:
  AC_ButterflyWing();

  // world = base x wing matrix; the frame's frontFirst follows the side flag.
  void Animate(DS_Frame* frame) override;

  D3DXMATRIX wing;
  std::uint8_t side = 1;
};

class AC_Butterfly : public DS_AnimationBase {
 public:
  enum Mode { kFlying = 0, kGliding = 1 };

  // Starts at a random point of the owner's rectangle with a random heading (the random
  // numbers drawn in that order), and follows the owner's size. The two wing controllers
  // are made here and must be handed to the wing frames, which own them.
  explicit AC_Butterfly(DS_3D_Obj_Ctrl* owner);
  // Detaches the size listener; the wing controllers belong to the wing frames.
  ~AC_Butterfly() override = default;

  // One flight step of the body frame (and of the wing controllers' matrices).
  void Animate(DS_Frame* frame) override;

  // size scale = the owner's size / 100 in every direction.
  void OnSizeChanged(unsigned int value);
  // Steps vertical speed, bank, heading and horizontal speed by the owner's step.
  void StepEased();
  // Sends the butterfly back into the owner's rectangle.
  void AvoidBorders();

  DS_3D_Obj_Ctrl* owner;  // not owned
  AC_ButterflyWing* wing1;  // owned by the first wing frame
  AC_ButterflyWing* wing2;  // owned by the second wing frame
  float wingAngle = 0.0f;   // degrees
  float flapRate = 100.0f;
  float wingMax = 55.0f;
  float wingMin = -55.0f;
  D3DXVECTOR3 position;     // view pixels, z 0
  EasedValue verticalSpeed{50.0f, 50.0f, 250.0f};  // positive downwards
  EasedValue heading;                               // degrees
  EasedValue bank{0.0f, 0.0f, 50.0f};               // degrees
  EasedValue horizontalSpeed{50.0f, 50.0f, 350.0f};
  D3DXMATRIX tilt;
  D3DXMATRIX mirror;
  D3DXMATRIX sizeScale;
  int mode = kFlying;
  int requestedMode = kFlying;
  float lastDecision = 0.0f;  // owner local time
  ControlHolder listeners;

 private:
  void Behave();
};
