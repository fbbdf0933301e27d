/*
 * Helpers shared by the particle kinds: random draws from rand, half sizes from a particle's
 * extent and picture aspect, and wrappers that return the results of the D3DX vector and matrix
 * calls by value.
 */
#include "objects/particles/ParticleKinds.h"

#include <cmath>
#include <cstdlib>

#include "objects/particles/DS_BaseSpriteProp.h"
#include "objects/particles/Particle.h"
#include "objects/Random01.h"
#include "platform/win32/crt.h"

namespace ParticleKinds {

float Rnd() { return Random01(); }

bool OddDraw() { return (rand() & 1) != 0; }

float RandomMirror() { return OddDraw() ? -1.0f : 1.0f; }

void SetHalfSizes(ParticleRecord& p, float e) {
  // For example, with e = 10, aspect 0.5 gives half width 10 and half height 5, while aspect 2
  // gives half height 10 and half width 5.
  if (p.aspect < 1.0f) {
    p.halfWidth = e;
    p.halfHeight = p.aspect * e;
  } else {
    p.halfHeight = e;
    p.halfWidth = e / p.aspect;
  }
}

void SetHalfSizesFromSize(const DS_BaseSpriteProp& d, ParticleRecord& p) {
  SetHalfSizes(p, (p.sizeFactor * static_cast<float>(d.size.Get())) * 0.5f);
}

float WithSignOf(float magnitude, float signSource) { return std::copysign(magnitude, signSource); }

D3DXVECTOR3 TransformCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

D3DXMATRIX RotationZ(float angle) {
  D3DXMATRIX m;
  D3DXMatrixRotationZ(&m, angle);
  return m;
}

}  // namespace ParticleKinds
