// Screen effect of travelling waves: the picture is displaced along a second direction by
// a sine running along the wave direction. The directions follow the angle and the mode
// through observers. Speed 25; effect 77 of "common_res.dll".
//
// Record "DS_WavesFX", version 1: UInt amplitude raw, UInt frequency raw, UInt angle,
// ULong mode, then the DS_FX_Constructor record.
#pragma once

#include "document/ControlHolder.h"
#include "objects/screenfx/DS_FX_Constructor.h"
#include "platform/d3dx9/d3dx9math.h"

class DS_WavesFX : public DS_FX_Constructor {
 public:
  DS_WavesFX();
  // Copies the values; the copy observes its own angle and mode and recomputes its
  // directions.
  DS_WavesFX(const DS_WavesFX& other);

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // "direction" = -direction, "direction_n" = normal, "frequency" = 1 / frequency,
  // "amplitude", "time" = effect time x 0.08, then the common parameters and the draw.
  void Apply(DS_2D_Light& renderer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;

  // direction = x axis turned by the angle; normal = y axis turned by it for mode 0,
  // otherwise the turned negative x axis.
  void UpdateDirections();

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  UINTSclaleTo<float> amplitude{0.00025f, 0.0f, 50};
  UINTSclaleTo<float> frequency{0.0005f, 0.001f, 50};
  MediaParamT<unsigned int> angle{0u};
  MediaParamT<int> mode{0};
  D3DXVECTOR4 direction;
  D3DXVECTOR4 normal;

 private:
  void AttachObservers();
  ControlHolder observers_{this};
};
