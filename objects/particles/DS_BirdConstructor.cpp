/*
 * Bird particles: the fish step runs first, then both velocity components are pushed up towards at
 * least 0.7 of the largest speed.
 */
#include "objects/particles/DS_BirdConstructor.h"

#include <cmath>

#include "objects/particles/Particle.h"
#include "objects/particles/ParticleKinds.h"
#include "document/RecordHeader.h"

void DS_BirdConstructor::UpdateParticle(ParticleRecord& p) {
  DS_FishConstructor::UpdateParticle(p);
  const float minY = 0.7f * maxSpeedY;
  // Example: maxSpeedY 10 gives minY 7; vy 2 becomes about 7.86 and vy -2 about 6.14, both
  // positive.
  if (std::fabs(p.velocity.y) < minY) p.velocity.y = minY + p.velocity.y * 0.3f / 0.7f;
  const float minX = 0.7f * maxSpeedX;
  if (std::fabs(p.velocity.x) < minX) {
    // The new x speed lies between minX and maxSpeedX and keeps the old sign, so the sprite's
    // facing does not change.
    const float vx = minX + ParticleKinds::Rnd() * (maxSpeedX - minX);
    p.velocity.x = ParticleKinds::WithSignOf(vx, p.velocity.x);
  }
}

void DS_BirdConstructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_BirdConstructor", kVersion);
  DS_FishConstructor::WriteRecord(stream);
}

void DS_BirdConstructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

// The version is ignored; the record holds only the fish record.
void DS_BirdConstructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  DS_FishConstructor::ReadRecord(stream);
}
