// Screen effect that makes the slide's picture look like moving water: the effect gets a
// bump picture with a turning 2 x 2 bump transform, two scrolling directions derived from
// one angle, two shaping vectors, a light vector, a shadow strength and a colour.
// Speed raw 50 x 0.02; scale raw 30 (0.6); effect 90 and bump picture 89 of
// "common_res.dll".
//
// Record "DS_WaterFX", version 1: UInt pFactor raw, UInt bumpScale raw, UInt
// direction2Factor raw, UInt direction1Divisor raw, UInt angle, UInt shadows raw, UInt
// lightZ raw, Int color, String and Int64 of the bump picture link, then the
// DS_FX_Constructor record.
#pragma once

#include "document/ControlHolder.h"
#include "document/DS_ImageFileLink.h"
#include "document/MediaColor.h"
#include "objects/screenfx/DS_FX_Constructor.h"
#include "platform/d3dx9/d3dx9math.h"

class DS_WaterFX : public DS_FX_Constructor {
 public:
  DS_WaterFX();
  // Copies every parameter and the bump link; the bump texture is taken again by Bind.
  // The copy observes its own angle and recomputes its direction.
  DS_WaterFX(const DS_WaterFX& other);

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // Takes the first texture of the bump picture (none when it has no texture), then the
  // effect and the mask.
  void Bind(const ComPtr<IDirect3DTexture9>& maskRef) override;
  // Advances the effect time and turns the bump transform by 4.5 radians a unit of it.
  void Update(float t) override;
  // "BumpMap", "BampTrans", "P1", "P2", "Time", "Direction1", "Direction2", "Shadows",
  // "Vhalf", "Color", then the common parameters and the draw. Nothing without an effect.
  void Apply(DS_2D_Light& renderer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  // The shipped water effect's "Main" takes the mask's alpha as its own and blends over
  // the picture (another linked effect file may not).
  bool MainDrawsOnlyWhereTheMaskShows() const override;

  // direction = the x axis turned by the angle: (cos a, sin a).
  void UpdateDirections();

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  UINTSclaleTo<float> pFactor{0.0001f, 0.0f, 20};
  UINTSclaleTo<float> bumpScale{0.001f, 0.0f, 20};
  UINTSclaleTo<float> direction2Factor{0.00025f, 0.0f, 20};
  UINTSclaleTo<float> direction1Divisor{0.0005f, 0.001f, 20};
  MediaParamT<unsigned int> angle{40u};
  UINTSclaleTo<float> shadows{0.01f, 0.0f, 0};
  UINTSclaleTo<float> lightZ{0.1f, 0.0f, 0};
  MediaColor color{0xFFFFFFu};
  DS_ImageFileLink bumpMap;
  ComPtr<IDirect3DTexture9> bumpTexture;
  float bumpTransform[4] = {0, 0, 0, 0};
  D3DXVECTOR4 direction{1, 0, 0, 0};

 private:
  void AttachObservers();
  ControlHolder observers_{this};
};
