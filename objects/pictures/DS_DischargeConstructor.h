// A flickering discharge picture: the frames of its texture atlas are shown in random
// order, never the same frame twice in a row.
//
// Record "DS_DischargeConstructor", version 1: String name, Int version, then the complete
// "DS_StatObjConstructor" record.
#pragma once

#include <cstdint>

#include "objects/pictures/DS_StatObjConstructor.h"

class DS_DischargeConstructor : public DS_StatObjConstructor {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_DischargeConstructor() = default;
  DS_DischargeConstructor(const DS_DischargeConstructor&) = default;

  void Write(DS_IOF_Virtual& stream) const override;
  // Draws rand() until its remainder by the atlas frame count differs from current and
  // returns that remainder. With a single frame there is no other one: frame 0, no draw.
  unsigned int NextFrame(unsigned int current) override;
  DS_ParticleSystemCtrl* Clone() const override { return new DS_DischargeConstructor(*this); }

  // The nested picture record.
  void ReadFields(DS_IOF_Virtual& stream, std::uint32_t version);
};
