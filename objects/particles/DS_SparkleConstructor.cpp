/*
 * Sparkles get a random place, a speed of up to 25 either way on each axis and a random fade
 * phase. Each update moves them, steps the fade and resizes them from that fade phase.
 */
#include "objects/particles/DS_SparkleConstructor.h"

#include "objects/particles/Particle.h"
#include "objects/particles/ParticleKinds.h"
#include "document/RecordHeader.h"

using ParticleKinds::Rnd;

void DS_SparkleConstructor::InitParticle(ParticleRecord& p) {
  // Each velocity component lies in [-25, 25] pixels per step unit.
  const float vx = 50.0f * Rnd() - 25.0f;
  const float vy = 50.0f * Rnd() - 25.0f;
  p.velocity = D3DXVECTOR3(vx, vy, 0.0f);
  p.extraVelocity = D3DXVECTOR3();
  p.position = RandomPointInRect(*this);
  p.fadePhase = Rnd();
}

void DS_SparkleConstructor::UpdateParticle(ParticleRecord& p) {
  p.position.x = p.position.x + step * p.velocity.x;
  p.position.y = p.position.y + step * p.velocity.y;
  StepFadePhase(*this, p);
  // Between half the side at phase 0 and the full side at phase 1.
  const float d = static_cast<float>(size.Get()) * p.sizeFactor * 0.5f;
  p.halfWidth = d * 0.5f + d * 0.5f * p.fadePhase;
  // The height uses the new half width and so lags between the ends. With size 20 and factor 1, d
  // = 10: phase 0 gives 5 by 5, phase 1 gives 10 by 10, and phase 0.5 gives a half width of 7.5
  // but a half height of only 5 + 0.25 x 7.5 = 6.875.
  p.halfHeight = d * 0.5f + 0.5f * p.fadePhase * p.halfWidth;
}

void DS_SparkleConstructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_SparkleConstructor", kVersion);
  DS_BaseSpriteProp::WriteRecord(stream);
}

void DS_SparkleConstructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

void DS_SparkleConstructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  DS_BaseSpriteProp::ReadRecord(stream);
}
