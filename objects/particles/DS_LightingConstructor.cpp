/*
 * Runs lightning as a two-state cycle held in the fade phase. At 0 the flash is dark; once a
 * local-time unit has passed, an odd draw may move it and light it at 1. Above 0 it fades by 6 per
 * step unit, and every 0.15 units an odd draw may light it to full again. Falling below 0 ends the
 * flash and restarts the dark wait.
 */
#include "objects/particles/DS_LightingConstructor.h"

#include "objects/particles/Particle.h"
#include "objects/particles/ParticleKinds.h"
#include "document/RecordHeader.h"

using ParticleKinds::OddDraw;

DS_LightingConstructor::DS_LightingConstructor() {
  blendMode.SetRaw(1);
  storedFlag = true;
}

void DS_LightingConstructor::InitParticle(ParticleRecord& p) {
  ParticleKinds::SetHalfSizesFromSize(*this, p);
  p.position = RandomPointInRectInset(*this, p);
  // A tilt between -π/8 and π/8, a quarter turn's range centred on upright.
  const float tilt = ParticleKinds::Rnd() * 0.7853982f - 0.3926991f;
  const float mirror = ParticleKinds::RandomMirror();
  const D3DXMATRIX m = ParticleKinds::RotationZ(tilt);
  p.xAxis = ParticleKinds::TransformCoord(D3DXVECTOR3(mirror, 0.0f, 0.0f), m);
  p.yAxis = ParticleKinds::TransformCoord(D3DXVECTOR3(0.0f, 1.0f, 0.0f), m);
  p.fadePhase = 0.0f;
}

void DS_LightingConstructor::UpdateParticle(ParticleRecord& p) {
  if (p.fadePhase != 0.0f) {
    // Lit: fade fast, and now and then flash again in place.
    p.fadePhase = p.fadePhase - step * 6.0f;
    if (localTime - p.timer > 0.15f) {
      p.timer = localTime;
      if (OddDraw()) p.fadePhase = 1.0f;
    }
  } else if (localTime - p.timer > 1.0f) {
    p.timer = localTime;
    if (OddDraw()) {
      InitParticle(p);
      p.fadePhase = 1.0f;
    }
  }
  if (p.fadePhase < 0.0f) {
    p.fadePhase = 0.0f;
    // The timer restarts here, so the one-unit dark wait counts from the moment the flash went
    // dark.
    p.timer = localTime;
  }
  ParticleColour(*this, p);
}

void DS_LightingConstructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_LightingConstructor", kVersion);
  DS_BaseSpriteProp::WriteRecord(stream);
}

void DS_LightingConstructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

void DS_LightingConstructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  DS_BaseSpriteProp::ReadRecord(stream);
}
