/*
 * Tests the mmio reader over memory files made with the RIFF builder. It covers descending into
 * the WAVE form and into chunks by id, reading bodies, seeking, and which mmioOpenW requests open.
 * MemFile keeps its own copy of the bytes for as long as the handle lives. Its FindRiff and
 * FindChunk wrap mmioDescend with MMIO_FINDRIFF and MMIO_FINDCHUNK. A successful descent leaves
 * the position at the start of the chunk's body, which is where the reads start.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/win32/mmio.h"
#include "tests/platform/dsound/riff_builder.h"

namespace {

using namespace riff_test;

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

// A memory file over a copy of the bytes, closed at the end of the test.
class MemFile {
 public:
  // The handle reads straight from bytes_, which this object owns until the destructor closes the
  // handle.
  explicit MemFile(Bytes bytes) : bytes_(std::move(bytes)) {
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<HPSTR>(bytes_.data());
    info.cchBuffer = static_cast<LONG>(bytes_.size());
    h_ = mmioOpenW(nullptr, &info, MMIO_READ);
  }
  ~MemFile() {
    // Opening can fail, so only a real handle is closed.
    if (h_) mmioClose(h_, 0);
  }
  HMMIO h() const { return h_; }
  MMRESULT FindRiff(MMCKINFO* riff) {
    *riff = {};
    // Everything but the form type is cleared, so only the type guides the search.
    riff->fccType = kWave;
    return mmioDescend(h_, riff, nullptr, MMIO_FINDRIFF);
  }
  MMRESULT FindChunk(FOURCC id, const MMCKINFO& parent, MMCKINFO* ck) {
    *ck = {};
    ck->ckid = id;
    return mmioDescend(h_, ck, &parent, MMIO_FINDCHUNK);
  }

 private:
  Bytes bytes_;
  HMMIO h_;
};

// The way the sound effects read a WAV: the RIFF form, "fmt " from the start, then
// again from the start "data".
TEST(MmioDescend, FindsChunksAmongOthersAcrossOddSizesAndPadBytes) {
  const Bytes samples = {1, 2, 3, 4, 5, 6};
  const Bytes file = Riff("WAVE", {Chunk("LIST", {'I', 'N', 'F', 'O', 'x'}), Chunk("junk", {9, 9, 9}),
                                   Chunk("fmt ", Fmt(1, 2, 22050, 8)), Chunk("odd ", {7}),
                                   Chunk("data", samples), Chunk("tail", {})});
  MemFile f(file);
  ASSERT_TRUE(f.h());
  MMCKINFO riff, fmt, data;
  ASSERT_EQ(f.FindRiff(&riff), MMSYSERR_NOERROR);
  EXPECT_EQ(riff.ckid, FOURCC_RIFF);
  EXPECT_EQ(riff.fccType, kWave);
  // The RIFF's data starts after its 4-byte id and 4-byte size, and the form type counts as data,
  // so cksize is the file size minus 8.
  EXPECT_EQ(riff.dwDataOffset, 8u);
  EXPECT_EQ(riff.cksize, file.size() - 8);
  ASSERT_EQ(f.FindChunk(kFmt, riff, &fmt), MMSYSERR_NOERROR);
  EXPECT_EQ(fmt.cksize, 16u);
  // 12 bytes of RIFF header and form type, then each chunk's 8-byte header plus its body padded to
  // even: 12 + (8 + 5 + 1) + (8 + 3 + 1) + 8 = 46.
  EXPECT_EQ(fmt.dwDataOffset, 12u + 14 + 12 + 8);  // after "LIST" (5 + pad) and "junk" (3 + pad)
  WAVEFORMATEX wfx{};
  // The position sits at fmt's body, so 16 bytes read the format fields.
  ASSERT_EQ(mmioRead(f.h(), reinterpret_cast<HPSTR>(&wfx), 16), 16);
  EXPECT_EQ(wfx.nChannels, 2);
  EXPECT_EQ(wfx.nSamplesPerSec, 22050u);

  // The chunk search only looks ahead of the current position, so the test goes back to the start
  // and descends into the RIFF again before looking for data.
  ASSERT_EQ(mmioSeek(f.h(), 0, SEEK_SET), 0);
  ASSERT_EQ(f.FindRiff(&riff), MMSYSERR_NOERROR);
  ASSERT_EQ(f.FindChunk(kData, riff, &data), MMSYSERR_NOERROR);
  EXPECT_EQ(data.cksize, samples.size());
  Bytes got(data.cksize);
  ASSERT_EQ(mmioRead(f.h(), reinterpret_cast<HPSTR>(got.data()), static_cast<LONG>(got.size())), 6);
  EXPECT_EQ(got, samples);
  MMCKINFO tail;
  // tail lies after data, so it is found without rewinding, and an empty chunk reports size 0.
  EXPECT_EQ(f.FindChunk(mmioFOURCC('t', 'a', 'i', 'l'), riff, &tail), MMSYSERR_NOERROR);
  EXPECT_EQ(tail.cksize, 0u);
}

TEST(MmioDescend, ReportsMissingAndUnreachableChunks) {
  struct Case {
    const char* name;
    Bytes file;
    bool riffFound;
  };
  const Bytes fmt = Chunk("fmt ", Fmt(1, 1, 8000, 8));
  Bytes afterRiff = Riff("WAVE", {fmt});
  const Bytes data = Chunk("data", {1, 2, 3, 4});
  // The data chunk is appended after the RIFF's stated end, outside its parent.
  afterRiff.insert(afterRiff.end(), data.begin(), data.end());
  // The RIFF search needs a WAVE form at the top level and a complete header; the chunk search
  // must stop at the parent's end or when a stated size jumps beyond the file.
  const Case cases[] = {
      {"no data chunk", Riff("WAVE", {fmt}), true},
      {"other form", Riff("AVI ", {fmt, data}), false},
      {"form in a LIST", Chunk("LIST", Riff("WAVE", {fmt, data})), false},
      {"data only after the RIFF's end", afterRiff, true},
      {"size skips past the end", Riff("WAVE", {Chunk("fmt ", Fmt(1, 1, 8000, 8), 0xFFFFFFFF), data}), true},
      {"header cut short", Bytes{'R', 'I', 'F', 'F', 8, 0, 0}, false},
      {"RIFF without form type", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, false},
      {"empty", Bytes{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemFile f(c.file);
    ASSERT_TRUE(f.h());
    MMCKINFO riff, ck;
    if (!c.riffFound) {
      EXPECT_EQ(f.FindRiff(&riff), MMIOERR_CHUNKNOTFOUND);
      continue;
    }
    ASSERT_EQ(f.FindRiff(&riff), MMSYSERR_NOERROR);
    EXPECT_EQ(f.FindChunk(kData, riff, &ck), MMIOERR_CHUNKNOTFOUND);
  }
}

TEST(MmioRead, StopsAtTheEndOfTruncatedAndLyingChunks) {
  // "data" claims 1000 bytes, the file holds 5; the RIFF claims far more than the file.
  Bytes file = Riff("WAVE", {Chunk("fmt ", Fmt(1, 1, 8000, 8)), Chunk("data", {1, 2, 3, 4, 5}, 1000)}, 0x7FFFFFF0);
  file.pop_back();  // the pad byte after the odd body
  MemFile f(file);
  MMCKINFO riff, data;
  ASSERT_EQ(f.FindRiff(&riff), MMSYSERR_NOERROR);
  ASSERT_EQ(f.FindChunk(kData, riff, &data), MMSYSERR_NOERROR);
  EXPECT_EQ(data.cksize, 1000u);  // as stated; readers bound it themselves
  std::vector<char> got(1000, 0);
  // Reading stops at the file's last byte: 5 of the 1000 requested, then 0.
  EXPECT_EQ(mmioRead(f.h(), got.data(), 1000), 5);
  EXPECT_EQ(mmioRead(f.h(), got.data(), 1000), 0);
  MMCKINFO next;
  // After reading to the end no fmt lies ahead, so the search fails.
  EXPECT_EQ(f.FindChunk(kFmt, riff, &next), MMIOERR_CHUNKNOTFOUND);
}

TEST(MmioSeek, StaysWithinTheFile) {
  MemFile f(Bytes(10, 0));
  struct Case {
    LONG offset;
    int origin;
    LONG expected;  // -1: refused, the position stays at 4
  };
  // Seeking exactly to the end (10) is allowed; any target before 0 or after 10, or an unknown
  // origin, is refused.
  const Case cases[] = {{0, SEEK_SET, 0}, {10, SEEK_SET, 10}, {11, SEEK_SET, -1}, {-1, SEEK_SET, -1},
                        {2, SEEK_CUR, 6}, {-5, SEEK_CUR, -1}, {-3, SEEK_END, 7}, {1, SEEK_END, -1},
                        {0, 42, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
    // Each case starts from position 4: 4 + 2 = 6, 4 - 5 = -1 refused, 10 - 3 = 7, 10 + 1 = 11
    // refused.
    ASSERT_EQ(mmioSeek(f.h(), 4, SEEK_SET), 4);
    EXPECT_EQ(mmioSeek(f.h(), c.offset, c.origin), c.expected);
    if (c.expected < 0) {
      EXPECT_EQ(mmioSeek(f.h(), 0, SEEK_CUR), 4);
    }
  }
  // A negative count and a null handle both give -1.
  EXPECT_EQ(mmioRead(f.h(), nullptr, -1), -1);
  EXPECT_EQ(mmioRead(nullptr, nullptr, 0), -1);
}

TEST(MmioOpen, AcceptsOnlyMemoryFilesForReading) {
  char block[4] = {};
  struct Case {
    const char* name;
    FOURCC proc;
    LONG size;
    char* buffer;
    DWORD flags;
    bool opens;
  };
  const Case cases[] = {
      {"memory", FOURCC_MEM, 4, block, MMIO_READ, true},
      {"empty memory", FOURCC_MEM, 0, nullptr, MMIO_READ, true},
      {"disk file", FOURCC_DOS, 4, block, MMIO_READ, false},
      {"for writing", FOURCC_MEM, 4, block, MMIO_WRITE, false},
      {"negative size", FOURCC_MEM, -1, block, MMIO_READ, false},
      {"no buffer", FOURCC_MEM, 4, nullptr, MMIO_READ, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MMIOINFO info{};
    info.fccIOProc = c.proc;
    info.cchBuffer = c.size;
    info.pchBuffer = c.buffer;
    HMMIO h = mmioOpenW(nullptr, &info, c.flags);
    EXPECT_EQ(h != nullptr, c.opens);
    // mmioOpenW writes the handle, or null, back into info.hmmio, and wErrorRet is zero only when
    // it opens.
    EXPECT_EQ(info.hmmio, h);
    EXPECT_EQ(info.wErrorRet == 0, c.opens);
    if (h) {
      EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
    }
  }
  // Without an MMIOINFO there is no memory buffer to open, so the result is null.
  EXPECT_EQ(mmioOpenW(nullptr, nullptr, MMIO_READ), nullptr);
}

}  // namespace
