/*
 * Animates one butterfly each frame. Animate builds its world matrix from the heading turn, a
 * nose-up pitch when slow, a fixed tilt, the bank, a bob against the wings, the size scale and the
 * position, and gives both wings their beat rotation. It then steps the eased values, steers away
 * from the owner's borders and lets Behave change course at random. The owner supplies step, size,
 * the borders and localTime.
 */
#include "objects/models/AC_Butterfly.h"

#include <cmath>
#include <cstdlib>

#include "document/DS_FunLightCtrl.h"
#include "objects/models/DS_3D_Obj_Ctrl.h"
#include "objects/Radians.h"
#include "objects/Random01.h"
#include "platform/win32/crt.h"
#include "slides/DS_2D_Light.h"

AC_ButterflyWing::AC_ButterflyWing() { D3DXMatrixIdentity(&wing); }

void AC_ButterflyWing::Animate(DS_Frame* frame) {
  // The wing's beat rotation is applied after its base placement; frontFirst follows which side
  // the wing is on.
  D3DXMatrixMultiply(&frame->world, &frame->base, &wing);
  frame->frontFirst = side != 0;
}

namespace {


// a = a x b
void Then(D3DXMATRIX& a, const D3DXMATRIX& b) {
  const D3DXMATRIX left = a;
  D3DXMatrixMultiply(&a, &left, &b);
}

}  // namespace

AC_Butterfly::AC_Butterfly(DS_3D_Obj_Ctrl* o)
    : owner(o), wing1(new AC_ButterflyWing), wing2(new AC_ButterflyWing), position(RandomPointInRect(*o)) {
  // Starts at a random heading in [0, 360] degrees that counts as already reached, with a turning
  // rate of 350.
  const float h = Random01() * 360.0f;
  heading = {h, h, 350.0f};
  D3DXMatrixRotationX(&tilt, 0.17453294f);
  D3DXMatrixScaling(&mirror, -1.0f, 1.0f, 1.0f);
  D3DXMatrixIdentity(&sizeScale);
  listeners.SetOwner(this);
  auto* onSize = listeners.Make<DS_FunLightCtrl<unsigned int, AC_Butterfly>>(&owner->size, &AC_Butterfly::OnSizeChanged, this);
  onSize->OnChanged(nullptr);
}

void AC_Butterfly::OnSizeChanged(unsigned int) {
  // size is a percentage: 150 gives a scale of 1.5 on every axis.
  const float s = static_cast<float>(owner->size.Get()) / 100.0f;
  D3DXMatrixScaling(&sizeScale, s, s, s);
}

void AC_Butterfly::StepEased() {
  const float dt = owner->step;
  verticalSpeed.Step(dt);
  bank.Step(dt);
  heading.Step(dt);
  horizontalSpeed.Step(dt);
}

void AC_Butterfly::AvoidBorders() {
  const float left = owner->GetLeftPixels(), right = owner->GetRightPixels();
  const float top = owner->GetTopPixels(), bottom = owner->GetBottomPixels();
  // Above the top the butterfly glides down at 100; below the bottom it flaps up at -190, because
  // y grows downwards. Off either side it turns back and speeds up to 300.
  if (position.y < top) {
    requestedMode = kGliding;
    verticalSpeed.SetTarget(100.0f, 0.0f);
  } else if (position.y > bottom) {
    requestedMode = kFlying;
    verticalSpeed.SetTarget(-190.0f, 0.0f);
  }
  if (position.x < left) {
    heading.SetTarget(0.0f, 350.0f);
    horizontalSpeed.SetTarget(300.0f, 0.0f);
  } else if (position.x > right) {
    heading.SetTarget(-180.0f, 350.0f);
    horizontalSpeed.SetTarget(300.0f, 0.0f);
  }
}

void AC_Butterfly::Animate(DS_Frame* frame) {
  const float step = owner->step;
  D3DXMATRIX m;
  D3DXMATRIX& world = frame->world;

  // The heading turns the body and, further down, the forward motion.
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, Radians(heading.current));
  D3DXMatrixMultiply(&world, &frame->base, &turn);

  // Bank into a turn; level off once the bank is reached.
  const float d = heading.current - heading.target;
  // At heading 100 with a target of 180, d is -80, so the bank target becomes 25 degrees.
  if (d < -5.0f)
    bank.SetTarget(25.0f, 0.0f);
  else if (d > 5.0f)
    bank.SetTarget(-25.0f, 0.0f);

  // Slow butterflies nose up.
  if (horizontalSpeed.current < 100.0f) {
    // At speed 40 the nose rises by (1 - 0.4) x 15 = 9 degrees.
    D3DXMatrixRotationX(&m, Radians((1.0f - horizontalSpeed.current / 100.0f) * 15.0f));
    Then(world, m);
  }
  Then(world, tilt);
  D3DXMatrixRotationZ(&m, Radians(bank.current));
  Then(world, m);
  if (bank.current == bank.target) bank.SetTarget(0.0f, 0.0f);

  // Wing beat: up at the flap rate, down faster.
  wingAngle += step * 7.0f * flapRate;
  // Past wingMax the wings beat down at -160; below wingMin they beat up again at 100.
  if (wingAngle > wingMax) flapRate = -160.0f;
  if (wingAngle < wingMin) flapRate = 100.0f;

  // The body bobs against the wings.
  D3DXMatrixTranslation(&m, 0.0f, wingAngle * -3.0f / 45.0f, 0.0f);
  Then(world, m);

  D3DXMATRIX beat;
  D3DXMatrixRotationZ(&beat, Radians(wingAngle));
  wing1->wing = beat;
  // The second wing is the first one mirrored across x.
  D3DXMatrixMultiply(&wing2->wing, &beat, &mirror);
  wing1->side = wingAngle > 0.0f ? 1 : 0;
  wing2->side = wingAngle < 0.0f ? 1 : 0;

  // Move along the heading (right at 0, left at 180); y grows downwards.
  const D3DXVECTOR3 forward(horizontalSpeed.current, 0.0f, 0.0f);
  D3DXVECTOR3 v;
  D3DXVec3TransformCoord(&v, &forward, &turn);
  position.x += v.x * step;
  position.y += verticalSpeed.current * step;
  position.z = 0.0f;

  Then(world, sizeScale);
  D3DXMatrixTranslation(&m, position.x, position.y, 0.0f);
  Then(world, m);

  // These run after the matrices are built, so this frame is drawn with the values from the
  // previous step.
  StepEased();
  AvoidBorders();
  Behave();
}

void AC_Butterfly::Behave() {
  if (requestedMode != mode) {
    if (requestedMode == kGliding) {
      wingMax = 0.0f;
      // Gliding starts only once the wings are below half of wingMin; until then wingMax 0 keeps
      // turning them downwards.
      if (wingAngle < wingMin * 0.5f) {
        mode = kGliding;
        flapRate = -std::fabs(flapRate) / 100.0f;  // the wings sink slowly
      }
    } else {
      mode = kFlying;
      wingMax = -wingMin;
      // At speed 300 the flap rate is drawn from -160 to 50.
      flapRate = horizontalSpeed.current <= 20.0f ? 160.0f
                                                  : RandomInRange(-160.0f, horizontalSpeed.current / 3.0f - 50.0f);
    }
    return;
  }
  if (owner->localTime - lastDecision > 0.25f) {
    // rand() % 5 sends both 3 and 4 to the turn, so a turn is tried in 2 of 5 decisions, and only
    // while flying with the heading settled.
    switch (rand() % 5) {
      case 0:  // climb or level off
        requestedMode = kFlying;
        verticalSpeed.SetTarget(RandomInRange(-190.0f, 0.0f), 0.0f);
        break;
      case 1:  // sink
        requestedMode = kGliding;
        verticalSpeed.SetTarget(RandomInRange(100.0f, 150.0f), 0.0f);
        break;
      case 2:
        horizontalSpeed.SetTarget(RandomInRange(-25.0f, 300.0f), 0.0f);
        break;
      default:  // face right or left at a random turning speed
        if (mode == kFlying && heading.current == heading.target) {
          const bool right = (rand() & 1) != 0;
          const float rate = RandomInRange(50.0f, 350.0f);
          heading.SetTarget(right ? RandomInRange(-25.0f, 25.0f) : RandomInRange(155.0f, 205.0f), rate);
        }
        break;
    }
    lastDecision = owner->localTime;
  }
}
