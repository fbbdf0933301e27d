/*
 * Checks the wave-format reader against byte images built with the RIFF helpers.
 * ReadWaveFormatChunk accepts PCM of 8, 16, 24 or 32 bits, 32-bit float, and the EXTENSIBLE form
 * of those two, and hands back a plain WAVEFORMATEX; it refuses the other tags, sizes and ranges
 * in the table. ReadWaveFile finds the "fmt " and "data" chunks in either order and points at the
 * samples inside the caller's bytes. PlayableDataSize cuts a byte count to whole frames and to
 * what is present.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/dsound/wave_format.h"
#include "tests/platform/dsound/riff_builder.h"

namespace {

using namespace riff_test;

// An EXTENSIBLE "fmt " body (40 bytes) with the given sub-format tag.
Bytes Extensible(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t subTag,
                 std::uint16_t cbSize = 22) {
  // Fmt gives the 16-byte base body; the extension adds cbSize, valid bits, channel mask, the
  // 4-byte sub-format tag and a fixed 12-byte tail, 40 bytes in all.
  Bytes b = Fmt(WAVE_FORMAT_EXTENSIBLE, channels, rate, bits);
  Put16(b, cbSize);
  Put16(b, bits);  // valid bits
  Put32(b, 0x3);   // channel mask
  Put32(b, subTag);
  const std::uint8_t tail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  b.insert(b.end(), tail, tail + 12);
  return b;
}

TEST(WaveFormatChunk, AcceptsOnlyPlayableFormats) {
  struct Case {
    const char* name;
    Bytes chunk;
    bool ok;
    std::uint16_t tag;  // as handed to the buffers
  };
  // shortExt drops one byte of the 40, and otherGuid flips the low bit of the tail's last byte;
  // both must be refused, so the reader checks the whole length and the tail.
  Bytes shortExt = Extensible(2, 44100, 16, 1);
  shortExt.resize(39);
  Bytes otherGuid = Extensible(2, 44100, 16, 1);
  otherGuid.back() ^= 1;
  // Fmt's arguments are tag, channels, rate, bits and an optional block align; 15 bytes is one
  // short of a full 16-byte PCM body.
  Bytes shortPcm = Fmt(1, 1, 8000, 8);
  shortPcm.resize(15);
  // The refused rows mark the bounds: 1 to 8 channels, 100 to 200000 samples per second, and a
  // block align equal to channels times bytes per sample, here 2 × 2 = 4, so 2 and 0 fail.
  const Case cases[] = {
      {"pcm 8", Fmt(1, 1, 8000, 8), true, 1},
      {"pcm 16", Fmt(1, 2, 44100, 16), true, 1},
      {"pcm 24", Fmt(1, 2, 48000, 24), true, 1},
      {"pcm 32", Fmt(1, 8, 200000, 32), true, 1},
      {"float 32", Fmt(3, 1, 100, 32), true, 3},
      {"extensible pcm", Extensible(2, 44100, 16, 1), true, 1},
      {"extensible float", Extensible(6, 48000, 32, 3), true, 3},
      {"pcm 12", Fmt(1, 1, 8000, 12), false, 0},
      {"float 64", Fmt(3, 1, 8000, 64), false, 0},
      {"adpcm", Fmt(2, 1, 8000, 4), false, 0},
      {"no channels", Fmt(1, 0, 8000, 16), false, 0},
      {"nine channels", Fmt(1, 9, 8000, 16), false, 0},
      {"rate 99", Fmt(1, 1, 99, 16), false, 0},
      {"rate 200001", Fmt(1, 1, 200001, 16), false, 0},
      {"block align wrong", Fmt(1, 2, 8000, 16, 2), false, 0},
      {"block align 0", Fmt(1, 2, 8000, 16, 0), false, 0},
      {"15 bytes", shortPcm, false, 0},
      {"extensible short", shortExt, false, 0},
      {"extensible cbSize 21", Extensible(2, 44100, 16, 1, 21), false, 0},
      {"extensible other guid", otherGuid, false, 0},
      {"extensible adpcm", Extensible(1, 8000, 8, 2), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WAVEFORMATEX f{};
    // Filling with 0x5A shows that a successful read writes cbSize and nAvgBytesPerSec itself
    // rather than leaving them.
    std::memset(&f, 0x5A, sizeof f);
    ASSERT_EQ(ReadWaveFormatChunk(c.chunk.data(), c.chunk.size(), &f), c.ok);
    if (!c.ok) continue;
    // EXTENSIBLE input comes back under its sub-format tag, so the buffers only ever see 1 or 3
    // from these cases.
    EXPECT_EQ(f.wFormatTag, c.tag);
    EXPECT_EQ(f.cbSize, 0);
    // The average rate is derived, e.g. 44100 × 4 = 176400 for 16-bit stereo.
    EXPECT_EQ(f.nAvgBytesPerSec, f.nSamplesPerSec * f.nBlockAlign);
    EXPECT_TRUE(IsPlayableWaveFormat(f));
  }
}

TEST(WaveFile, TakesTheSamplesPresentInWholeFrames) {
  const Bytes fmt16 = Chunk("fmt ", Fmt(1, 2, 22050, 16));  // 4-byte frames
  struct Case {
    const char* name;
    Bytes file;
    DWORD bytes;  // 0: not playable
    std::size_t offset;  // of the samples in the file
  };
  // The data chunk claims 4000 bytes but holds 10; the reader keeps the 8 that make whole 4-byte
  // frames. The offset is the 12-byte RIFF header, the 24-byte fmt chunk and the 8-byte data
  // header.
  Bytes truncated = Riff("WAVE", {fmt16, Chunk("data", Bytes(10, 1), 4000)});
  const std::size_t truncatedOffset = 12 + fmt16.size() + 8;
  Bytes cutFmt = Riff("WAVE", {Chunk("data", Bytes(8, 1)), fmt16});
  // Cutting two bytes leaves the trailing fmt chunk incomplete, so the file must be refused even
  // though data came first.
  cutFmt.resize(cutFmt.size() - 2);
  const Case cases[] = {
      {"plain", Riff("WAVE", {fmt16, Chunk("data", Bytes(16, 1))}), 16, 12 + 24 + 8},
      {"data before fmt, odd chunk between",
       Riff("WAVE", {Chunk("data", Bytes(8, 1)), Chunk("note", {1, 2, 3}), fmt16}), 8, 20},
      {"odd size rounded down to frames", Riff("WAVE", {fmt16, Chunk("data", Bytes(11, 1))}), 8, 44},
      {"size larger than the file", truncated, 8, truncatedOffset},
      {"RIFF size larger than the file", Riff("WAVE", {fmt16, Chunk("data", Bytes(8, 1))}, 0xFFFFFFF0), 8, 44},
      {"less than one frame", Riff("WAVE", {fmt16, Chunk("data", Bytes(3, 1))}), 0, 0},
      {"empty data", Riff("WAVE", {fmt16, Chunk("data", {})}), 0, 0},
      {"no data", Riff("WAVE", {fmt16}), 0, 0},
      {"no fmt", Riff("WAVE", {Chunk("data", Bytes(8, 1))}), 0, 0},
      {"unplayable fmt", Riff("WAVE", {Chunk("fmt ", Fmt(2, 1, 8000, 4)), Chunk("data", Bytes(8, 1))}), 0, 0},
      {"fmt cut off by the end of file", cutFmt, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes& file = c.file;
    WaveFile w;
    const bool ok = ReadWaveFile(file.data(), file.size(), &w);
    // A zero byte count in the table means the read must fail.
    ASSERT_EQ(ok, c.bytes != 0);
    if (!ok) {
      // On failure the samples pointer is left null.
      EXPECT_EQ(w.samples, nullptr);
      continue;
    }
    EXPECT_EQ(w.bytes, c.bytes);
    // Pointer equality shows the samples are referenced in place inside the caller's buffer.
    EXPECT_EQ(w.samples, file.data() + c.offset);
  }
}

TEST(WaveFile, DataSizeLimits) {
  WAVEFORMATEX f{};
  f.nBlockAlign = 4;
  // Read from the cases, the result is the smaller of the two counts cut to whole frames, and 0
  // when that would pass the largest buffer: 7 and 100 give 4, 100 and 3 give 0.
  EXPECT_EQ(PlayableDataSize(f, 0xFFFFFFFF, 0x20000000), 0u);  // beyond the largest buffer
  EXPECT_EQ(PlayableDataSize(f, 0x0FFFFFFF, 0x20000000), 0x0FFFFFFCu);
  EXPECT_EQ(PlayableDataSize(f, 7, 100), 4u);
  EXPECT_EQ(PlayableDataSize(f, 100, 3), 0u);
  f.nBlockAlign = 0;
  // A zero block align yields 0 rather than dividing by it.
  EXPECT_EQ(PlayableDataSize(f, 100, 100), 0u);
}

}  // namespace
