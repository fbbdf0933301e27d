// Fish: sprites swimming across the rectangle, facing their direction of travel, turning
// back once they have left it and changing course now and then.
//
// Record "DS_FishConstructor", version 1: Float max speed x, Float max speed y, then the
// "DS_BaseSpriteProp" record.
#pragma once

#include <cstdint>

#include "objects/particles/DS_ParticleSystemCtrl.h"

class DS_FishConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_FishConstructor() = default;
  DS_FishConstructor(const DS_FishConstructor&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  DS_ParticleSystemCtrl* Clone() const override { return new DS_FishConstructor(*this); }

  void InitParticle(ParticleRecord& particle) override;
  void UpdateParticle(ParticleRecord& particle) override;
  // Half sizes from the size factor, the colour, and a negative half width for a fish
  // swimming left (the sprite is mirrored).
  void SetParticleSize(ParticleRecord& particle) const;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  float maxSpeedX = 80.0f;  // view pixels per step unit
  float maxSpeedY = 50.0f;
};
