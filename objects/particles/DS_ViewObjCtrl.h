// Base of every object description that occupies a rectangle of the slide's view (the
// pixel grid of the current background picture, x to the right, y downwards).
//
// The rectangle is kept twice: as fractions of the view size (what the objects place
// themselves by) and as whole view pixels (what the document and the editing parameters
// hold). Four listeners keep the fractions following the pixel parameters. The class also
// owns the object's time base: a speed (50 = real time) and the per-frame step that the
// render objects advance with the slide time.
#pragma once

#include <cstdint>

#include "document/ControlHolder.h"
#include "document/DS_ABObj_Constructor.h"
#include "document/DS_FunLightCtrl.h"
#include "document/MediaParamT.h"
#include "document/MediaRectangle.h"
#include "platform/d3dx9/d3dx9math.h"
#include "render/ScreenQuad.h"

class DS_IOF_Virtual;

class DS_ViewObjCtrl : public DS_ABObj_Constructor {
 public:
  static constexpr std::int32_t kVersion = 2;
  static constexpr float kMaxStep = 0.2f;

  // The whole view, speed 50; the pixel rectangle is derived from the fractions.
  DS_ViewObjCtrl();
  // Copies the description name, the fractions, the stored flag and the speed. The pixel
  // rectangle is derived again from the fractions and the current view size; times start
  // at zero.
  DS_ViewObjCtrl(const DS_ViewObjCtrl& other);
  DS_ViewObjCtrl& operator=(const DS_ViewObjCtrl&) = delete;
  ~DS_ViewObjCtrl() override;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }

  // The rectangle in view pixels as a quad: corners (L, B), (L, T), (R, B), (R, T) with
  // the unit texture coordinates.
  virtual ScreenQuad GetScreenQuad() const;
  // Whether a view point hits the object; nothing does here.
  virtual bool HitTest(float x, float y);

  // Record "DS_ViewObjCtrl": String name, Int version, then the fields.
  void WriteRecord(DS_IOF_Virtual& stream) const;
  void WriteFields(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  // Pixel rectangle (six ULongs), four Float fractions, Bool stored flag, UInt speed
  // (only after version 1), then the description base record. Values are stored raw.
  void ReadFields(DS_IOF_Virtual& stream, std::uint32_t version);

  // Writes trunc(fraction x view size) into every pixel parameter that differs, with its
  // observers told (so the fractions fall onto whole pixels of the current view).
  void UpdatePixelRect();
  // UpdatePixelRect, then attaches the four pixel listeners and runs each once.
  void BindRectListeners();

  // The fraction follows a pixel value. With a view size of 0 the fraction is kept.
  void OnLeftChanged(int pixels);
  void OnRightChanged(int pixels);
  void OnTopChanged(int pixels);
  void OnBottomChanged(int pixels);

  // Fraction x view size, not truncated.
  float GetLeftPixels() const;
  float GetRightPixels() const;
  float GetTopPixels() const;
  float GetBottomPixels() const;

  // Advances the time base to slide time t: step = min(|t - last t|, 0.2) x speed x 0.02,
  // local time += step. Called once per frame by the render object.
  void StepTime(float t);

  MediaRectangle pixelRect;  // left, right, top, bottom in view pixels
  MediaParamT<unsigned int> speed{50};
  bool storedFlag = false;  // persisted only
  float relLeft = 0.0f, relRight = 1.0f, relTop = 0.0f, relBottom = 1.0f;
  float step = 0.0f;
  float localTime = 0.0f;
  ControlHolder rectListeners;
  float lastTime = 0.0f;
};

// A random point of the description's rectangle (x drawn first), z = 0.
D3DXVECTOR3 RandomPointInRect(const DS_ViewObjCtrl& description);
// The same inside the rectangle shrunk by a half size on each side.
D3DXVECTOR3 RandomPointInRectInset(const DS_ViewObjCtrl& description, float halfWidth,
                                   float halfHeight);
