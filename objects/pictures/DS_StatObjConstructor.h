// A picture on a slide: one still picture (or picture sequence, which the sprite render
// object plays) drawn as a single sprite centred on a point of the view, scaled and turned
// by an angle. Its hit rectangle follows the turned outline and is rewritten whenever a
// particle is placed.
//
// Record "DS_StatObjConstructor", version 2: String name, Int version, the placement
// rectangle (six ULongs: left, right, top, bottom, centre x, centre y), UInt angle,
// [version 1 only: ULong flip V, ULong flip U], then the "DS_BaseSpriteProp" record.
#pragma once

#include <cstdint>
#include <memory>

#include "document/MediaRectangle.h"
#include "objects/particles/DS_ParticleSystemCtrl.h"
#include "platform/d3dx9/d3dx9math.h"

class DS_StatObjConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::int32_t kVersion = 2;

  DS_StatObjConstructor();
  // Every value: the base part, all six placement values, the angle (fresh observers and
  // history) and the rotation.
  DS_StatObjConstructor(const DS_StatObjConstructor& other);
  ~DS_StatObjConstructor() override;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // The sprite render object, with its handle flag set.
  std::unique_ptr<DS_ABObj> CreateABObj() override;
  // The hit rectangle as a quad: (left, bottom), (left, top), (right, bottom), (right, top).
  ScreenQuad GetScreenQuad() const override;
  // Whether the back-buffer point, mapped into view pixels, lies in the hit rectangle.
  bool HitTest(float x, float y) override;
  // Centres the particle on the picture's centre, sizes and turns it, and rewrites the hit
  // rectangle from it.
  void InitParticle(ParticleRecord& particle) override;
  DS_ParticleSystemCtrl* Clone() const override { return new DS_StatObjConstructor(*this); }

  void WriteRecord(DS_IOF_Virtual& stream) const;
  // Placement, angle and the base record (what follows the class name and version).
  void WriteFields(DS_IOF_Virtual& stream) const;
  // A nested record: class name and version (not compared), then the fields.
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::uint32_t version);

  // The picture's centre in view pixels.
  D3DXVECTOR3 Centre() const;

  MediaRectangle placement;  // hit rectangle; extraA, extraB: centre x, y
  MediaParamT<unsigned int> angle{0};  // degrees
  D3DXMATRIX rotation;  // turn of the angle, rebuilt at every placement
};

// The turn of a picture by angle degrees: counter-clockwise as seen on the screen (y
// downwards), so at 90 degrees the picture's x axis points up.
D3DXMATRIX PictureRotation(unsigned int angleDegrees);
