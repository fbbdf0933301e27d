/*
 * Reads and writes the falling-leaf description in one fixed order, with the base record last. It
 * makes each render object over its own heap copy, passed as the render object's constructor
 * argument.
 */
#include "objects/models/DS_3D_in_2D_array_Constructor.h"

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "objects/models/DS_3D_in_2D_array.h"
#include "document/RecordHeader.h"

void DS_3D_in_2D_array_Constructor::ReadFields(DS_IOF_Virtual& stream, int) {
  stream.ReadString(name);
  ReadParamRaw(stream, count);
  mesh = DocResource::ReadNamed(stream);
  texture = DocResource::ReadNamed(stream);
  ReadParamRaw(stream, drift.size);
  ReadParamRaw(stream, drift.speed);
  ReadParamRaw(stream, drift.sway);
  ReadParamRaw(stream, drift.turnRate);
  ReadParamRaw(stream, drift.spin);
  std::uint32_t angle = 0;
  stream.ReadUInt(angle);
  // The direction goes through SetDirection rather than a raw store; Write emits directionAngle
  // back.
  drift.SetDirection(angle);
  ReadRecord(stream);
}

void DS_3D_in_2D_array_Constructor::Write(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_3D_in_2D_array_Constructor", kVersion);
  stream.WriteString(name);
  WriteParam(stream, count);
  stream.WriteResource(mesh);
  stream.WriteResource(texture);
  WriteParam(stream, drift.size);
  WriteParam(stream, drift.speed);
  WriteParam(stream, drift.sway);
  WriteParam(stream, drift.turnRate);
  WriteParam(stream, drift.spin);
  stream.WriteUInt(drift.directionAngle);
  WriteRecord(stream);
}

std::unique_ptr<DS_ABObj> DS_3D_in_2D_array_Constructor::CreateABObj() {
  // Each call makes a new copy, so two render objects made by separate calls do not share one
  // description.
  return std::make_unique<DS_3D_in_2D_array>(new DS_3D_in_2D_array_Constructor(*this));
}
