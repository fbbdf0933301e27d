/*
 * Keeps a description's rectangle in two forms: as fractions of the view and as whole pixel
 * parameters. UpdatePixelRect pushes the truncated value of fraction times view size into the
 * pixel parameters. The four listeners made by BindRectListeners carry any pixel change back into
 * the fractions. The record holds the pixel rectangle, the fractions, the stored flag and the
 * speed, followed by the base record. StepTime keeps the clamped, speed-scaled local time that the
 * particles advance by, and the random-point helpers draw inside the rectangle in view pixels.
 */
#include "objects/particles/DS_ViewObjCtrl.h"

#include <cmath>
#include <memory>

#include "document/DS_IOF_Virtual.h"
#include "document/RoundToInt.h"
#include "objects/Random01.h"
#include "document/RecordHeader.h"
#include "render/ViewMetrics.h"

namespace {

using RectListener = DS_FunLightCtrl<int, DS_ViewObjCtrl>;

float ViewWidth() { return static_cast<float>(TheViewMetrics->viewWidth); }
float ViewHeight() { return static_cast<float>(TheViewMetrics->viewHeight); }

// trunc(fraction x size) in single precision; a product without a 32-bit integer (a
// damaged document's fraction) gives the floating-point unit's INT_MIN.
int PixelsOf(float fraction, float size) {
  // For example, fraction 0.5 times width 1023 is 511.5, which truncates to 511.
  const float product = fraction * size;
  return TruncToInt32(product);
}

// pixels / size in double precision, stored as float; the fraction stays when the view
// has no size yet (a description made before any light set the view).
void FollowPixels(float& fraction, int pixels, int size) {
  if (size == 0) return;
  // For example, 511 pixels of a 1023-pixel view gives about 0.4995, so the fraction moves onto
  // the pixel grid.
  fraction = static_cast<float>(static_cast<double>(pixels) / static_cast<double>(size));
}

}  // namespace

// The default fractions span the whole view, so the pixel rectangle becomes 0..width by 0..height.
DS_ViewObjCtrl::DS_ViewObjCtrl() { BindRectListeners(); }

DS_ViewObjCtrl::DS_ViewObjCtrl(const DS_ViewObjCtrl& other)
    : DS_ABObj_Constructor(other),
      speed(other.speed.Get()),
      storedFlag(other.storedFlag),
      relLeft(other.relLeft),
      relRight(other.relRight),
      relTop(other.relTop),
      relBottom(other.relBottom) {
  // The listeners refer to this object's parameters and callbacks, so they are made anew instead
  // of being taken from other.
  BindRectListeners();
}

// Members go in reverse order: the listeners leave the pixel parameters before the
// rectangle itself is destroyed.
DS_ViewObjCtrl::~DS_ViewObjCtrl() = default;

ScreenQuad DS_ViewObjCtrl::GetScreenQuad() const {
  return ScreenQuad::Rect(GetLeftPixels(), GetTopPixels(), GetRightPixels(), GetBottomPixels());
}

bool DS_ViewObjCtrl::HitTest(float, float) { return false; }

void DS_ViewObjCtrl::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_ViewObjCtrl", kVersion);
  WriteFields(stream);
}

void DS_ViewObjCtrl::WriteFields(DS_IOF_Virtual& stream) const {
  pixelRect.Write(stream);
  stream.WriteFloat(relLeft);
  stream.WriteFloat(relRight);
  stream.WriteFloat(relTop);
  stream.WriteFloat(relBottom);
  stream.WriteBool(storedFlag);
  stream.WriteUInt(speed.Get());
  DS_ABObj_Constructor::WriteRecord(stream);
}

void DS_ViewObjCtrl::ReadRecord(DS_IOF_Virtual& stream) {
  // The version from the header decides whether a speed follows the flag.
  ReadFields(stream, static_cast<std::uint32_t>(ReadRecordHeader(stream)));
}

void DS_ViewObjCtrl::ReadFields(DS_IOF_Virtual& stream, std::uint32_t version) {
  // The four fraction reads that follow set the stored values, whatever this pixel read did to the
  // fractions.
  pixelRect.Read(stream);
  stream.ReadFloat(relLeft);
  stream.ReadFloat(relRight);
  stream.ReadFloat(relTop);
  stream.ReadFloat(relBottom);
  stream.ReadBool(storedFlag);
  // A version 1 record has no speed, so the speed keeps its current value.
  if (version > 1) {
    std::uint32_t s = 0;
    stream.ReadUInt(s);
    // The speed is taken unchecked; a speed of 0 makes every StepTime step 0, which stops the
    // local time.
    speed.SetRaw(s);
  }
  DS_ABObj_Constructor::ReadRecord(stream);
}

void DS_ViewObjCtrl::UpdatePixelRect() {
  const float w = ViewWidth(), h = ViewHeight();
  struct Side {
    MediaParamT<int>& param;
    float fraction;
    float size;
  };
  // The fractions are read as each side is reached: a side's listener only changes its
  // own fraction.
  const Side sides[4] = {{pixelRect.left, relLeft, w},
                         {pixelRect.right, relRight, w},
                         {pixelRect.top, relTop, h},
                         {pixelRect.bottom, relBottom, h}};
  for (const Side& s : sides) {
    const int value = PixelsOf(s.fraction, s.size);
    // Only a side that differs is set, so only its listener runs. That listener rewrites the
    // fraction from the truncated pixels, which snaps the fraction onto the grid.
    if (value != s.param.Get()) s.param.SetAndNotify(value, nullptr);
  }
}

void DS_ViewObjCtrl::BindRectListeners() {
  // The pixels are derived before any listener exists, so this first pass leaves the fractions
  // untouched.
  UpdatePixelRect();
  rectListeners.SetOwner(this);
  struct Binding {
    MediaParamT<int>& param;
    void (DS_ViewObjCtrl::*callback)(int);
  };
  const Binding bindings[4] = {{pixelRect.left, &DS_ViewObjCtrl::OnLeftChanged},
                               {pixelRect.right, &DS_ViewObjCtrl::OnRightChanged},
                               {pixelRect.top, &DS_ViewObjCtrl::OnTopChanged},
                               {pixelRect.bottom, &DS_ViewObjCtrl::OnBottomChanged}};
  for (const Binding& b : bindings) {
    auto listener = std::make_unique<RectListener>(&b.param, b.callback, this);
    // Running each listener at once snaps its fraction to the pixel value derived above.
    listener->OnChanged(nullptr);
    rectListeners.Add(std::move(listener));
  }
}

void DS_ViewObjCtrl::OnLeftChanged(int pixels) { FollowPixels(relLeft, pixels, TheViewMetrics->viewWidth); }
void DS_ViewObjCtrl::OnRightChanged(int pixels) { FollowPixels(relRight, pixels, TheViewMetrics->viewWidth); }
void DS_ViewObjCtrl::OnTopChanged(int pixels) { FollowPixels(relTop, pixels, TheViewMetrics->viewHeight); }
void DS_ViewObjCtrl::OnBottomChanged(int pixels) { FollowPixels(relBottom, pixels, TheViewMetrics->viewHeight); }

float DS_ViewObjCtrl::GetLeftPixels() const { return relLeft * ViewWidth(); }
float DS_ViewObjCtrl::GetRightPixels() const { return relRight * ViewWidth(); }
float DS_ViewObjCtrl::GetTopPixels() const { return relTop * ViewHeight(); }
float DS_ViewObjCtrl::GetBottomPixels() const { return relBottom * ViewHeight(); }

void DS_ViewObjCtrl::StepTime(float t) {
  // Because of fabs, a backward jump in slide time also advances the local time. For example, a
  // jump from 1.0 to 3.0 gives dt 2.0, which is clamped to 0.2.
  const float dt = std::fabs(t - lastTime);
  float s = dt > kMaxStep ? kMaxStep : dt;
  // Speed 50 gives scale 1, which is real time; speed 100 doubles the step.
  const float scale = static_cast<float>(speed.Get()) * 0.02f;
  s = scale * s;
  step = s;
  localTime = localTime + step;
  lastTime = t;
}

D3DXVECTOR3 RandomPointInRect(const DS_ViewObjCtrl& d) {
  const float l = d.GetLeftPixels(), r = d.GetRightPixels();
  const float t = d.GetTopPixels(), b = d.GetBottomPixels();
  // r1 is drawn for x before r2 is drawn for y; swapping them would change which points a given
  // seed produces.
  const float r1 = Random01();
  const float r2 = Random01();
  return {l + r1 * (r - l), t + r2 * (b - t), 0.0f};
}

D3DXVECTOR3 RandomPointInRectInset(const DS_ViewObjCtrl& d, float hw, float hh) {
  // When the half sizes exceed half the rectangle, l is greater than r; the point still lands
  // between the two inset edges, with the range reversed.
  const float l = d.GetLeftPixels() + hw, r = d.GetRightPixels() - hw;
  const float t = d.GetTopPixels() + hh, b = d.GetBottomPixels() - hh;
  const float r1 = Random01();
  const float r2 = Random01();
  return {l + r1 * (r - l), t + r2 * (b - t), 0.0f};
}
