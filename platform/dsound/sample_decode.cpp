/*
 * Converts interleaved little-endian sample bytes of up to eight channels into stereo float
 * frames. Each channel's sample is scaled to a float and added into left and right with the
 * kLayouts weights for that channel count. DecodeToStereo chooses the sample kind at run time for
 * every sample, while FrameDecoderOf returns one function made for a kind and channel count. Both
 * add the channels in the same order, so their results match exactly.
 */
#include "platform/dsound/sample_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// 1/sqrt(2): the weight of a centre channel on each side, and of a back or side channel on its own
// side.
constexpr float kSide = 0.70710678f;

// Left and right weights of each channel, per channel count.
struct Weights {
  float left, right;
};
constexpr Weights FL{1, 0}, FR{0, 1}, FC{kSide, kSide}, LFE{0, 0}, BL{kSide, 0}, BR{0, kSide};
// Indexed by channel count, then by channel; row 0 is unused and a mono channel reaches both sides
// at full level. With 6 channels, for example, left = FL + 0.707 x FC + 0.707 x BL, and the LFE
// channel at index 3 adds nothing.
constexpr Weights kLayouts[9][8] = {
    {},
    {{1, 1}},
    {FL, FR},
    {FL, FR, FC},
    {FL, FR, BL, BR},
    {FL, FR, FC, BL, BR},
    {FL, FR, FC, LFE, BL, BR},
    {FL, FR, FC, LFE, FC, BL, BR},  // back centre, side left, side right
    {FL, FR, FC, LFE, BL, BR, BL, BR},
};

enum class Kind { kU8, kS16, kS24, kS32, kF32 };

template <Kind kind>
constexpr std::size_t kBytes = kind == Kind::kU8 ? 1 : kind == Kind::kS16 ? 2 : kind == Kind::kS24 ? 3 : 4;

template <Kind kind>
float SampleOf(const BYTE* p) {
  if constexpr (kind == Kind::kU8) {
    return (static_cast<int>(p[0]) - 128) / 128.0f;
  } else if constexpr (kind == Kind::kS16) {
    return static_cast<std::int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
  } else if constexpr (kind == Kind::kS24) {
    // The three bytes fill the top of a 32-bit value, so the sign comes from the third byte and
    // the same division by 2^31 as for 32-bit samples applies; bytes FF FF 7F give 0x7FFFFF00 /
    // 2^31, just under 1.
    const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                     static_cast<std::uint32_t>(p[1]) << 16 |
                                                     static_cast<std::uint32_t>(p[2]) << 24);
    return static_cast<float>(v / 2147483648.0);
  } else {
    const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    if constexpr (kind == Kind::kF32) {
      float f;
      std::memcpy(&f, &u, 4);
      // NaN and infinities become 0, and finite values outside [-1, 1] are clamped to it.
      return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    } else {
      // Signed 32-bit integers are divided in double, where every value is exact, and rounded to
      // float only once.
      return static_cast<float>(static_cast<std::int32_t>(u) / 2147483648.0);
    }
  }
}

// The sample kind of a format's bits and tag: 32 bits are float or integer by the tag.
Kind KindOf(WORD tag, WORD bits) {
  // Any width other than 8, 16 or 24 gives one of the 32-bit kinds, chosen by the tag.
  switch (bits) {
    case 8: return Kind::kU8;
    case 16: return Kind::kS16;
    case 24: return Kind::kS24;
    default: return tag == WAVE_FORMAT_IEEE_FLOAT ? Kind::kF32 : Kind::kS32;
  }
}

float Sample(const BYTE* p, Kind kind) {
  switch (kind) {
    case Kind::kU8: return SampleOf<Kind::kU8>(p);
    case Kind::kS16: return SampleOf<Kind::kS16>(p);
    case Kind::kS24: return SampleOf<Kind::kS24>(p);
    case Kind::kS32: return SampleOf<Kind::kS32>(p);
    // kF32 leaves the switch so that every path ends at a return.
    case Kind::kF32: break;
  }
  return SampleOf<Kind::kF32>(p);
}

// The same sums as DecodeToStereo's, channel by channel in order from zero.
template <Kind kind, int channels>
StereoFrame DecodeFrame(const BYTE* p) {
  float left = 0, right = 0;
  // channels is a compile-time constant here, so the loop can be unrolled. The additions keep
  // DecodeToStereo's order because float sums taken in another order could differ in the last bit.
  for (int c = 0; c < channels; ++c) {
    const float s = SampleOf<kind>(p + c * kBytes<kind>);
    left += s * kLayouts[channels][c].left;
    right += s * kLayouts[channels][c].right;
  }
  return {left, right};
}

// Index 0 is null so that FrameDecoderOf can index the table directly by channel count.
template <Kind kind>
constexpr StereoFrameDecoder kDecoders[9] = {nullptr,
                                             &DecodeFrame<kind, 1>,
                                             &DecodeFrame<kind, 2>,
                                             &DecodeFrame<kind, 3>,
                                             &DecodeFrame<kind, 4>,
                                             &DecodeFrame<kind, 5>,
                                             &DecodeFrame<kind, 6>,
                                             &DecodeFrame<kind, 7>,
                                             &DecodeFrame<kind, 8>};

}  // namespace

void DecodeToStereo(const WAVEFORMATEX& format, const BYTE* src, std::size_t frames, float* dst) {
  const WORD channels = format.nChannels, bits = format.wBitsPerSample, tag = format.wFormatTag;
  const std::size_t bytesPerSample = bits / 8;
  // An unusable channel count or sample width gives 2 x frames zeros and reads nothing from src.
  if (channels < 1 || channels > 8 || bytesPerSample < 1 || bytesPerSample > 4) {
    std::fill(dst, dst + 2 * frames, 0.0f);
    return;
  }
  const Weights* weights = kLayouts[channels];
  const Kind kind = KindOf(tag, bits);
  // src advances by one sample width per channel, so frames are read as packed with no padding,
  // which nBlockAlign = channels x bytes per sample guarantees for a playable format.
  for (std::size_t i = 0; i < frames; ++i) {
    float left = 0, right = 0;
    for (WORD c = 0; c < channels; ++c) {
      const float s = Sample(src, kind);
      left += s * weights[c].left;
      right += s * weights[c].right;
      src += bytesPerSample;
    }
    dst[2 * i] = left;
    dst[2 * i + 1] = right;
  }
}

StereoFrameDecoder FrameDecoderOf(const WAVEFORMATEX& format) {
  const WORD channels = format.nChannels, bits = format.wBitsPerSample;
  // The same channel limits as DecodeToStereo's silence check, but bits must be one of the exact
  // widths; the mixer treats a null decoder as a silent voice.
  if (channels < 1 || channels > 8 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return nullptr;
  switch (KindOf(format.wFormatTag, bits)) {
    case Kind::kU8: return kDecoders<Kind::kU8>[channels];
    case Kind::kS16: return kDecoders<Kind::kS16>[channels];
    case Kind::kS24: return kDecoders<Kind::kS24>[channels];
    case Kind::kS32: return kDecoders<Kind::kS32>[channels];
    case Kind::kF32: break;
  }
  return kDecoders<Kind::kF32>[channels];
}
