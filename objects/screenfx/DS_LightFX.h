// Screen effect whose light level pulses with the effect time: a sine (mode 0 and below),
// a square wave (mode 1) or a value-noise flicker (mode 2 and above). Speed 40; effect 76
// of "common_res.dll".
//
// Record "DS_LightFX", version 1: UInt amplitude raw, ULong mode, then the
// DS_FX_Constructor record.
#pragma once

#include "objects/screenfx/DS_FX_Constructor.h"

class DS_LightFX : public DS_FX_Constructor {
 public:
  DS_LightFX();
  DS_LightFX(const DS_LightFX&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // "multiplier" = amplitude x LightLevel(), then the common parameters and the draw.
  void Apply(DS_2D_Light& renderer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;

  // The light level in [0, 1] at the current effect time.
  float LightLevel() const;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  UINTSclaleTo<float> amplitude{0.01f, 0.0f, 40};
  MediaParamT<int> mode{0};
};
