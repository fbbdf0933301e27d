// The slide camera: while its slide is current it glides with cosine easing from one
// random point of the background picture to the next, pausing now and then, and hands
// the zoom and pan to the picture placement. A disabled camera holds the picture still
// at zoom 1.
#pragma once

#include <memory>

#include "document/DS_IOF_Item.h"
#include "document/MediaParamT.h"
#include "document/MediaParamTB.h"
#include "document/MediaSpeedParam.h"
#include "document/UINTSclaleTo.h"

class DS_IOF_Virtual;

class DSM_Camera : public DS_IOF_Item {
 public:
  DSM_Camera();
  DSM_Camera(const DSM_Camera&) = delete;
  DSM_Camera& operator=(const DSM_Camera&) = delete;

  // Reads a whole record (its class name and version are read and not checked).
  static std::unique_ptr<DSM_Camera> ReadNew(DS_IOF_Virtual& stream);
  // The record body: ULong enabled, UInt zoom raw, UInt speed raw.
  bool ReadFields(DS_IOF_Virtual& stream);
  void WriteRecord(DS_IOF_Virtual& stream) const;
  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }

  // Takes every setting, the camera clock and the current move of source.
  void CopyFrom(const DSM_Camera& source);

  // Advances the camera clock to application time t and sets the mapping's zoom and pan.
  void Animate(float t);
  // Starts the next move (or a half-second pause) at camera time now.
  void PickNextTarget(float now);

  // The easing position of camera time now within the current move, from 0 to 1.
  float MoveFraction(float now) const;

  MediaParamT<int> enabled{0};
  UINTSclaleTo<float> zoom{0.01f, 0.0f, 120};
  MediaSpeedParam speed{0.02f, 0.0f, 50};
  MediaParamTB<int> state{0};
  float fromX = 0, toX = 0, fromY = 0, toY = 0;
  float startTime = 0, endTime = 0;
};
