// Screen effect that moves the picture back and forth along its direction, by a sine of
// the effect time or (mode 1) by value noise. Speed raw 50 scaled 0.02, amount raw 50
// scaled 0.0002; effect 91 of "common_res.dll".
//
// Record "DS_MoveFX", version 1: ULong mode, then the "DS_DirectionBased" record.
#pragma once

#include "objects/screenfx/DS_DirectionBased.h"

class DS_MoveFX : public DS_DirectionBased {
 public:
  DS_MoveFX();
  DS_MoveFX(const DS_MoveFX&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // Advances the effect time, then shift = direction x amount x (noise or sine).
  void Update(float t) override;
  // "Direction" = shift, then the common parameters and the draw.
  void Apply(DS_2D_Light& renderer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  MediaParamT<int> mode{0};
  float shift[2] = {0.0f, 0.0f};
};
