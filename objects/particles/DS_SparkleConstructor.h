// Sparkles: small points scattered over the rectangle that drift, fade in and out and
// grow with their fade phase.
//
// Record "DS_SparkleConstructor", version 1: the "DS_BaseSpriteProp" record.
#pragma once

#include <cstdint>

#include "objects/particles/DS_ParticleSystemCtrl.h"

class DS_SparkleConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_SparkleConstructor() { storedFlag = true; }
  DS_SparkleConstructor(const DS_SparkleConstructor&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  DS_ParticleSystemCtrl* Clone() const override { return new DS_SparkleConstructor(*this); }

  void InitParticle(ParticleRecord& particle) override;
  void UpdateParticle(ParticleRecord& particle) override;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
};
