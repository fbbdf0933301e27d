/*
 * Holds a glow's blend colour, strength and two textures. It loads the textures after the base
 * effect, turns the colour and strength into the composite's four floats, and writes and reads its
 * record around the nested effect record. The render object reads these fields while drawing.
 */
#include "objects/pictures/DS_GlowEffectCtrl.h"

#include "document/DS_IOF_Virtual.h"
#include "document/FirstImageTexture.h"
#include "document/MediaParamIO.h"
#include "objects/pictures/DS_GlowingObj.h"
#include "document/RecordHeader.h"

// The blend colour is rebuilt from the other's value, not copied as a whole; the textures are
// shared, one more reference each.
DS_GlowEffectCtrl::DS_GlowEffectCtrl(const DS_GlowEffectCtrl& other)
    : DS_FXParticleSystemCtrl(other),
      blendColour(other.blendColour.Get()),
      strength(other.strength),
      glowTexture(other.glowTexture),
      spriteTexture(other.spriteTexture) {}

DS_GlowEffectCtrl::~DS_GlowEffectCtrl() {
  glowTexture.Reset();
  spriteTexture.Reset();
}

std::unique_ptr<DS_ABObj> DS_GlowEffectCtrl::CreateABObj() { return std::make_unique<DS_GlowingObj>(Clone()); }

void DS_GlowEffectCtrl::LoadEffect() {
  DS_FXParticleSystemCtrl::LoadEffect();
  // The glow texture comes from the second picture and the sprite texture from the first, matching
  // the gather and sprite passes.
  glowTexture = FirstImageTexture(secondPicture);
  spriteTexture = FirstImageTexture(picture);
}

// Example: colour 0x00FF8000 gives red 0, green 128/255 (about 0.502) and blue 1.0, with the
// scaled strength as alpha.
std::array<float, 4> DS_GlowEffectCtrl::BlendColorValue() const {
  const ULONG c = blendColour.Get();
  return {static_cast<float>(c & 0xFFu) / 255.0f, static_cast<float>((c >> 8) & 0xFFu) / 255.0f,
          static_cast<float>((c >> 16) & 0xFFu) / 255.0f, strength.scaled()};
}

void DS_GlowEffectCtrl::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_GlowEffectCtrl", kVersion);
  stream.WriteInt(static_cast<std::int32_t>(blendColour.Get()));
  stream.WriteUInt(strength.Get());
  DS_FXParticleSystemCtrl::WriteRecord(stream);
}

void DS_GlowEffectCtrl::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, static_cast<std::uint32_t>(ReadRecordHeader(stream)));
}

// The version is ignored; the order must mirror WriteRecord: colour, strength, then the effect
// record.
void DS_GlowEffectCtrl::ReadFields(DS_IOF_Virtual& stream, std::uint32_t) {
  ReadParamRaw(stream, blendColour);
  ReadParamNotify(stream, strength);
  DS_FXParticleSystemCtrl::ReadRecord(stream);
}
