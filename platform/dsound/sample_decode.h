// Turns a buffer's sample bytes into the mixer's stereo float frames.
#pragma once

#include <cstddef>

#include "platform/win32/mmreg.h"

// Decodes `frames` frames of a playable format (IsPlayableWaveFormat) into interleaved
// left/right floats: u8, s16, s24 and s32 PCM scaled to [-1, 1), float samples clamped
// to [-1, 1] with non-finite values as 0. One channel goes to both sides at full level;
// 3 to 8 channels are downmixed from the default speaker order (front left, front right,
// front centre, LFE, back or side pairs): centre channels reach both sides at 1/sqrt(2),
// back and side channels their own side at 1/sqrt(2), the LFE channel is dropped.
void DecodeToStereo(const WAVEFORMATEX& format, const BYTE* src, std::size_t frames, float* dst);

// One frame decoded as DecodeToStereo decodes it, bit for bit: the mixer decodes the
// frames it plays as it plays them from the buffer's bytes.
struct StereoFrame {
  float left, right;
};
using StereoFrameDecoder = StereoFrame (*)(const BYTE* frame);

// The decoder of one frame of a playable format (chosen once, not per sample); null for
// a format DecodeToStereo makes silence of.
StereoFrameDecoder FrameDecoderOf(const WAVEFORMATEX& format);
