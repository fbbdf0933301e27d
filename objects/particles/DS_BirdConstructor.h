// Birds: fish that never fly slower than 0.7 of the largest speed in either axis.
//
// Record "DS_BirdConstructor", version 1: the "DS_FishConstructor" record.
#pragma once

#include <cstdint>

#include "objects/particles/DS_FishConstructor.h"

class DS_BirdConstructor : public DS_FishConstructor {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_BirdConstructor() = default;
  DS_BirdConstructor(const DS_BirdConstructor&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  DS_ParticleSystemCtrl* Clone() const override { return new DS_BirdConstructor(*this); }

  void UpdateParticle(ParticleRecord& particle) override;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
};
