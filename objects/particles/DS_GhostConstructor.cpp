/*
 * Ghosts reuse the fish motion and add a fade: each starts at a random fade phase, and that phase
 * is stepped after every fish update. The record wraps the fish record inside its own header.
 */
#include "objects/particles/DS_GhostConstructor.h"

#include "objects/particles/Particle.h"
#include "objects/particles/ParticleKinds.h"
#include "document/RecordHeader.h"

DS_GhostConstructor::DS_GhostConstructor() {
  maxSpeedX = 50.0f;
  maxSpeedY = 50.0f;
  phaseRate = 0.66f;
  transparency.Set(50);
  // Equal size factor bounds leave no room for a random size.
  sizeFactorMin = 1.0f;
  sizeFactorMax = 1.0f;
}

void DS_GhostConstructor::InitParticle(ParticleRecord& p) {
  DS_FishConstructor::InitParticle(p);
  p.fadePhase = ParticleKinds::Rnd();
}

void DS_GhostConstructor::UpdateParticle(ParticleRecord& p) {
  DS_FishConstructor::UpdateParticle(p);
  StepFadePhase(*this, p);
}

void DS_GhostConstructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_GhostConstructor", kVersion);
  DS_FishConstructor::WriteRecord(stream);
}

void DS_GhostConstructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

// The version is not used; the fish record follows with its own header.
void DS_GhostConstructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  DS_FishConstructor::ReadRecord(stream);
}
