/*
 * Implements the back-and-forth move. Update computes the shift for the current time from the
 * direction and the amount. Apply only passes that shift on, so Update must run before Apply for
 * the shift to match the frame.
 */
#include "objects/screenfx/DS_MoveFX.h"

#include <cmath>

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "document/ValueNoise.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "document/RecordHeader.h"

DS_MoveFX::DS_MoveFX() {
  speed.SetScale(0.02f, 0.0f);
  speed.SetRaw(50);
  // 50 x 0.0002 gives an amount of 0.01.
  amount.SetScale(0.0002f, 0.0f);
  amount.SetRaw(50);
  effectFile.SetKeyRaw(FileKey{u"common_res.dll", 91});
}

void DS_MoveFX::Update(float t) {
  speed.Advance(t);
  const float te = EffectTime();
  // Only mode 1 uses noise; every other mode uses the sine.
  const float a = mode.Get() == 1 ? static_cast<float>(FractalNoise1D(te * 50.0f, 75.0, 0.5, 1)) : std::sin(te);
  const float b = a * amount.scaled();
  // For example, angle 0 gives direction (1, 0), and at time pi/2 the shift is (0.01, 0). Angle 90
  // gives direction (0, -1) and a shift of (0, -0.01).
  shift[0] = direction.x * b;
  shift[1] = direction.y * b;
}

void DS_MoveFX::Apply(DS_2D_Light& renderer) {
  if (!effect) return;
  effect.Get()->SetFloatArray("Direction", shift, 2);
  ApplyCommon(renderer);
}

std::unique_ptr<DS_FX_Constructor> DS_MoveFX::Clone() const { return std::make_unique<DS_MoveFX>(*this); }

void DS_MoveFX::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_MoveFX", 1);
  stream.WriteULong(static_cast<std::uint32_t>(mode.Get()));
  // The DS_DirectionBased record in turn nests the DS_FX_Constructor record.
  DS_DirectionBased::WriteRecord(stream);
}

void DS_MoveFX::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  ReadParamRaw(stream, mode);
  DS_DirectionBased::ReadRecord(stream);
}
