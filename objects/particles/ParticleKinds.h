// Small operations the particle kinds share: the random draws in the order the kinds
// make them, the half sizes from a particle's extent and its picture aspect, and vector
// helpers.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

class DS_BaseSpriteProp;
class DS_IOF_Virtual;
struct ParticleRecord;

namespace ParticleKinds {

// One draw of rand() / 32767, in [0, 1].
float Rnd();
// One draw of rand(); true when it is odd (the kinds' coin toss).
bool OddDraw();
// 1 when the next rand() is even, -1 when it is odd.
float RandomMirror();
// The longer half side = e; the other follows the particle's aspect (height / width), as
// a new particle's sizes do.
void SetHalfSizes(ParticleRecord& particle, float e);
// e = (size factor x size) x 0.5, then SetHalfSizes.
void SetHalfSizesFromSize(const DS_BaseSpriteProp& description, ParticleRecord& particle);
// |magnitude| with the sign of signSource (a negative zero counts as negative).
float WithSignOf(float magnitude, float signSource);
// v transformed by m as a point (w divided out).
D3DXVECTOR3 TransformCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m);
// The z rotation by angle radians.
D3DXMATRIX RotationZ(float angle);

}  // namespace ParticleKinds
