/*
 * Reads, writes and runs the slide camera. Animate advances the speed clock. Once camera time
 * reaches endTime, PickNextTarget starts a new move from the previous target. MoveFraction eases
 * between the from and to points, and the resulting zoom and pan go to TheScreenViewMapping. Only
 * with enabled nonzero and state 1 does the camera move; otherwise Animate sets zoom 1 and no pan.
 */
#include "slides/DSM_Camera.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "document/DS_IOF_Virtual.h"
#include "platform/win32/crt.h"
#include "render/ScreenViewMapping.h"
#include "document/RecordHeader.h"

namespace {

constexpr float kPi = 3.1415927f;

// A random value 2 x r / 32767 + offset: the doubled draw is kept as a float, the sum
// is rounded to float once.
float RandomSpan(float offset) {
  // With rand() in 0..32767, the result runs from offset to about offset + 2.
  const float doubled = static_cast<float>(2 * rand());
  return static_cast<float>(static_cast<double>(doubled) / 32767.0 + offset);
}

}  // namespace

DSM_Camera::DSM_Camera() = default;

std::unique_ptr<DSM_Camera> DSM_Camera::ReadNew(DS_IOF_Virtual& stream) {
  ReadRecordHeader(stream);  // the version changes nothing here
  auto camera = std::make_unique<DSM_Camera>();
  camera->ReadFields(stream);
  return camera;
}

bool DSM_Camera::ReadFields(DS_IOF_Virtual& stream) {
  std::uint32_t on = 0, zoomRaw = 0, speedRaw = 0;
  // The fields are read in the order WriteRecord writes them, and the method returns true whatever
  // the reads give.
  stream.ReadULong(on);
  stream.ReadUInt(zoomRaw);
  stream.ReadUInt(speedRaw);
  enabled.SetRaw(static_cast<int>(on));
  zoom.Set(zoomRaw);
  speed.Set(speedRaw);
  return true;
}

void DSM_Camera::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DSM_Camera", 1);
  stream.WriteULong(static_cast<std::uint32_t>(enabled.Get()));
  stream.WriteUInt(zoom.Get());
  stream.WriteUInt(speed.Get());
}

void DSM_Camera::CopyFrom(const DSM_Camera& source) {
  enabled.Set(source.enabled.Get());
  zoom.CopyFrom(source.zoom);
  speed.CopyFrom(source.speed);
  state.SetRaw(source.state.Get());
  fromX = source.fromX;
  toX = source.toX;
  fromY = source.fromY;
  toY = source.toY;
  startTime = source.startTime;
  endTime = source.endTime;
}

float DSM_Camera::MoveFraction(float now) const {
  const float span = endTime - startTime;
  // A move without length (possible only for a copied or hand-set move) is at its end.
  if (!(span > 0)) return 1.0f;
  // With start 2, end 6 and now 4, the result is (1 - cos(pi/2)) / 2 = 0.5; it is 0 at startTime
  // and 1 at endTime.
  return (1.0f - std::cos(kPi * (now - startTime) / span)) * 0.5f;
}

void DSM_Camera::Animate(float t) {
  speed.Advance(t);
  float z = 1, panX = 0, panY = 0;
  if (enabled.Get() != 0 && state.Get() == 1) {
    const float now = speed.position();
    // The next move starts at now and ends at least half a unit later, so MoveFraction below sees
    // now inside the move.
    if (now >= endTime) PickNextTarget(now);
    z = zoom.scaled();
    const float f = MoveFraction(now);
    panX = fromX + f * (toX - fromX);
    panY = fromY + f * (toY - fromY);
  }
  TheScreenViewMapping->SetZoom(z, panX, panY);
}

void DSM_Camera::PickNextTarget(float now) {
  startTime = now;
  fromX = toX;
  fromY = toY;
  // Half the draws give a half-unit pause in place, since from now equals to.
  if (rand() % 2 == 0) {
    endTime = startTime + 0.5f;
    return;
  }
  // A new target has x and y in -1..1, and the move lasts 5 to 7 units of camera time.
  toX = RandomSpan(-1.0f);
  toY = RandomSpan(-1.0f);
  endTime = RandomSpan(5.0f) + startTime;
}
