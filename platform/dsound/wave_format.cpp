/*
 * Decides which wave formats the sound buffers accept and takes a format and its sample bytes out
 * of a WAV image in memory. ReadWaveFile opens the image as a memory file and finds the WAVE form.
 * It passes the bytes of the "fmt " chunk to ReadWaveFormatChunk, which parses the little-endian
 * fields and checks them with IsPlayableWaveFormat. It then finds the "data" chunk and trims its
 * length with PlayableDataSize.
 */
#include "platform/dsound/wave_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/win32/mmio.h"

namespace {

// Byte-by-byte little-endian reads, independent of the host's byte order and of alignment.
WORD LE16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD LE32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

// The sub-format GUIDs of EXTENSIBLE formats are {0000000T-0000-0010-8000-00AA00389B71}
// with T the plain format tag; these are its last 12 bytes as stored.
constexpr BYTE kSubFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

bool IsPlayableWaveFormat(const WAVEFORMATEX& f) {
  // Only the PCM and IEEE float tags pass, so an EXTENSIBLE tag must be mapped to its plain tag
  // first, as ReadWaveFormatChunk does.
  const WORD tag = f.wFormatTag, bits = f.wBitsPerSample, channels = f.nChannels;
  const bool bitsOk = tag == WAVE_FORMAT_PCM ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                      : tag == WAVE_FORMAT_IEEE_FLOAT ? bits == 32
                                                       : false;
  // For example, 2 channels of 16 bits need nBlockAlign 2 x 16 / 8 = 4.
  return bitsOk && channels >= 1 && channels <= 8 && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
         f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nBlockAlign == channels * bits / 8;
}

bool ReadWaveFormatChunk(const BYTE* chunk, std::size_t size, WAVEFORMATEX* out) {
  if (!chunk || !out || size < 16) return false;
  WAVEFORMATEX f{};
  // Offsets 0, 2, 4, 12 and 14 hold the tag, channels, rate, block align and bits. The stored
  // average byte rate at offset 8 is ignored, and f starts zeroed, so cbSize stays 0.
  f.wFormatTag = LE16(chunk);
  f.nChannels = LE16(chunk + 2);
  f.nSamplesPerSec = LE32(chunk + 4);
  f.nBlockAlign = LE16(chunk + 12);
  f.wBitsPerSample = LE16(chunk + 14);
  if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
    // cbSize is at offset 16 and the sub-format GUID at 24. The GUID's first four bytes carry the
    // plain tag, and its other twelve must match kSubFormatTail.
    if (size < 40 || LE16(chunk + 16) < 22 || std::memcmp(chunk + 28, kSubFormatTail, 12) != 0) return false;
    const DWORD sub = LE32(chunk + 24);
    if (sub != WAVE_FORMAT_PCM && sub != WAVE_FORMAT_IEEE_FLOAT) return false;
    f.wFormatTag = static_cast<WORD>(sub);
  }
  if (!IsPlayableWaveFormat(f)) return false;
  // Computed only after validation, so it is at most 200000 x 32, well inside a DWORD.
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  *out = f;
  return true;
}

DWORD PlayableDataSize(const WAVEFORMATEX& format, DWORD cksize, std::size_t present) {
  // A zero nBlockAlign would divide by zero in the rounding below.
  if (format.nBlockAlign == 0) return 0;
  // 64-bit, so the min and the rounding cannot overflow. For example, cksize 1003 with 1001 bytes
  // present and nBlockAlign 4 gives 1000.
  std::uint64_t n = std::min<std::uint64_t>(cksize, present);
  n -= n % format.nBlockAlign;
  return n >= DSBSIZE_MIN && n <= DSBSIZE_MAX ? static_cast<DWORD>(n) : 0;
}

bool ReadWaveFile(const void* data, std::size_t size, WaveFile* out) {
  // Memory files are addressed with 32-bit signed sizes.
  if (!data || !out || size > 0x7FFFFFFF) return false;
  // FOURCC_MEM makes the memory-file functions read straight from the caller's bytes. The
  // const_cast is needed only because the structure's field is non-const, and the file is opened
  // for reading.
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = static_cast<HPSTR>(const_cast<void*>(data));
  info.cchBuffer = static_cast<LONG>(size);
  HMMIO h = mmioOpenW(nullptr, &info, MMIO_READ);
  if (!h) return false;
  bool ok = false;
  MMCKINFO riff{}, fmt{}, samples{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  samples.ckid = mmioFOURCC('d', 'a', 't', 'a');
  WaveFile wave;
  BYTE chunk[40];
  if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR &&
      mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
    // At most 40 bytes, the size of an EXTENSIBLE format, are read. A short read fails, and
    // ReadWaveFormatChunk rejects a chunk under 16 bytes.
    const LONG want = static_cast<LONG>(std::min<DWORD>(fmt.cksize, sizeof chunk));
    const LONG got = mmioRead(h, reinterpret_cast<HPSTR>(chunk), want);
    // The chunk search starts again after the form type: "data" may come before "fmt ".
    if (got == want && ReadWaveFormatChunk(chunk, static_cast<std::size_t>(got), &wave.format) &&
        mmioSeek(h, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET) >= 0 &&
        mmioDescend(h, &samples, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
      // dwDataOffset is where the data chunk's bytes start in the image, so present counts the
      // bytes actually there, which may be fewer than cksize claims.
      const std::size_t present = size - samples.dwDataOffset;
      wave.bytes = PlayableDataSize(wave.format, samples.cksize, present);
      // A pointer into data, valid only as long as the caller's bytes are.
      wave.samples = static_cast<const BYTE*>(data) + samples.dwDataOffset;
      ok = wave.bytes != 0;
    }
  }
  // The memory file is closed on every path once it is open, and *out changes only on success.
  mmioClose(h, 0);
  if (ok) *out = wave;
  return ok;
}
