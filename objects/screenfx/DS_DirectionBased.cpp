/*
 * Keeps a unit direction vector in step with an angle parameter. The vector is rebuilt when the
 * object is made and whenever the angle's observer fires.
 */
#include "objects/screenfx/DS_DirectionBased.h"

#include <numbers>

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "document/RecordHeader.h"

D3DXVECTOR4 RotateByAngle(const D3DXVECTOR4& axis, int angleDegrees) {
  // Example: angle 90 gives phi = 270 degrees, which turns (1,0,0,0) into (0,-1,0,0); angle 0
  // leaves it at (1,0,0,0).
  const float phi = static_cast<float>((360.0 - angleDegrees) * std::numbers::pi / 180.0);
  D3DXMATRIX rotation;
  D3DXMatrixRotationZ(&rotation, phi);
  D3DXVECTOR4 out;
  D3DXVec4Transform(&out, &axis, &rotation);
  return out;
}

DS_DirectionBased::DS_DirectionBased() { AttachObservers(); }

DS_DirectionBased::DS_DirectionBased(const DS_DirectionBased& other)
    : DS_FX_Constructor(other), amount(other.amount), angle(other.angle), direction(other.direction) {
  // Observers are attached afresh so the copy's callback updates the copy and its direction is
  // recomputed.
  AttachObservers();
}

void DS_DirectionBased::AttachObservers() {
  // Every angle change recomputes the direction; the call right after sets it for the current
  // angle.
  observers_.AttachFunCtrl2(angle, this, &DS_DirectionBased::UpdateDirections);
  UpdateDirections();
}

void DS_DirectionBased::UpdateDirections() {
  direction = RotateByAngle(D3DXVECTOR4(1, 0, 0, 0), static_cast<int>(angle.Get()));
}

void DS_DirectionBased::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_DirectionBased", 1);
  WriteParam(stream, amount);
  WriteParam(stream, angle);
  DS_FX_Constructor::WriteRecord(stream);
}

void DS_DirectionBased::ReadRecord(DS_IOF_Virtual& stream) {
  // The header's version is passed on but ReadFields ignores it.
  ReadFields(stream, ReadRecordHeader(stream));
}

// Must mirror WriteRecord: amount, angle, then the base record.
void DS_DirectionBased::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  ReadParamNotify(stream, amount);
  ReadParamRaw(stream, angle);
  DS_FX_Constructor::ReadRecord(stream);
}
