/*
 * Builds god rays. InitParticle puts each ray at a random x, gives it a small sideways speed and a
 * random fade phase, and lets SetRaySize shape it as a parallelogram as high as the view.
 * UpdateParticle now and then picks a new sideways speed, moves the ray and steps its fade.
 */
#include "objects/particles/DS_GodRayConstructor.h"

#include <cmath>

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "objects/particles/Particle.h"
#include "objects/particles/ParticleKinds.h"
#include "objects/Radians.h"
#include "render/ViewMetrics.h"
#include "document/RecordHeader.h"

using ParticleKinds::OddDraw;
using ParticleKinds::Rnd;

void DS_GodRayConstructor::InitParticle(ParticleRecord& p) {
  const float l = GetLeftPixels(), r = GetRightPixels();
  const float x = l + Rnd() * (r - l);
  // A sideways speed in [-10, 10] pixels per step unit; velocity y stays 0, so rays never move up
  // or down.
  p.velocity = D3DXVECTOR3(20.0f * Rnd() - 10.0f, 0.0f, 0.0f);
  p.extraVelocity = D3DXVECTOR3();
  p.position = D3DXVECTOR3(x, (GetBottomPixels() - GetTopPixels()) * 0.5f, 0.0f);
  SetRaySize(p);
  p.fadePhase = Rnd();
}

void DS_GodRayConstructor::SetRaySize(ParticleRecord& p) const {
  p.halfWidth = static_cast<float>(size.Get()) * 0.5f;
  p.halfHeight = static_cast<float>(TheViewMetrics->viewHeight) * 0.5f;
  const unsigned int a = angle.Get();
  // Folds the angle into a lean: 80 gives d = 100 and lean = 1 / tan(100°) ≈ -0.176, while 90 or
  // 270 give d = 90 and lean 0, a vertical ray.
  const unsigned int d = a < 180u ? 180u - a : 360u - a;
  const float radians = Radians(static_cast<float>(d));
  const float lean = 1.0f / std::tan(radians);
  // The lean is clamped with its sign kept, so a near-horizontal angle in either direction stays
  // finite.
  p.yAxis = D3DXVECTOR3(std::fabs(lean) <= kMaxLean ? lean : std::copysign(kMaxLean, lean), 1.0f, 0.0f);
}

void DS_GodRayConstructor::UpdateParticle(ParticleRecord& p) {
  // At most every quarter local-time unit, and only on an odd draw, the ray gets a new sideways
  // speed; the timer restarts either way.
  if (localTime - p.timer > 0.25f) {
    p.timer = localTime;
    if (OddDraw()) p.velocity = D3DXVECTOR3(20.0f * Rnd() - 10.0f, 0.0f, 0.0f);
  }
  p.position.x = p.position.x + step * p.velocity.x;
  p.position.y = p.position.y + step * p.velocity.y;
  StepFadePhase(*this, p);
}

void DS_GodRayConstructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_GodRayConstructor", kVersion);
  WriteParam(stream, angle);
  DS_BaseSpriteProp::WriteRecord(stream);
}

void DS_GodRayConstructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

void DS_GodRayConstructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  ReadParamRaw(stream, angle);
  DS_BaseSpriteProp::ReadRecord(stream);
}
