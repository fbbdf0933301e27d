// A picture that sways like a plant in the wind: its bottom edge (as drawn) stays where it
// was placed while its top swings sideways by up to an amplitude in degrees, following
// the sine of the description's local time.
//
// Record "DS_FlowerConstructor", version 1: String name, Int version, Float amplitude,
// then the complete "DS_StatObjConstructor" record.
#pragma once

#include <cstdint>

#include "objects/pictures/DS_StatObjConstructor.h"

class DS_FlowerConstructor : public DS_StatObjConstructor {
 public:
  static constexpr std::int32_t kVersion = 1;
  static constexpr float kDefaultAmplitude = 1.5f;

  DS_FlowerConstructor() = default;
  DS_FlowerConstructor(const DS_FlowerConstructor&) = default;

  void Write(DS_IOF_Virtual& stream) const override;
  // Leans the particle's y axis along its x axis by the sway of this moment and shifts
  // the particle so that its bottom edge keeps its place.
  void UpdateParticle(ParticleRecord& particle) override;
  DS_ParticleSystemCtrl* Clone() const override { return new DS_FlowerConstructor(*this); }

  // Amplitude, then the nested picture record.
  void ReadFields(DS_IOF_Virtual& stream, std::uint32_t version);

  float amplitude = kDefaultAmplitude;  // largest sway in degrees
};
