// Raw unsigned parameters that keep a scaled copy of themselves: scaled = offset + scale x raw.
#pragma once

#include <cstdint>

#include "document/MediaControl.h"
#include "document/MediaParamT.h"
#include "document/RoundToInt.h"

// offset + scale x raw in extended precision, raw read as unsigned; a float result is
// rounded to single precision, a byte result is the low 8 bits of the value truncated to
// a 32-bit integer (256 gives 0, -1 gives 255).
template <class T>
T ScaleRawValue(unsigned int raw, float scale, float offset);

template <>
inline float ScaleRawValue<float>(unsigned int raw, float scale, float offset) {
  return static_cast<float>(static_cast<long double>(offset) +
                            static_cast<long double>(scale) * static_cast<long double>(raw));
}

template <>
inline unsigned char ScaleRawValue<unsigned char>(unsigned int raw, float scale, float offset) {
  const long double x =
      static_cast<long double>(offset) + static_cast<long double>(scale) * static_cast<long double>(raw);
  return static_cast<unsigned char>(static_cast<std::uint32_t>(TruncToInt32(x)) & 0xFFu);
}

// The parameter part comes first (its undo controller is the first observer); the control
// part observes the object's own parameter part and is its second observer.
template <class T>
class UINTSclaleTo : public MediaParamT<unsigned int>,
                     public MediaControlT<MediaParamT<unsigned int>> {
 public:
  using Param = MediaParamT<unsigned int>;
  using Control = MediaControlT<MediaParamT<unsigned int>>;

  UINTSclaleTo() : Param(), Control(static_cast<Param*>(this)) { OnChanged(nullptr); }
  // The usual set-up of an owner: scale and offset, then the raw value (in the undo
  // controller as the current value, no history).
  UINTSclaleTo(float scale, float offset, unsigned int raw)
      : Param(raw), Control(static_cast<Param*>(this)), scale_(scale), offset_(offset) {
    OnChanged(nullptr);
  }
  // Scale and offset copied; a raw value other than 0 is then set with every observer
  // notified, so the fresh undo controller and the scaled copy take it.
  UINTSclaleTo(const UINTSclaleTo& other)
      : Param(), Control(static_cast<Param*>(this)), scale_(other.scale_), offset_(other.offset_) {
    OnChanged(nullptr);
    if (other.Get() != 0) Set(other.Get(), nullptr);
  }
  UINTSclaleTo& operator=(const UINTSclaleTo&) = delete;

  // Recomputes the scaled copy.
  void OnChanged(MediaControl*) override { scaled_ = ScaleRawValue<T>(Get(), scale_, offset_); }

  // A raw store keeps the scaled copy current too (nobody else is told).
  void SetRaw(const unsigned int& raw) override {
    Param::SetRaw(raw);
    OnChanged(nullptr);
  }

  // New scale and offset; the scaled copy follows, nobody is told.
  void SetScale(float scale, float offset) {
    scale_ = scale;
    offset_ = offset;
    OnChanged(nullptr);
  }

  // Takes scale, offset and raw value of other; a different raw value is announced to
  // every observer.
  void CopyFrom(const UINTSclaleTo& other) {
    SetScale(other.scale_, other.offset_);
    Set(other.Get(), nullptr);
  }

  T scaled() const { return scaled_; }
  float scale() const { return scale_; }
  float offset() const { return offset_; }

 private:
  T scaled_{};
  float scale_ = 1.0f;
  float offset_ = 0.0f;
};

// A float-scaled unsigned parameter; the same behaviour as UINTSclaleTo<float>.
template <class T>
class MediaFloat : public UINTSclaleTo<float> {
  static_assert(sizeof(T) == sizeof(unsigned int), "the raw value is an unsigned int");

 public:
  using UINTSclaleTo<float>::UINTSclaleTo;
  MediaFloat(const MediaFloat&) = default;
};
