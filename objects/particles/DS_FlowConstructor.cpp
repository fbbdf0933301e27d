/*
 * Moves flowing particles across the rectangle. The angle listener recomputes the flow direction,
 * the sideways direction and the orientation matrix whenever it fires. InitParticle places a
 * particle at random with a random drift value. UpdateParticle moves it by its size-scaled flow
 * plus drift and turn-back corrections, then wraps it or turns it back at the rectangle's sides
 * and sets the mirrored axes. The record is written and read field by field in one fixed order.
 */
#include "objects/particles/DS_FlowConstructor.h"

#include <cmath>

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "objects/particles/Particle.h"
#include "objects/particles/ParticleKinds.h"
#include "slides/DS_2D_Light.h"
#include "document/RecordHeader.h"

using ParticleKinds::Rnd;

// AttachObserver fires the listener once, so a fresh description has its direction and orientation
// before any particle moves.
DS_FlowConstructor::DS_FlowConstructor() { AttachObserver(); }

DS_FlowConstructor::DS_FlowConstructor(const DS_FlowConstructor& other)
    : DS_ParticleSystemCtrl(other),
      angle(other.angle),
      sideways(other.sideways),
      driftRate(other.driftRate),
      flowSpeed(other.flowSpeed),
      orientationMode(other.orientationMode) {
  // angleListener is not taken from other but built with this, so the listener here watches this
  // object's angle and calls back into this object.
  AttachObserver();
}

void DS_FlowConstructor::AttachObserver() {
  // Make keeps the listener in angleListener; it is bound to angle and to SetDirectionAngle on
  // this object.
  auto* listener = angleListener.Make<DS_FunLightCtrl<unsigned int, DS_FlowConstructor>>(
      &angle, &DS_FlowConstructor::SetDirectionAngle, this);
  // Fired by hand once, so direction, sidewaysDirection and orientation are derived now and not
  // only at the first angle change.
  listener->OnChanged(nullptr);
}

void DS_FlowConstructor::SetDirectionAngle(unsigned int angleDegrees) {
  // Screen y grows downwards, so the rotation uses 360 - angle: an angle of 270 gives a = 90, and
  // the flow (flowSpeed, 0) turns to (0, flowSpeed), straight down the screen.
  const int a = static_cast<int>(360u - angleDegrees);
  const float radians = static_cast<float>(a * 3.1415927410125732 / 180.0);
  orientation = ParticleKinds::RotationZ(radians);
  // Only direction carries flowSpeed; sidewaysDirection stays a unit vector. Both are computed
  // only here, so a new flowSpeed shows only once this runs again.
  const D3DXVECTOR4 along(flowSpeed, 0.0f, 0.0f, 0.0f);
  const D3DXVECTOR4 across(0.0f, 1.0f, 0.0f, 0.0f);
  D3DXVec4Transform(&direction, &along, &orientation);
  D3DXVec4Transform(&sidewaysDirection, &across, &orientation);
}

void DS_FlowConstructor::SetParticleSize(ParticleRecord& p) const {
  ParticleKinds::SetHalfSizesFromSize(*this, p);
  ParticleColour(*this, p);
  // Modes 2 and 3 fall to default and keep the axes as they are, because UpdateParticle sets them
  // from the motion every step.
  switch (orientationMode.Get()) {
    case kAlongFlow:
      p.xAxis = ParticleKinds::TransformCoord(D3DXVECTOR3(1.0f, 0.0f, 0.0f), orientation);
      p.yAxis = ParticleKinds::TransformCoord(D3DXVECTOR3(0.0f, 1.0f, 0.0f), orientation);
      break;
    case kUpright:
      p.xAxis = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
      p.yAxis = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
      break;
    default:
      break;
  }
}

void DS_FlowConstructor::InitParticle(ParticleRecord& p) {
  // The drift value, kept in velocity z, later scales the sideways direction.
  const float j = 2.0f * Rnd() - 1.0f;
  // Zero corrections, so a new particle has no turn-back in force.
  p.extraVelocity = D3DXVECTOR3();
  p.velocity = D3DXVECTOR3(0.0f, 0.0f, j);
  p.position = RandomPointInRect(*this);
  SetParticleSize(p);
}

void DS_FlowConstructor::UpdateParticle(ParticleRecord& p) {
  const float j = p.velocity.z;
  const float s = sideways.scaled();
  const float sf = p.sizeFactor;
  float& ex = p.extraVelocity.x;
  float& ey = p.extraVelocity.y;
  float& x = p.position.x;
  float& y = p.position.y;
  // Worked: flow (100, 0), sideways (0, 1), j = 0.5, s = 3, size factor 2, no corrections gives dx
  // = (0 + 100) x 2 = 200 and dy = (1 x 0.5 x 3 + 0) x 2 = 3.
  const float dx = ((sidewaysDirection.x * j * s + direction.x) * sf) + ex;
  const float dy = ((sidewaysDirection.y * j * s + direction.y) * sf) + ey;
  x = x + step * dx;
  y = y + step * dy;

  const float l = GetLeftPixels(), r = GetRightPixels();
  const float t = GetTopPixels(), b = GetBottomPixels();
  // The rectangle spans the view from top to bottom, so a vertical exit wraps instead of turning
  // back.
  if (relTop <= 0.0f && relBottom >= 1.0f) {
    // Re-enter on the opposite side.
    if (ParticleBounds::OutBottom(*this, p)) {
      // Shifted by the rectangle height plus the sprite height: with t = 0, b = 600 and half
      // height 10, y = 611 becomes 611 - 600 - 20 = -9.
      y = y - (b - t) - 2.0f * p.halfHeight;
      x = RandomInRange(l, r);
    } else if (ParticleBounds::OutTop(*this, p)) {
      y = y + (b - t) + 2.0f * p.halfHeight;
      x = RandomInRange(l, r);
    }
  } else {
    // A turn-back lasts as long as the uncorrected motion stays the same.
    if (ey != 2.0f * dy && ey != 0.0f) ey = 0.0f;
    // The check above keeps a correction only while it equals twice the full motion. With an
    // uncorrected dy of 5, a bottom hit sets ey = -10, so the next dy is 5 - 10 = -5 and ey = 2 x
    // -5 is kept. Once the drift changes the uncorrected part, ey is dropped. The sprite's edge is
    // tested, and the position is put 1 pixel inside so the next step is not another hit.
    if (b < y + p.halfHeight) {
      // Subtracting twice dy mirrors the motion: 5 becomes 5 - 10 = -5 on the next step.
      ey = ey - 2.0f * dy;
      y = b - p.halfHeight - 1.0f;
    } else if (ParticleBounds::OutTopSimple(*this, p)) {
      ey = ey - 2.0f * dy;
      y = t + p.halfHeight + 1.0f;
    }
  }
  // Same choice for the horizontal axis: a rectangle spanning the full view width wraps, any other
  // turns back.
  if (relLeft <= 0.0f && relRight >= 1.0f) {
    if (ParticleBounds::OutLeft(*this, p)) {
      x = x + (r - l) + 2.0f * p.halfWidth;
      y = RandomInRange(t, b);
    } else if (ParticleBounds::OutRight(*this, p)) {
      x = x - (r - l) - 2.0f * p.halfWidth;
      y = RandomInRange(t, b);
    }
  } else {
    // The same keep-or-drop rule as for ey, applied to the horizontal correction.
    if (ex != 2.0f * dx && ex != 0.0f) ex = 0.0f;
    if (l > x - p.halfWidth) {
      ex = ex - 2.0f * dx;
      x = l + p.halfWidth + 1.0f;
    } else if (ParticleBounds::OutRightSimple(*this, p)) {
      ex = ex - 2.0f * dx;
      x = r - p.halfWidth - 1.0f;
    }
  }

  // Uses the sign of the full motion, corrections included, so a turned-back particle faces its
  // new way; a dx of positive zero leaves it unmirrored.
  if (orientationMode.Get() == kMirrorByHorizontalMotion) {
    p.xAxis = D3DXVECTOR3(std::copysign(1.0f, dx), 0.0f, 0.0f);
    p.yAxis = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  } else if (orientationMode.Get() == kMirrorByVerticalMotion) {
    p.xAxis = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    p.yAxis = D3DXVECTOR3(0.0f, std::copysign(1.0f, dy), 0.0f);
  }

  // With drift rate q the drift value gets a chance to change once every 1/q local-time units, and
  // only on an odd draw: q = 0.25 gives a chance every 4 units. A rate of 0 skips the division and
  // never redraws.
  const float q = driftRate.scaled();
  if (q != 0.0f && 1.0f / q < localTime - p.timer) {
    // The timer restarts even when the draw fails, so the next chance is another 1/q away.
    p.timer = localTime;
    if (ParticleKinds::OddDraw()) p.velocity.z = 2.0f * Rnd() - 1.0f;
  }
}

// The field order must match ReadFields exactly: angle, sideways, drift rate, flow speed, mode,
// then the base record.
void DS_FlowConstructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_FlowConstructor", kVersion);
  WriteParam(stream, angle);
  WriteParam(stream, sideways);
  WriteParam(stream, driftRate);
  stream.WriteFloat(flowSpeed);
  stream.WriteULong(static_cast<std::uint32_t>(orientationMode.Get()));
  DS_BaseSpriteProp::WriteRecord(stream);
}

void DS_FlowConstructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

void DS_FlowConstructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t version) {
  ReadParamRaw(stream, angle);
  ReadParamRaw(stream, sideways);
  ReadParamRaw(stream, driftRate);
  stream.ReadFloat(flowSpeed);
  // A version-1 record has no mode item and leaves orientationMode as it was before reading.
  if (version >= 3) {
    ReadParamRaw(stream, orientationMode);
  } else if (version == 2) {
    std::uint32_t alongFlow = 0;
    stream.ReadULong(alongFlow);
    // A nonzero version-2 flag maps to the along-flow mode and zero to upright.
    orientationMode.SetRaw(alongFlow != 0 ? kAlongFlow : kUpright);
  }
  DS_BaseSpriteProp::ReadRecord(stream);
}
