/*
 * Rain reuses the flow motion and adds a per-drop fade. In the along-flow mode it also gives each
 * drop's axes an extra turn. The record wraps the flow record inside its own header.
 */
#include "objects/particles/DS_RainConstructor.h"

#include "objects/particles/Particle.h"
#include "objects/particles/ParticleKinds.h"
#include "document/RecordHeader.h"

DS_RainConstructor::DS_RainConstructor() : rainTurn(ParticleKinds::RotationZ(4.712389f)) {
  // Only stored: a copy derives its direction from it when it attaches its listener.
  angle.SetRaw(270);
  flowSpeed = 2000.0f;
  orientationMode.SetRaw(kAlongFlow);
  sizeFactorMin = 0.5f;
  sizeFactorMax = 1.0f;
}

void DS_RainConstructor::InitParticle(ParticleRecord& p) {
  DS_FlowConstructor::InitParticle(p);
  p.fadePhase = ParticleKinds::Rnd();
  SetParticleSize(p);
  // Only the along-flow mode is turned. The default angle 270 makes the orientation a 90-degree
  // turn, and rainTurn adds 270, a full turn in all, so the drop's axes end unrotated.
  if (orientationMode.Get() == kAlongFlow) {
    p.xAxis = ParticleKinds::TransformCoord(p.xAxis, rainTurn);
    p.yAxis = ParticleKinds::TransformCoord(p.yAxis, rainTurn);
  }
}

void DS_RainConstructor::UpdateParticle(ParticleRecord& p) {
  DS_FlowConstructor::UpdateParticle(p);
  // The fade is stepped after the flow move, so it runs on top of the wrap or turn-back.
  StepFadePhase(*this, p);
}

void DS_RainConstructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_RainConstructor", kVersion);
  DS_FlowConstructor::WriteRecord(stream);
}

void DS_RainConstructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

void DS_RainConstructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  DS_FlowConstructor::ReadRecord(stream);
}
