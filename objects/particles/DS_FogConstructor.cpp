/*
 * Drives fog puffs. InitParticle gives each puff a random place, a velocity up to the max speeds
 * either way, a fade phase and a small spin matrix. UpdateParticle moves the puff and bounces its
 * fade phase between phaseMin and phaseMax. It then points the velocity back inward at the sides
 * and applies the spin to the axes.
 */
#include "objects/particles/DS_FogConstructor.h"

#include <cmath>

#include "document/DS_IOF_Virtual.h"
#include "objects/particles/Particle.h"
#include "objects/particles/ParticleKinds.h"
#include "document/RecordHeader.h"

using ParticleKinds::Rnd;

DS_FogConstructor::DS_FogConstructor() {
  // A lower phase bound above zero is what keeps puffs from fading out completely.
  phaseMin = 0.2f;
  phaseMax = 1.0f;
  transparency.Set(50);
}

void DS_FogConstructor::InitParticle(ParticleRecord& p) {
  p.position = RandomPointInRect(*this);
  // Uniform in [-max, max]: with max 40, a draw of 0.25 gives -40 + 0.25 x 80 = -20.
  p.velocity.x = -maxSpeedX + Rnd() * (2.0f * maxSpeedX);
  p.velocity.y = -maxSpeedY + Rnd() * (2.0f * maxSpeedY);
  p.fadePhase = Rnd();
  // A spin between -0.004 and 0.004 radians, either way round.
  p.spin = ParticleKinds::RotationZ(Rnd() * 0.008f - 0.004f);
}

void DS_FogConstructor::UpdateParticle(ParticleRecord& p) {
  p.position.x = p.position.x + step * p.velocity.x;
  p.position.y = p.position.y + step * p.velocity.y;
  // Swell and shrink between the bounds; fog never respawns.
  p.fadePhase = p.fadePhase + step * p.phaseRate;
  // Clamping and negating the rate reflects the phase: with phaseMax 1, a phase of 1.05 is set to
  // 1 and then runs down.
  if (p.fadePhase < phaseMin) {
    p.fadePhase = phaseMin;
    p.phaseRate = -p.phaseRate;
  } else if (p.fadePhase > phaseMax) {
    p.fadePhase = phaseMax;
    p.phaseRate = -p.phaseRate;
  }
  const float x = p.position.x, y = p.position.y;
  // The sign is set rather than flipped, so a puff still outside after one step keeps heading
  // inward instead of flipping back out.
  if (GetBottomPixels() < y) p.velocity.y = -std::fabs(p.velocity.y);
  if (GetTopPixels() > y) p.velocity.y = std::fabs(p.velocity.y);
  if (GetLeftPixels() > x) p.velocity.x = std::fabs(p.velocity.x);
  if (GetRightPixels() < x) p.velocity.x = -std::fabs(p.velocity.x);
  // One turn of the spin per frame, whatever the step.
  p.xAxis = ParticleKinds::TransformCoord(p.xAxis, p.spin);
  p.yAxis = ParticleKinds::TransformCoord(p.yAxis, p.spin);
  ParticleColour(*this, p);
}

void DS_FogConstructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_FogConstructor", kVersion);
  stream.WriteFloat(maxSpeedX);
  stream.WriteFloat(maxSpeedY);
  DS_BaseSpriteProp::WriteRecord(stream);
}

void DS_FogConstructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

void DS_FogConstructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  stream.ReadFloat(maxSpeedX);
  stream.ReadFloat(maxSpeedY);
  DS_BaseSpriteProp::ReadRecord(stream);
}
