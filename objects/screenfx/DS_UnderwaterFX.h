// Screen effect that wobbles the whole picture as if seen through water, with a
// frequency corrected for the picture's aspect. Speed 25; effect 88 of "common_res.dll".
// The under-water light embeds one and reads it inside its own record; it has no entry
// in the description registry.
//
// Record "DS_UnderwaterFX", version 1: UInt amplitude raw, UInt frequency raw, then the
// DS_FX_Constructor record.
#pragma once

#include <memory>

#include "objects/screenfx/DS_FX_Constructor.h"

class DS_UnderwaterFX : public DS_FX_Constructor {
 public:
  DS_UnderwaterFX();
  DS_UnderwaterFX(const DS_UnderwaterFX&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // "frequency" = {f x W / H, f} with f = 1 / frequency, "amplitude", "time" = effect time
  // x 0.08, then the common parameters and the draw.
  void Apply(DS_2D_Light& renderer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
  // Reads a whole "DS_UnderwaterFX" record (class name and version not compared) into a
  // new default effect.
  static std::unique_ptr<DS_UnderwaterFX> ReadRecord(DS_IOF_Virtual& stream);
  // The base part's CopyFrom, then amplitude and frequency (observers notified).
  void CopyFrom(const DS_UnderwaterFX& source);

  UINTSclaleTo<float> amplitude{0.000125f, 0.0f, 50};
  UINTSclaleTo<float> frequency{0.002f, 0.001f, 50};
};
