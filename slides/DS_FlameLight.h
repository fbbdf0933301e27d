// The flame 2D light: the whole finished picture of its slide shimmers like air over a
// fire. The slide draws its background and objects into the light's scene target, and the
// light's post-process draws that picture to the back buffer through a bump-map
// distortion effect whose bump map scrolls with time. It embeds a fire screen effect that
// it reads, binds and advances with itself but does not draw.
//
// Record "DS_FlameLight", version 2 when written: ULong storedSwitch, ULong distortionOn,
// UInt storedValue, String and Int64 of the bump picture, String and Int64 of the
// distortion effect, UInt scroll raw, UInt strength raw, UInt bumpScale raw, a whole
// "DS_FireFX" record, then the "DS_2D_Light" record. Version 1 holds the fire's speed raw
// value as a UInt after storedValue, and two picture links (read and dropped) in place of
// the fire record.
#pragma once

#include <cstdint>

#include "document/DS_HLSLEffectFile.h"
#include "document/DS_ImageFileLink.h"
#include "document/EffectSeam.h"
#include "document/MediaParamT.h"
#include "document/MediaSpeedParam.h"
#include "document/UINTSclaleTo.h"
#include "objects/screenfx/DS_FireFX.h"
#include "render/DS_SimpleMesh.h"
#include "slides/DS_2D_Light.h"

// The distortion pass: a picture-size quad drawn with the effect "BumpmapDistortLow2"
// ("SceneTex", "Bumpmap", "stenght", "Offset", "bump_scale").
class FlameEffect : public DS_SimpleMesh<DX_V::PT> {
 public:
  static constexpr float kDefaultWidth = 800.0f;
  static constexpr float kDefaultHeight = 600.0f;
  static constexpr const char* kTechnique = "BumpmapDistortLow2";

  FlameEffect();
  FlameEffect(const FlameEffect&) = delete;
  FlameEffect& operator=(const FlameEffect&) = delete;

  // An 800 x 600 quad, the bump picture's first texture and the effect from the current
  // resource manager; false when there is no effect, or none with the distortion's
  // technique (the light then leaves the picture as it is).
  bool LoadResources();
  // The quad becomes width x height picture pixels; aspect = height / width (1 for a
  // picture without width).
  void SetSize(float width, float height);
  // Scrolls the bump map to time t and sets the effect's strength, offset and bump scale.
  void Animate(float t);
  // Draws the quad with sceneTexture through the distortion; nothing without an effect or
  // without its technique.
  void Draw(IDirect3DTexture9* sceneTexture);

  DS_ImageFileLink bumpImage;
  DS_HLSLEffectFile effectFile;
  MediaSpeedParam scroll{0.001f, 0.0f, 50};
  UINTSclaleTo<float> strength{0.002f, 0.0f, 25};
  UINTSclaleTo<float> bumpScale{-0.009f, 1.0f, 88};
  EffectRef effect;
  ComPtr<IDirect3DTexture9> bumpTexture;
  float aspect = 1.0f;

 private:
  void WritePositions(float width, float height);
};

class DS_FlameLight : public DS_2D_Light {
 public:
  static constexpr std::int32_t kVersion = 2;

  // Fire pattern ("common_res.dll", 7) and noise ("common_res.dll", 8).
  DS_FlameLight();

  // The base resources, the distortion (switched off when its effect is missing or lacks
  // the distortion's technique), the picture, then the fire bound with no mask.
  void LoadResources() override;
  // The 2D states of the distortion pass, the view size and the scene targets at the
  // back-buffer size. Not the plain light's activation: the resource manager's effects
  // are left as they are.
  void Activate() override;
  // With the distortion on: the scene target ended without clearing and its picture drawn
  // through the distortion. Then the placement's bars.
  void PostProcess() override;
  // The fire's clock, the camera, then the bump map's scroll.
  void Animate(float t) override;
  // The picture is asked for while the distortion is on (any value but 0).
  bool NeedsSceneTexture() override { return DistortionOn(); }
  // The picture, the view size, then the distortion quad sized to the picture.
  void ReloadImage() override;

  bool DistortionOn() const { return distortionOn.Get() != 0; }

  bool ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
  void WriteRecord(DS_IOF_Virtual& stream) const;
  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }

  MediaParamT<int> storedSwitch{1};
  MediaParamT<int> distortionOn{1};
  MediaParamT<unsigned int> storedValue{0u};
  DS_FireFX fireFX;
  FlameEffect flameEffect;
};
