// Rain: flowing drops that fall at 2000 x their size factor view pixels per step unit,
// turned to stand along their fall, fading and respawning at random places.
//
// Record "DS_RainConstructor", version 1: the "DS_FlowConstructor" record.
#pragma once

#include <cstdint>

#include "objects/particles/DS_FlowConstructor.h"

class DS_RainConstructor : public DS_FlowConstructor {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_RainConstructor();
  DS_RainConstructor(const DS_RainConstructor&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  DS_ParticleSystemCtrl* Clone() const override { return new DS_RainConstructor(*this); }

  void InitParticle(ParticleRecord& particle) override;
  void UpdateParticle(ParticleRecord& particle) override;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  // A quarter turn less than a full one; with the downward flow it stands drops upright.
  D3DXMATRIX rainTurn;
};
