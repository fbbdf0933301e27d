// A glowing particle system: its particles are gathered into an off-screen glow map,
// the map is laid over the slide's picture tinted by a blend colour and strength, and
// the particles are drawn on top (see DS_GlowingObj). Concrete glows supply Clone.
//
// Record "DS_GlowEffectCtrl", version 1: String name, Int version, Int blend colour,
// UInt strength, then the complete "DS_FXParticleSystemCtrl" record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "document/MediaColor.h"
#include "document/UINTSclaleTo.h"
#include "objects/particles/DS_FXParticleSystemCtrl.h"
#include "platform/win32/com.h"

class DS_GlowEffectCtrl : public DS_FXParticleSystemCtrl {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_GlowEffectCtrl() = default;
  // The base, the colour and strength values and both textures (one more reference each).
  DS_GlowEffectCtrl(const DS_GlowEffectCtrl& other);
  ~DS_GlowEffectCtrl() override;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // A DS_GlowingObj over a clone.
  std::unique_ptr<DS_ABObj> CreateABObj() override;
  DS_GlowEffectCtrl* Clone() const override = 0;
  // The effect, then the first frame of the second picture as the glow texture and the
  // first frame of the picture as the sprite texture (null when a picture has no frame).
  void LoadEffect() override;
  // Called by the render object at the start of every update; nothing here.
  virtual void OnFrame() {}

  // The composite's tint: red, green and blue of the blend colour in 0..1 and the
  // strength as the fourth value.
  std::array<float, 4> BlendColorValue() const;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  // Colour and strength, then the nested effect record.
  void ReadFields(DS_IOF_Virtual& stream, std::uint32_t version);

  MediaColor blendColour{0};  // red in the low byte
  UINTSclaleTo<float> strength{0.01f, 0.0f, 100};  // percent
  ComPtr<IDirect3DTexture9> glowTexture;    // drawn into the glow map
  ComPtr<IDirect3DTexture9> spriteTexture;  // drawn on top
};
