// The under-water 2D light: the slide is always drawn into the scene target first, and
// the light's post-process pass hands the finished picture to an embedded under-water
// screen effect, which draws it wobbling onto the back buffer. Everything else is the
// plain 2D light.
//
// Record "FakeUndervater", version 2 when written: a whole "DS_UnderwaterFX" record, then
// the "DS_2D_Light" record. Version 1 holds a UInt instead of the effect record: the
// effect's speed raw value, which is then halved.
#pragma once

#include <cstdint>

#include "objects/screenfx/DS_UnderwaterFX.h"
#include "slides/DS_2D_Light.h"

class FakeUndervater : public DS_2D_Light {
 public:
  static constexpr std::int32_t kVersion = 2;

  FakeUndervater() = default;

  // The base resources, then the effect bound with no mask.
  void LoadResources() override;
  // Ends the scene target (back buffer not cleared), takes its picture as the scene
  // texture, draws it through the effect (without an effect: as it is, so the slide is
  // never left blank), then the placement's bars.
  void PostProcess() override;
  // Always the picture, never only a clear.
  void RenderBackground(bool clearOnly) override;
  // The camera, then the effect's clock.
  void Animate(float t) override;
  bool NeedsSceneTexture() override { return true; }

  // The record body after the class name and version.
  bool ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
  void WriteRecord(DS_IOF_Virtual& stream) const;
  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }

  DS_UnderwaterFX underwater;

 private:
  void DrawPictureUnchanged();
};
