/*
 * Stores the sway amplitude ahead of the nested picture record and, each frame, leans the picture
 * by the sway while pinning its bottom edge.
 */
#include "objects/pictures/DS_FlowerConstructor.h"

#include "document/DS_IOF_Virtual.h"
#include "objects/particles/Particle.h"
#include "document/RecordHeader.h"
#include "objects/SwayLean.h"

void DS_FlowerConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_FlowerConstructor", kVersion);
  stream.WriteFloat(amplitude);
  DS_StatObjConstructor::WriteRecord(stream);
}

void DS_FlowerConstructor::ReadFields(DS_IOF_Virtual& stream, std::uint32_t) {
  stream.ReadFloat(amplitude);
  DS_StatObjConstructor::ReadRecord(stream);
}

void DS_FlowerConstructor::UpdateParticle(ParticleRecord& p) {
  const float e = SwayLean(localTime, p.velocity.y, amplitude);
  const D3DXVECTOR3 leaned(e, 1.0f, 0.0f);
  D3DXVec3TransformCoord(&p.yAxis, &leaned, &rotation);
  const D3DXVECTOR3 c = Centre();
  // The leaned y axis is the unleaned one plus e times the x axis, so moving the centre by minus e
  // times halfHeight along the x axis keeps the edge at position plus yAxis times halfHeight where
  // it was.
  p.position.x = c.x - p.xAxis.x * p.halfHeight * e;
  p.position.y = c.y - p.xAxis.y * p.halfHeight * e;
}
