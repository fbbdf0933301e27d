// Ghosts: fish that fade in and out and reappear elsewhere when they have faded.
//
// Record "DS_GhostConstructor", version 1: the "DS_FishConstructor" record.
#pragma once

#include <cstdint>

#include "objects/particles/DS_FishConstructor.h"

class DS_GhostConstructor : public DS_FishConstructor {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_GhostConstructor();
  DS_GhostConstructor(const DS_GhostConstructor&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  DS_ParticleSystemCtrl* Clone() const override { return new DS_GhostConstructor(*this); }

  void InitParticle(ParticleRecord& particle) override;
  void UpdateParticle(ParticleRecord& particle) override;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
};
