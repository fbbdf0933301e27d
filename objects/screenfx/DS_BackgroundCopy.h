// Screen effect that draws the picture shifted by a pixel offset (the rectangle's extraA
// and extraB values), each axis optionally moved on by a whole picture. Time stands still
// (speed 0); effect 75 of "common_res.dll".
//
// Record "DS_BackgroundCopy", version 1: the rectangle's six values, ULong shiftY, ULong
// shiftX, then the DS_FX_Constructor record.
#pragma once

#include "document/MediaRectangle.h"
#include "objects/screenfx/DS_FX_Constructor.h"

class DS_BackgroundCopy : public DS_FX_Constructor {
 public:
  DS_BackgroundCopy();
  DS_BackgroundCopy(const DS_BackgroundCopy&) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // "offset" = {extraA / W (+1 when shiftX), extraB / H (+1 when shiftY)}, a quotient over
  // a size of 0 counting as 0; then the common parameters and the draw.
  void Apply(DS_2D_Light& renderer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  // The fields after the header, the nested record included.
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  MediaRectangle rectangle;
  MediaParamT<int> shiftY{0};
  MediaParamT<int> shiftX{0};
};
