// Fog: slowly turning puffs that drift inside the rectangle, bounce off its sides by
// their centre and swell between the phase bounds without ever vanishing.
//
// Record "DS_FogConstructor", version 1: Float max speed x, Float max speed y, then the
// "DS_BaseSpriteProp" record.
#pragma once

#include <cstdint>

#include "objects/particles/DS_ParticleSystemCtrl.h"

class DS_FogConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_FogConstructor();
  DS_FogConstructor(const DS_FogConstructor&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  DS_ParticleSystemCtrl* Clone() const override { return new DS_FogConstructor(*this); }

  void InitParticle(ParticleRecord& particle) override;
  void UpdateParticle(ParticleRecord& particle) override;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  float maxSpeedX = 40.0f;  // view pixels per step unit
  float maxSpeedY = 40.0f;
};
