/*
 * Implements the pulsing light. LightLevel turns the effect time into a level between 0 and 1
 * according to the mode. Apply scales that level by the amplitude, passes it as "multiplier" and
 * then does the common draw.
 */
#include "objects/screenfx/DS_LightFX.h"

#include <cmath>

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "document/ValueNoise.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "document/RecordHeader.h"

DS_LightFX::DS_LightFX() {
  speed.SetScale(1.0f, 0.0f);
  speed.SetRaw(40);
  effectFile.SetKeyRaw(FileKey{u"common_res.dll", 76});
}

float DS_LightFX::LightLevel() const {
  const float te = EffectTime();
  // Noise is sampled ten times faster than the time advances and moved from -1..1 into 0..1.
  if (mode.Get() >= 2) return static_cast<float>((FractalNoise1D(te * 10.0f, 75.0, 0.5, 2) + 1.0) * 0.5);
  const float s = std::sin(te * 0.2f);
  float level = (s + 1.0f) * 0.5f;
  // For example, a sine level of 0.6 becomes 1 and a level of 0.4 becomes 0.
  if (mode.Get() == 1) level = level > 0.5f ? 1.0f : 0.0f;
  return level;
}

void DS_LightFX::Apply(DS_2D_Light& renderer) {
  if (!effect) return;
  // With the default amplitude raw 40 (0.4), a level of 0.5 gives a multiplier of 0.2.
  effect.Get()->SetFloat("multiplier", amplitude.scaled() * LightLevel());
  ApplyCommon(renderer);
}

std::unique_ptr<DS_FX_Constructor> DS_LightFX::Clone() const { return std::make_unique<DS_LightFX>(*this); }

void DS_LightFX::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_LightFX", 1);
  WriteParam(stream, amplitude);
  stream.WriteULong(static_cast<std::uint32_t>(mode.Get()));
  DS_FX_Constructor::WriteRecord(stream);
}

void DS_LightFX::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  ReadParamNotify(stream, amplitude);
  ReadParamRaw(stream, mode);
  DS_FX_Constructor::ReadRecord(stream);
}
