/*
 * Fish particles. Each particle gets a random velocity and a start point in the rectangle, moves
 * by step each update, turns at the edges, and may change course about once a second. The sprite
 * faces its heading through the sign of halfWidth.
 */
#include "objects/particles/DS_FishConstructor.h"

#include <cmath>

#include "document/DS_IOF_Virtual.h"
#include "objects/particles/Particle.h"
#include "objects/particles/ParticleKinds.h"
#include "slides/DS_2D_Light.h"
#include "document/RecordHeader.h"

using ParticleKinds::Rnd;

void DS_FishConstructor::InitParticle(ParticleRecord& p) {
  // Example: maxSpeedX 4 and Rnd() 0.25 give vx = -4 + 0.25 x 8 = -2.
  const float vx = -maxSpeedX + Rnd() * (2.0f * maxSpeedX);
  const float vy = -maxSpeedY + Rnd() * (2.0f * maxSpeedY);
  p.velocity = D3DXVECTOR3(vx, vy, 0.0f);
  p.extraVelocity = D3DXVECTOR3();
  p.position = RandomPointInRect(*this);
  SetParticleSize(p);
}

void DS_FishConstructor::SetParticleSize(ParticleRecord& p) const {
  ParticleKinds::SetHalfSizesFromSize(*this, p);
  ParticleColour(*this, p);
  // A negative half width mirrors the sprite, so a fish moving left faces left.
  if (p.velocity.x < 0.0f) p.halfWidth = -p.halfWidth;
}

void DS_FishConstructor::UpdateParticle(ParticleRecord& p) {
  p.position.x = p.position.x + step * p.velocity.x;
  p.position.y = p.position.y + step * p.velocity.y;
  // Turn only once the whole sprite has left the rectangle.
  if (ParticleBounds::OutLeft(*this, p)) {
    p.velocity.x = std::fabs(p.velocity.x);
    p.halfWidth = std::fabs(p.halfWidth);
  } else if (ParticleBounds::OutRight(*this, p)) {
    p.velocity.x = -std::fabs(p.velocity.x);
    p.halfWidth = -std::fabs(p.halfWidth);
  }
  // Unlike left and right, the top turns the fish as soon as its top edge passes the top of the
  // rectangle.
  if (GetTopPixels() > p.position.y - p.halfHeight) {
    p.velocity.y = std::fabs(p.velocity.y);
  } else if (ParticleBounds::OutBottomSimple(*this, p)) {
    p.velocity.y = -std::fabs(p.velocity.y);
  }
  // Course changes follow the absolute slide time.
  if (lastTime - p.timer > 1.0f) {
    p.timer = lastTime;
    if (ParticleKinds::OddDraw()) {
      const float vx = std::fabs(RandomInRange(-maxSpeedX, maxSpeedX));
      p.velocity.x = ParticleKinds::WithSignOf(vx, p.velocity.x);
      p.velocity.y = RandomInRange(-maxSpeedY, maxSpeedY);
      p.velocity.z = 0.0f;
    }
  }
}

void DS_FishConstructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_FishConstructor", kVersion);
  stream.WriteFloat(maxSpeedX);
  stream.WriteFloat(maxSpeedY);
  // The speeds come before the base record; ReadFields reads in the same order.
  DS_BaseSpriteProp::WriteRecord(stream);
}

void DS_FishConstructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

void DS_FishConstructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  stream.ReadFloat(maxSpeedX);
  stream.ReadFloat(maxSpeedY);
  DS_BaseSpriteProp::ReadRecord(stream);
}
