/*
 * Implements the moving-water effect. An observer on the angle keeps a unit direction current.
 * Update turns a 2 x 2 bump transform with the effect time. Bind fetches the bump texture that
 * Apply passes on with two scrolling directions, two shaping vectors, a normalized light vector,
 * the shadow strength and the colour. WriteRecord and ReadFields handle the eight parameters in
 * the same order, then the bump link, then the base record.
 */
#include "objects/screenfx/DS_WaterFX.h"

#include <cmath>
#include <numbers>

#include "document/DS_DocResManager.h"
#include "document/FirstImageTexture.h"
#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "slides/DS_2D_Light.h"
#include "document/RecordHeader.h"

namespace {

// The one key shared by the constructor and MainDrawsOnlyWhereTheMaskShows, so the check matches
// exactly the effect a new object starts with.
FileKey ShippedEffect() { return FileKey{u"common_res.dll", 90}; }

}  // namespace

DS_WaterFX::DS_WaterFX() {
  // Speed is raw x 0.02, so raw 50 is a speed of 1.
  speed.SetScale(0.02f, 0.0f);
  speed.SetRaw(50);
  scale.SetRaw(30);
  effectFile.SetKeyRaw(ShippedEffect());
  bumpMap.SetKeyRaw(FileKey{u"common_res.dll", 89});
  // Subscribes to the angle and computes the direction once, so a new effect starts with the
  // direction for the default 40 degrees.
  AttachObservers();
}

DS_WaterFX::DS_WaterFX(const DS_WaterFX& other)
    : DS_FX_Constructor(other),
      pFactor(other.pFactor),
      bumpScale(other.bumpScale),
      direction2Factor(other.direction2Factor),
      direction1Divisor(other.direction1Divisor),
      angle(other.angle),
      shadows(other.shadows),
      lightZ(other.lightZ),
      color(other.color),
      bumpMap(other.bumpMap),
      direction(other.direction) {
  // The array is copied element by element because a C array cannot be copied in the member
  // initializer list. The copy gets its own observers bound to itself rather than the source's.
  for (int i = 0; i < 4; ++i) bumpTransform[i] = other.bumpTransform[i];
  AttachObservers();
}

void DS_WaterFX::AttachObservers() {
  observers_.AttachFunCtrl2(angle, this, &DS_WaterFX::UpdateDirections);
  UpdateDirections();
}

void DS_WaterFX::UpdateDirections() {
  // The angle turns the x axis directly (counter-clockwise in the matrix's terms).
  const float phi = static_cast<float>(static_cast<int>(angle.Get()) * std::numbers::pi / 180.0);
  D3DXMATRIX rotation;
  D3DXMatrixRotationZ(&rotation, phi);
  const D3DXVECTOR4 axis(1, 0, 0, 0);
  // Only the x axis is turned, so direction becomes the first row of the rotation, (cos phi, sin
  // phi, 0, 0); w = 0 keeps any translation out.
  D3DXVec4Transform(&direction, &axis, &rotation);
}

void DS_WaterFX::Bind(const ComPtr<IDirect3DTexture9>& maskRef) {
  // The bump texture is taken before the base Bind so it is in place before the effect is bound.
  bumpTexture = FirstImageTexture(bumpMap);
  DS_FX_Constructor::Bind(maskRef);
}

void DS_WaterFX::Update(float t) {
  DS_FX_Constructor::Update(t);
  // The turning angle x is 4.5 x effect time radians: at time 1, x = 4.5. The four entries form b
  // times the rotation matrix [cos -sin; sin cos].
  const float u = EffectTime() * 0.5f;
  const float x = u * 9.0f;
  const float b = bumpScale.scaled();
  const float c = std::cos(x);
  const float s = std::sin(x);
  bumpTransform[0] = b * c;
  bumpTransform[1] = -b * s;
  bumpTransform[2] = b * s;
  bumpTransform[3] = b * c;
}

void DS_WaterFX::Apply(DS_2D_Light& renderer) {
  if (!effect) return;
  ID3DXEffect* e = effect.Get();
  // Both scrolling vectors point against the direction. The first shrinks as its divisor grows,
  // and the second grows with its factor.
  const float k1 = 0.5f / direction1Divisor.scaled();
  const float d1[2] = {-direction.x * k1, -direction.y * k1};
  const float k2 = 0.5f * direction2Factor.scaled();
  const float d2[2] = {-direction.x * k2, -direction.y * k2};
  // A pFactor of 0 makes these infinite or not-a-number; they are passed on as they are.
  const float a = pFactor.scaled();
  // Example with a = 0.5: f = 2 / 0.5 - 1 = 3 and h = (1.732 + 3) / (3 - 1), about 2.37, so P1 =
  // {-0.5, -1, -0.5} and P2 = {1, 2.37, 1}.
  const float f = 2.0f / a - 1.0f;
  const float h = (std::sqrt(f) + f) / (f - 1.0f);
  const float p1[3] = {a - 1.0f, -1.0f, a - 1.0f};
  const float p2[3] = {1.0f, h, 1.0f};
  // The light vector keeps x = 1 and y = 2 and takes z from lightZ. With z = 0 it normalizes to
  // about (0.447, 0.894, 0).
  const D3DXVECTOR3 light(1.0f, 2.0f, lightZ.scaled());
  D3DXVECTOR3 vhalf;
  D3DXVec3Normalize(&vhalf, &light);
  const float halfway[3] = {vhalf.x, vhalf.y, vhalf.z};
  float colour[3];
  ColorComponents(color.Get(), colour);
  e->SetTexture("BumpMap", bumpTexture.Get());
  e->SetFloatArray("BampTrans", bumpTransform, 4);
  e->SetFloatArray("P1", p1, 3);
  e->SetFloatArray("P2", p2, 3);
  e->SetFloat("Time", 2.0f * EffectTime());
  e->SetFloatArray("Direction1", d1, 2);
  e->SetFloatArray("Direction2", d2, 2);
  e->SetFloat("Shadows", shadows.scaled());
  e->SetFloatArray("Vhalf", halfway, 3);
  e->SetFloatArray("Color", colour, 3);
  ApplyCommon(renderer);
}

bool DS_WaterFX::MainDrawsOnlyWhereTheMaskShows() const {
  // True only while the effect link still holds the shipped key; any other file gives false.
  return effectFile.GetKey() == ShippedEffect();
}

std::unique_ptr<DS_FX_Constructor> DS_WaterFX::Clone() const { return std::make_unique<DS_WaterFX>(*this); }

void DS_WaterFX::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_WaterFX", 1);
  WriteParam(stream, pFactor);
  WriteParam(stream, bumpScale);
  WriteParam(stream, direction2Factor);
  WriteParam(stream, direction1Divisor);
  WriteParam(stream, angle);
  WriteParam(stream, shadows);
  WriteParam(stream, lightZ);
  WriteParam(stream, color);
  // When a resource manager is current, the bump picture is registered with it before its link is
  // written.
  if (CurrentResourceManager) CurrentResourceManager->RegisterImageForSave(bumpMap);
  DS_FileLink3::Write(stream, bumpMap);
  DS_FX_Constructor::WriteRecord(stream);
}

void DS_WaterFX::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  ReadParamNotify(stream, pFactor);
  ReadParamNotify(stream, bumpScale);
  ReadParamNotify(stream, direction2Factor);
  ReadParamNotify(stream, direction1Divisor);
  ReadParamRaw(stream, angle);
  ReadParamNotify(stream, shadows);
  ReadParamNotify(stream, lightZ);
  ReadParamRaw(stream, color);
  DS_FileLink3::Read(stream, bumpMap);
  DS_FX_Constructor::ReadRecord(stream);
}
