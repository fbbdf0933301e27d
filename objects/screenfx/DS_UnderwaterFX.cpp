/*
 * Implements the underwater wobble. The constructor sets the speed and the shipped effect key.
 * Apply turns amplitude, an aspect-corrected frequency and a scaled time into effect parameters
 * before the common draw. The record functions write and read amplitude and frequency in the same
 * order, ahead of the base record.
 */
#include "objects/screenfx/DS_UnderwaterFX.h"

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "document/RecordHeader.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "slides/DS_2D_Light.h"

DS_UnderwaterFX::DS_UnderwaterFX() {
  // Scale 1 with no offset, so raw 25 is a speed of 25.
  speed.SetScale(1.0f, 0.0f);
  speed.SetRaw(25);
  effectFile.SetKeyRaw(FileKey{u"common_res.dll", 88});
}

void DS_UnderwaterFX::Apply(DS_2D_Light& renderer) {
  if (!effect) return;
  ID3DXEffect* e = effect.Get();
  const float a = PictureRatio(renderer);
  const float f = 1.0f / frequency.scaled();
  // The x frequency is multiplied by the picture's width-to-height ratio: with f = 10 and a 16:10
  // picture, a = 1.6 and the array is {16, 10}.
  const float freq[2] = {f * a, f};
  e->SetFloatArray("frequency", freq, 2);
  e->SetFloat("amplitude", amplitude.scaled());
  e->SetFloat("time", EffectTime() * 0.08f);
  ApplyCommon(renderer);
}

std::unique_ptr<DS_FX_Constructor> DS_UnderwaterFX::Clone() const {
  return std::make_unique<DS_UnderwaterFX>(*this);
}

void DS_UnderwaterFX::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_UnderwaterFX", 1);
  WriteParam(stream, amplitude);
  WriteParam(stream, frequency);
  DS_FX_Constructor::WriteRecord(stream);
}

void DS_UnderwaterFX::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  ReadParamNotify(stream, amplitude);
  ReadParamNotify(stream, frequency);
  DS_FX_Constructor::ReadRecord(stream);
}

std::unique_ptr<DS_UnderwaterFX> DS_UnderwaterFX::ReadRecord(DS_IOF_Virtual& stream) {
  auto fx = std::make_unique<DS_UnderwaterFX>();
  // The header is read first and returns the version, which ReadFields takes but does not use.
  fx->ReadFields(stream, ReadRecordHeader(stream));
  return fx;
}

void DS_UnderwaterFX::CopyFrom(const DS_UnderwaterFX& source) {
  DS_FX_Constructor::CopyFrom(source);
  amplitude.CopyFrom(source.amplitude);
  frequency.CopyFrom(source.frequency);
}
