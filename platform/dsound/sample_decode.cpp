#include "platform/dsound/sample_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr float kSide = 0.70710678f;

// Left and right weights of each channel, per channel count.
struct Weights {
  float left, right;
};
constexpr Weights FL{1, 0}, FR{0, 1}, FC{kSide, kSide}, LFE{0, 0}, BL{kSide, 0}, BR{0, kSide};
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

float Sample(const BYTE* p, WORD tag, WORD bits) {
  switch (bits) {
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<std::int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
    case 24: {
      const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                       static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24);
      return static_cast<float>(v / 2147483648.0);
    }
    default: {
      const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                              static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
      if (tag == WAVE_FORMAT_IEEE_FLOAT) {
        float f;
        std::memcpy(&f, &u, 4);
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
      }
      return static_cast<float>(static_cast<std::int32_t>(u) / 2147483648.0);
    }
  }
}

}  // namespace

void DecodeToStereo(const WAVEFORMATEX& format, const BYTE* src, std::size_t frames, float* dst) {
  const WORD channels = format.nChannels, bits = format.wBitsPerSample, tag = format.wFormatTag;
  const std::size_t bytesPerSample = bits / 8;
  if (channels < 1 || channels > 8 || bytesPerSample < 1 || bytesPerSample > 4) {
    std::fill(dst, dst + 2 * frames, 0.0f);
    return;
  }
  const Weights* weights = kLayouts[channels];
  for (std::size_t i = 0; i < frames; ++i) {
    float left = 0, right = 0;
    for (WORD c = 0; c < channels; ++c) {
      const float s = Sample(src, tag, bits);
      left += s * weights[c].left;
      right += s * weights[c].right;
      src += bytesPerSample;
    }
    dst[2 * i] = left;
    dst[2 * i + 1] = right;
  }
}
