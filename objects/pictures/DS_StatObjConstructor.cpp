/*
 * Places a still picture as one particle. InitParticle centres it on the placement's centre, sizes
 * and colours it, turns it by the angle and rewrites the hit rectangle to the turned outline. The
 * rotation it stores is read by subclasses when they move the particle. The record holds the
 * placement, the angle and the base sprite record; old version 1 records also carry two flip
 * values.
 */
#include "objects/pictures/DS_StatObjConstructor.h"

#include <cmath>

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "document/RoundToInt.h"
#include "objects/particles/DS_SpriteArrayObj.h"
#include "objects/particles/Particle.h"
#include "objects/particles/ParticleKinds.h"
#include "objects/PlacementRect.h"
#include "objects/Radians.h"
#include "document/RecordHeader.h"

namespace {

// A point in the z = 0 plane, transformed with the perspective divide that TransformCoord applies.
D3DXVECTOR3 Transformed(float x, float y, const D3DXMATRIX& m) {
  const D3DXVECTOR3 v(x, y, 0.0f);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

}  // namespace

D3DXMATRIX PictureRotation(unsigned int angleDegrees) {
  D3DXMATRIX m;
  // The angle is negated so that, with y pointing down on screen, the turn appears
  // counter-clockwise. Example: 90 degrees gives -pi/2, which maps (1,0) to (0,-1) and (0,1) to
  // (1,0).
  D3DXMatrixRotationZ(&m, static_cast<float>(angleDegrees) * -kPi / 180.0f);
  return m;
}

DS_StatObjConstructor::DS_StatObjConstructor() { D3DXMatrixIdentity(&rotation); }

DS_StatObjConstructor::DS_StatObjConstructor(const DS_StatObjConstructor& other)
    : DS_ParticleSystemCtrl(other), placement(other.placement), angle(other.angle), rotation(other.rotation) {}

DS_StatObjConstructor::~DS_StatObjConstructor() = default;

std::unique_ptr<DS_ABObj> DS_StatObjConstructor::CreateABObj() {
  std::unique_ptr<DS_ABObj> object = DS_ParticleSystemCtrl::CreateABObj();
  // The base's render object is treated as a DS_SpriteArrayObj to set its handle flag.
  static_cast<DS_SpriteArrayObj&>(*object).handleFlag = 1;
  return object;
}

ScreenQuad DS_StatObjConstructor::GetScreenQuad() const {
  return PlacementQuad(placement);
}

bool DS_StatObjConstructor::HitTest(float x, float y) {
  return PlacementHit(placement, x, y);
}

D3DXVECTOR3 DS_StatObjConstructor::Centre() const {
  return {static_cast<float>(placement.extraA.Get()), static_cast<float>(placement.extraB.Get()), 0.0f};
}

void DS_StatObjConstructor::InitParticle(ParticleRecord& p) {
  p.position.x = static_cast<float>(placement.extraA.Get());
  p.position.y = static_cast<float>(placement.extraB.Get());

  ParticleKinds::SetHalfSizesFromSize(*this, p);
  ParticleColour(*this, p);

  // The rotation is rebuilt for every placed particle, so later angle changes take effect at the
  // next InitParticle.
  rotation = PictureRotation(angle.Get());
  p.xAxis = Transformed(1.0f, 0.0f, rotation);
  p.yAxis = Transformed(0.0f, 1.0f, rotation);

  // The bounding box of the turned picture.
  const float ax = std::fabs(p.xAxis.x * p.halfWidth);
  const float bx = std::fabs(p.yAxis.x * p.halfHeight);
  const float ay = std::fabs(p.yAxis.y * p.halfHeight);
  const float by = std::fabs(p.xAxis.y * p.halfWidth);
  const float cx = p.position.x, cy = p.position.y;
  // Values are truncated to whole pixels before being stored raw.
  placement.left.SetRaw(TruncToInt32(cx - ax - bx));
  placement.right.SetRaw(TruncToInt32(cx + ax + bx));
  placement.top.SetRaw(TruncToInt32(cy - ay - by));
  placement.bottom.SetRaw(TruncToInt32(cy + ay + by));
}

void DS_StatObjConstructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_StatObjConstructor", kVersion);
  WriteFields(stream);
}

void DS_StatObjConstructor::WriteFields(DS_IOF_Virtual& stream) const {
  placement.Write(stream);
  stream.WriteUInt(angle.Get());
  DS_BaseSpriteProp::WriteRecord(stream);
}

void DS_StatObjConstructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, static_cast<std::uint32_t>(ReadRecordHeader(stream)));
}

// Must read in WriteFields' order: placement, angle, then the base record.
void DS_StatObjConstructor::ReadFields(DS_IOF_Virtual& stream, std::uint32_t version) {
  placement.Read(stream);
  ReadParamRaw(stream, angle);
  // Only version 1 records carry the two flip values. Version 2, which WriteFields produces, goes
  // straight on to the base record.
  if (static_cast<std::int32_t>(version) < 2) {
    ReadParamRaw(stream, flipV);
    ReadParamRaw(stream, flipU);
  }
  DS_BaseSpriteProp::ReadRecord(stream);
}
