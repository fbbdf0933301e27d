// Grass: blades standing on the bottom side of the rectangle whose tops sway in a wave
// that runs across the view.
//
// Record "DS_GrassConstructor", version 1: Float amplitude, then the "DS_BaseSpriteProp"
// record.
//
// A blade keeps its sway phase in velocity y and its root x in velocity z.
#pragma once

#include <cstdint>

#include "objects/particles/DS_ParticleSystemCtrl.h"

class DS_GrassConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_GrassConstructor() = default;
  DS_GrassConstructor(const DS_GrassConstructor&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  DS_ParticleSystemCtrl* Clone() const override { return new DS_GrassConstructor(*this); }

  void InitParticle(ParticleRecord& particle) override;
  void UpdateParticle(ParticleRecord& particle) override;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  float amplitude = 3.0f;  // degrees either side of upright
};
