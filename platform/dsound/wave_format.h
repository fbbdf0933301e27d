// Which wave formats the sound buffers play, and a safe reader of WAV files in memory.
#pragma once

#include <cstddef>

#include "platform/win32/mmreg.h"

// Limits of the sample rate and of a sound buffer's size in bytes.
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// A format the mixer plays: tag PCM (8, 16, 24 or 32 bits) or IEEE float (32 bits),
// 1 to 8 channels, 100 to 200000 frames per second, nBlockAlign = channels x bits / 8.
// Other fields (nAvgBytesPerSec, cbSize) are not looked at.
bool IsPlayableWaveFormat(const WAVEFORMATEX& format);

// Checks the bytes of a "fmt " chunk (cksize of them; at least 16) and gives the format
// the sound buffers take: an EXTENSIBLE format (at least 40 bytes, cbSize >= 22, PCM or
// float sub-format) becomes its plain PCM or float equivalent; cbSize is always 0 and
// nAvgBytesPerSec is recomputed. False when the format is not playable.
bool ReadWaveFormatChunk(const BYTE* chunk, std::size_t size, WAVEFORMATEX* out);

// The bytes of a "data" chunk to play: min(cksize, bytes present), rounded down to whole
// frames; 0 when that is outside DSBSIZE_MIN..DSBSIZE_MAX.
DWORD PlayableDataSize(const WAVEFORMATEX& format, DWORD cksize, std::size_t present);

// A WAV file read from memory: its format and its samples, a view into the caller's
// bytes (no copy).
struct WaveFile {
  WAVEFORMATEX format{};
  const BYTE* samples = nullptr;
  DWORD bytes = 0;
};

// Reads a RIFF "WAVE" image through the memory-file functions: the first RIFF form
// "WAVE", its "fmt " and "data" chunks in any order among other chunks. False (and *out
// untouched) when it is not a playable WAV.
bool ReadWaveFile(const void* data, std::size_t size, WaveFile* out);
