// Abstract base of screen effects that work along a direction given as an angle in
// degrees: it keeps the direction vector current through an observer of the angle, and
// an amount that sizes the effect. No effect link of its own.
//
// Record "DS_DirectionBased", version 1: UInt amount raw, UInt angle, then the
// DS_FX_Constructor record.
#pragma once

#include "document/ControlHolder.h"
#include "objects/screenfx/DS_FX_Constructor.h"
#include "platform/d3dx9/d3dx9math.h"

// axis (a row vector) turned by RotZ((360 - angleDegrees) x pi / 180): the unit x axis
// gives (cos a, -sin a).
D3DXVECTOR4 RotateByAngle(const D3DXVECTOR4& axis, int angleDegrees);

class DS_DirectionBased : public DS_FX_Constructor {
 public:
  DS_DirectionBased();
  // Copies the values; the copy observes its own angle and recomputes its direction.
  DS_DirectionBased(const DS_DirectionBased& other);

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }

  // direction = (1, 0, 0, 0) turned by the angle.
  void UpdateDirections();

  void WriteRecord(DS_IOF_Virtual& stream) const;
  // Reads the class name and version (not compared), then ReadFields.
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  UINTSclaleTo<float> amount{1.0f, 0.0f, 0};
  MediaParamT<unsigned int> angle{0u};
  D3DXVECTOR4 direction{1, 0, 0, 0};

 private:
  void AttachObservers();
  ControlHolder observers_{this};
};
