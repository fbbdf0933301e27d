/*
 * Animates grass blades. InitParticle roots each blade at a random x on the bottom side and gives
 * it a random sway phase and mirror. UpdateParticle leans the blade's y axis by SwayLean of time,
 * phase and position across the view, then shifts the centre so the root stays put.
 */
#include "objects/particles/DS_GrassConstructor.h"

#include "document/DS_IOF_Virtual.h"
#include "objects/particles/Particle.h"
#include "objects/particles/ParticleKinds.h"
#include "objects/Radians.h"
#include "objects/SwayLean.h"
#include "render/ViewMetrics.h"
#include "document/RecordHeader.h"

using ParticleKinds::Rnd;

void DS_GrassConstructor::InitParticle(ParticleRecord& p) {
  const float l = GetLeftPixels(), r = GetRightPixels();
  p.position.x = l + Rnd() * (r - l);
  // The centre sits half a blade above the bottom side, so the blade stands on it.
  p.position.y = GetBottomPixels() - p.halfHeight;
  p.velocity.z = p.position.x;        // root
  p.velocity.y = Rnd() * 1.5707964f;  // sway phase
  p.xAxis = D3DXVECTOR3(ParticleKinds::RandomMirror(), 0.0f, 0.0f);
}

void DS_GrassConstructor::UpdateParticle(ParticleRecord& p) {
  // The wave across the view; without a view width there is no wave, only the own phase.
  const int w = TheViewMetrics->viewWidth;
  // x / w x 2π: a blade at x = w / 4 gets π / 2, so blades one view width apart sway in step.
  const float across = w != 0 ? p.position.x / static_cast<float>(w) * 2.0f * kPi : 0.0f;
  // (local time + phase) + wave, as the sum is formed.
  const float k = SwayLean(localTime + p.velocity.y, across, amplitude);
  p.yAxis = D3DXVECTOR3(k, 1.0f, 0.0f);
  // The centre moves k x half height away from the root: k = 0.05 with half height 40 puts it 2
  // pixels left of the root, so the end half a height along the leaning y axis stays on the root
  // x.
  p.position.x = p.velocity.z - k * p.halfHeight;
}

void DS_GrassConstructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_GrassConstructor", kVersion);
  stream.WriteFloat(amplitude);
  DS_BaseSpriteProp::WriteRecord(stream);
}

void DS_GrassConstructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

void DS_GrassConstructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  stream.ReadFloat(amplitude);
  DS_BaseSpriteProp::ReadRecord(stream);
}
