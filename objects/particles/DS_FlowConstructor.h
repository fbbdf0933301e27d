// Flowing particles: sprites streaming across the rectangle in one direction (leaves in a
// current, snow, bubbles) with a random sideways drift. Larger particles move faster.
// When the rectangle spans the whole view in an axis, particles leaving on one side
// re-enter on the other; otherwise they turn back at its sides.
//
// Record "DS_FlowConstructor", version 3: UInt angle, UInt sideways, UInt drift rate,
// Float flow speed, ULong orientation mode (version 2: a ULong flag for mode 1; version
// 1: no item), then the "DS_BaseSpriteProp" record.
//
// A particle keeps its drift value (in [-1, 1]) in velocity z and its turn-back
// corrections in extra velocity x and y.
#pragma once

#include <cstdint>

#include "document/ControlHolder.h"
#include "document/MediaParamT.h"
#include "document/UINTSclaleTo.h"
#include "objects/particles/DS_ParticleSystemCtrl.h"

class DS_FlowConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::int32_t kVersion = 3;

  // Sprite orientation modes.
  static constexpr int kUpright = 0;
  static constexpr int kAlongFlow = 1;
  static constexpr int kMirrorByHorizontalMotion = 2;
  static constexpr int kMirrorByVerticalMotion = 3;

  DS_FlowConstructor();
  // Copies the values, then observes its own angle, so the copy's direction matches its
  // angle and flow speed.
  DS_FlowConstructor(const DS_FlowConstructor& other);

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  DS_ParticleSystemCtrl* Clone() const override { return new DS_FlowConstructor(*this); }

  void InitParticle(ParticleRecord& particle) override;
  void UpdateParticle(ParticleRecord& particle) override;

  // Derives the direction, the sideways direction and the orientation matrix from an
  // angle in degrees (counter-clockwise on the screen, 0 to the right) and the flow speed.
  void SetDirectionAngle(unsigned int angleDegrees);
  // Half sizes from the size factor, the colour, and the axes of the orientation mode.
  void SetParticleSize(ParticleRecord& particle) const;

  void WriteRecord(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  MediaParamT<unsigned int> angle{0};
  MediaFloat<unsigned int> sideways{3.0f, 0.0f, 0};    // largest drift, pixels per step unit
  MediaFloat<unsigned int> driftRate{0.25f, 0.0f, 0};  // drift changes per local-time unit
  float flowSpeed = 0.0f;                               // pixels per step unit
  MediaParamT<int> orientationMode{kUpright};
  ControlHolder angleListener{this};
  D3DXVECTOR4 direction;
  D3DXVECTOR4 sidewaysDirection;
  D3DXMATRIX orientation;

 private:
  void AttachObserver();
};
