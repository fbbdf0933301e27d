/*
 * Poses one falling leaf. Random tumble and swing rates are drawn in the constructor. Animate
 * first runs the drift step, which sets timeStep and the drift translation, then advances the
 * angles and composes the world matrix.
 */
#include "objects/models/DS_LeafFallAnim.h"

#include "objects/Radians.h"
#include "objects/Random01.h"
#include "platform/win32/crt.h"

namespace {

// +1 for an even rand(), -1 for an odd one.
float Sign() { return rand() % 2 == 0 ? 1.0f : -1.0f; }

}  // namespace

DS_LeafFallAnim::DS_LeafFallAnim(const LeafDriftParams* p) : DS_SreamAnim(p) {
  for (Turn& t : tumble) {
    const float sign = Sign();
    t.rate = (Random01() * 3.0f + 7.0f) * sign;
  }
  for (Turn& t : swing) {
    // on is 0 or 1, so a swing axis either turns or stays still for the leaf's whole life.
    const float on = static_cast<float>(rand() % 2);
    const float sign = Sign();
    t.rate = (Random01() * 4.0f + 3.0f) * on * sign;
  }
  for (Turn& t : tumble) t.angle = t.rate;
  for (Turn& t : swing) t.angle = t.rate;
}

void DS_LeafFallAnim::Animate(DS_Frame* frame) {
  DS_SreamAnim::Animate(frame);
  const LeafDriftParams& p = *params;
  // A leaf without a bounding sphere (no mesh) has nothing to scale.
  const float radius = frame->bounds[0];
  // Example: size 100 and radius 25 give s = 2, so the sphere's diameter becomes 100 pixels.
  const float s = radius > 0 ? static_cast<float>(p.size.Get()) * 0.5f / radius : 0.0f;

  const float spin = static_cast<float>(p.spin.Get());
  const float sway = static_cast<float>(p.sway.Get());
  // Example: rate 8, step 0.05, spin 100 gives 8 x 0.05 x 100 x 0.4 = 16 degrees.
  for (Turn& t : tumble) t.angle += t.rate * timeStep * spin * 0.4f;
  for (Turn& t : swing) t.angle += t.rate * timeStep * sway * 0.4f;

  D3DXMATRIX scale, r1, r2, r3, push, r4, r5;
  D3DXMatrixScaling(&scale, s, s, s);
  D3DXMatrixRotationX(&r1, Radians(tumble[0].angle));
  D3DXMatrixRotationY(&r2, Radians(tumble[1].angle));
  D3DXMatrixRotationZ(&r3, Radians(tumble[2].angle));
  D3DXMatrixRotationY(&r4, Radians(swing[0].angle));
  D3DXMatrixRotationX(&r5, Radians(swing[1].angle));
  D3DXMatrixTranslation(&push, 0, 0, 50.0f);

  D3DXMATRIX m = frame->base;
  // Multiplied left to right for row vectors. Note that z (r3) is applied before y (r2).
  for (const D3DXMATRIX* next : {&scale, &r1, &r3, &r2, &push, &r4, &r5, &translation})
    D3DXMatrixMultiply(&m, &m, next);
  frame->world = m;
}
