// The wave format record shared by the multimedia file functions and the sound buffers,
// with its format tags and the four-character codes of RIFF files.
#pragma once

#include "platform/win32/wintypes.h"

using FOURCC = DWORD;
#define mmioFOURCC(a, b, c, d) MAKEFOURCC(a, b, c, d)

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// 18 bytes, laid out exactly as in a "fmt " chunk (little-endian, no padding), so that
// the first 18 bytes of a chunk can be read straight into it. Every field sits at its
// natural offset; only the record as a whole is byte-aligned.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;  // bytes of format-specific data that follow the record
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;
