// God rays: tall parallelograms as high as the view, leaning by an angle, drifting
// slowly sideways and fading in and out.
//
// Record "DS_GodRayConstructor", version 1: UInt angle, then the "DS_BaseSpriteProp" record.
#pragma once

#include <cstdint>

#include "document/MediaParamT.h"
#include "objects/particles/DS_ParticleSystemCtrl.h"

class DS_GodRayConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_GodRayConstructor() = default;
  DS_GodRayConstructor(const DS_GodRayConstructor&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  DS_ParticleSystemCtrl* Clone() const override { return new DS_GodRayConstructor(*this); }

  void InitParticle(ParticleRecord& particle) override;
  void UpdateParticle(ParticleRecord& particle) override;
  // Half width = size / 2, half height = view height / 2, the y axis leaning by the angle.
  // Along the horizon (0, 180, 360 degrees) the lean has no finite value: it is held to
  // kMaxLean, that of a ray one degree off the horizon, so the sprite stays drawable.
  void SetRaySize(ParticleRecord& particle) const;

  static constexpr float kMaxLean = 57.29f;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  MediaParamT<unsigned int> angle{80};  // degrees; 90 is a vertical ray
};
