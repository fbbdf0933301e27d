// A particle-system description that draws its particles through an effect file.
//
// Record "DS_FXParticleSystemCtrl", version 1: String name, Int version, the effect file
// link (String path, Int64 stamp), then the complete "DS_BaseSpriteProp" record.
#pragma once

#include <cstdint>

#include "document/DS_HLSLEffectFile.h"
#include "document/EffectSeam.h"
#include "objects/particles/DS_ParticleSystemCtrl.h"

class DS_FXParticleSystemCtrl : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_FXParticleSystemCtrl() = default;
  // The base, the link and the loaded effect (one more reference).
  DS_FXParticleSystemCtrl(const DS_FXParticleSystemCtrl&) = default;
  ~DS_FXParticleSystemCtrl() override;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // The effect of the link from the current resource manager, in place of the previous
  // one; none without a manager or when the link does not resolve.
  virtual void LoadEffect();

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  // The link, then the nested base record.
  void ReadFields(DS_IOF_Virtual& stream, std::uint32_t version);

  DS_HLSLEffectFile effectFile;
  EffectRef effect;
};
