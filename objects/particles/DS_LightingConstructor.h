// Lightning flashes: tilted, possibly mirrored sprites that light up at random places,
// flicker for a moment and go dark again.
//
// Record "DS_LightingConstructor", version 1: the "DS_BaseSpriteProp" record.
#pragma once

#include <cstdint>

#include "objects/particles/DS_ParticleSystemCtrl.h"

class DS_LightingConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_LightingConstructor();
  DS_LightingConstructor(const DS_LightingConstructor&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  DS_ParticleSystemCtrl* Clone() const override { return new DS_LightingConstructor(*this); }

  // A new place, tilt and mirror; the flash starts dark.
  void InitParticle(ParticleRecord& particle) override;
  void UpdateParticle(ParticleRecord& particle) override;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
};
