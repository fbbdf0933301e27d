/*
 * Implements the travelling-waves effect. Observers on the angle and the mode recompute a wave
 * direction and a displacement direction whenever either changes, and the constructor and copy
 * constructor run them once. Apply hands both vectors to the effect with the inverse frequency,
 * the amplitude and the scaled time. The record stores mode as a plain ULong after the three
 * parameters, and reading takes them back in that order.
 */
#include "objects/screenfx/DS_WavesFX.h"

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "objects/screenfx/DS_DirectionBased.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "document/RecordHeader.h"

DS_WavesFX::DS_WavesFX() {
  speed.SetScale(1.0f, 0.0f);
  // Scale 1 with no offset, so raw 25 is a speed of 25.
  speed.SetRaw(25);
  effectFile.SetKeyRaw(FileKey{u"common_res.dll", 77});
  AttachObservers();
}

DS_WavesFX::DS_WavesFX(const DS_WavesFX& other)
    : DS_FX_Constructor(other),
      amplitude(other.amplitude),
      frequency(other.frequency),
      angle(other.angle),
      mode(other.mode),
      direction(other.direction),
      normal(other.normal) {
  // The copy subscribes its own observers rather than sharing the source's, so changes to its
  // angle or mode update only its vectors.
  AttachObservers();
}

void DS_WavesFX::AttachObservers() {
  observers_.AttachFunCtrl2(angle, this, &DS_WavesFX::UpdateDirections);
  observers_.AttachFunCtrl2(mode, this, &DS_WavesFX::UpdateDirections);
  UpdateDirections();
}

void DS_WavesFX::UpdateDirections() {
  const int degrees = static_cast<int>(angle.Get());
  direction = RotateByAngle(D3DXVECTOR4(1, 0, 0, 0), degrees);
  // Before the turn, mode 0 picks the y axis, across the x axis, and any other mode picks the
  // negative x axis, along it pointing back. Both vectors get the same turn by degrees.
  normal = RotateByAngle(mode.Get() == 0 ? D3DXVECTOR4(0, 1, 0, 0) : D3DXVECTOR4(-1, 0, 0, 0), degrees);
}

void DS_WavesFX::Apply(DS_2D_Light& renderer) {
  if (!effect) return;
  ID3DXEffect* e = effect.Get();
  // The wave direction is passed negated and the normal unchanged.
  const float d[2] = {-direction.x, -direction.y};
  const float n[2] = {normal.x, normal.y};
  e->SetFloatArray("direction", d, 2);
  e->SetFloatArray("direction_n", n, 2);
  e->SetFloat("frequency", 1.0f / frequency.scaled());
  e->SetFloat("amplitude", amplitude.scaled());
  e->SetFloat("time", EffectTime() * 0.08f);
  ApplyCommon(renderer);
}

std::unique_ptr<DS_FX_Constructor> DS_WavesFX::Clone() const { return std::make_unique<DS_WavesFX>(*this); }

void DS_WavesFX::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_WavesFX", 1);
  WriteParam(stream, amplitude);
  WriteParam(stream, frequency);
  WriteParam(stream, angle);
  // Mode is written as an unsigned 32-bit value rather than through WriteParam; ReadFields reads
  // it back with ReadParamRaw.
  stream.WriteULong(static_cast<std::uint32_t>(mode.Get()));
  DS_FX_Constructor::WriteRecord(stream);
}

void DS_WavesFX::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  ReadParamNotify(stream, amplitude);
  ReadParamNotify(stream, frequency);
  ReadParamRaw(stream, angle);
  ReadParamRaw(stream, mode);
  DS_FX_Constructor::ReadRecord(stream);
}
