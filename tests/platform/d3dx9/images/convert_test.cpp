#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/d3dx9/image_convert.h"
#include "platform/d3dx9/image_dds_write.h"
#include "tests/support/failing_band_allocations.h"

using namespace sw::image;

namespace {

using Bytes = std::vector<BYTE>;

// Converts a w x h picture of bytes in one format to another format and size.
Bytes Convert(PixelFormat from, UINT w, UINT h, Bytes src, PixelFormat to, UINT dw, UINT dh) {
  ImageLevel out = MakeLevel(to, dw, dh);
  PixelRect s{from, src.data(), w * BytesPerPixel(from), w, h};
  EXPECT_TRUE(ConvertRect(s, RectOf(to, out)));
  return out.pixels;
}

TEST(ImageConvert, FormatTable) {
  using F = PixelFormat;
  struct Case {
    std::string name;
    F from;
    Bytes src;
    F to;
    Bytes want;
  };
  std::vector<Case> cases = {
      // Unsigned to signed: 0 -> -1, 0x80 -> 0, 0xFF -> +1 (red -> U, green -> V).
      {"argb to v8u8 low", F::A8R8G8B8, {0x12, 0x00, 0x00, 0x34}, F::V8U8, {0x81, 0x81}},
      {"argb to v8u8 mid/high", F::A8R8G8B8, {0x00, 0xFF, 0x80, 0xFF}, F::V8U8, {0x00, 0x7F}},
      {"argb to v16u16", F::A8R8G8B8, {0x00, 0x00, 0xFF, 0xFF}, F::V16U16, {0xFF, 0x7F, 0x01, 0x80}},
      // Signed back to unsigned: +1 -> 0xFF, -1 -> 0x00; blue and alpha read as 1.
      {"v8u8 to argb", F::V8U8, {0x7F, 0x81}, F::A8R8G8B8, {0xFF, 0x00, 0xFF, 0xFF}},
      {"v8u8 keeps -128 as -1", F::V8U8, {0x80, 0x00}, F::V16U16, {0x01, 0x80, 0x00, 0x00}},
      {"xrgb alpha reads opaque", F::X8R8G8B8, {1, 2, 3, 0}, F::A8R8G8B8, {1, 2, 3, 0xFF}},
      {"argb to xrgb fills x", F::A8R8G8B8, {1, 2, 3, 4}, F::X8R8G8B8, {1, 2, 3, 0xFF}},
      {"argb to a8 keeps alpha", F::A8R8G8B8, {1, 2, 3, 0x9A}, F::A8, {0x9A}},
      {"a8 to argb is black", F::A8, {0x9A}, F::A8R8G8B8, {0, 0, 0, 0x9A}},
      {"argb to r8g8b8", F::A8R8G8B8, {1, 2, 3, 4}, F::R8G8B8, {1, 2, 3}},
      {"r5g6b5 to argb", F::R5G6B5, {0x1F, 0xF8}, F::A8R8G8B8, {0xFF, 0x00, 0xFF, 0xFF}},
      {"argb to r5g6b5", F::A8R8G8B8, {0x00, 0xFF, 0x00, 0xFF}, F::R5G6B5, {0xE0, 0x07}},
      {"argb to a1r5g5b5", F::A8R8G8B8, {0xFF, 0, 0, 0xFF}, F::A1R5G5B5, {0x1F, 0x80}},
      {"a4r4g4b4 to argb", F::A4R4G4B4, {0x0F, 0x80}, F::A8R8G8B8, {0xFF, 0, 0, 0x88}},
      {"l8 to argb", F::L8, {0x40}, F::A8R8G8B8, {0x40, 0x40, 0x40, 0xFF}},
      {"argb to l8 weights green most", F::A8R8G8B8, {0, 0xFF, 0, 0xFF}, F::L8, {150}},
      {"abgr to argb", F::A8B8G8R8, {1, 2, 3, 4}, F::A8R8G8B8, {3, 2, 1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Convert(c.from, 1, 1, c.src, c.to, 1, 1), c.want);
  }
}

TEST(ImageConvert, SignedRoundTripIsExact) {
  Bytes all;
  for (int v = -127; v <= 127; ++v) {
    all.push_back(BYTE(static_cast<signed char>(v)));
    all.push_back(BYTE(static_cast<signed char>(-v)));
  }
  const UINT n = UINT(all.size() / 2);
  Bytes argb = Convert(PixelFormat::V8U8, n, 1, all, PixelFormat::A8R8G8B8, n, 1);
  EXPECT_EQ(Convert(PixelFormat::A8R8G8B8, n, 1, argb, PixelFormat::V8U8, n, 1), all);
  Bytes wide = Convert(PixelFormat::V8U8, n, 1, all, PixelFormat::V16U16, n, 1);
  EXPECT_EQ(Convert(PixelFormat::V16U16, n, 1, wide, PixelFormat::V8U8, n, 1), all);
}

TEST(ImageConvert, SameFormatAndSizeCopiesRowsHonouringPitch) {
  // 3 x 2 V8U8 with 8-byte rows: the two padding bytes per row are not copied.
  Bytes src = {1, 2, 3, 4, 5, 6, 9, 9, 7, 8, 9, 10, 11, 12, 9, 9};
  ImageLevel dst = MakeLevel(PixelFormat::V8U8, 3, 2);
  PixelRect s{PixelFormat::V8U8, src.data(), 8, 3, 2};
  ASSERT_TRUE(ConvertRect(s, RectOf(PixelFormat::V8U8, dst)));
  EXPECT_EQ(dst.pixels, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(ImageConvert, ScalingAveragesAndInterpolates) {
  // 4 x 1 grey ramp halved: each output pixel averages its pair (with a quarter of the
  // outer neighbours under the tent filter).
  Bytes ramp = {0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  Bytes half = Convert(PixelFormat::A8R8G8B8, 4, 1, ramp, PixelFormat::A8R8G8B8, 2, 1);
  EXPECT_NEAR(half[0], 32, 1);  // (0.75 * 0 + 0.75 * 0 + 0.25 * 0 + 0.25 * 255) / 2
  EXPECT_NEAR(half[4], 223, 1);
  EXPECT_EQ(half[3], 255);

  // A single pixel fills any size.
  Bytes one = Convert(PixelFormat::A8R8G8B8, 1, 1, {10, 20, 30, 40}, PixelFormat::A8R8G8B8, 3, 5);
  for (size_t i = 0; i < one.size(); i += 4) EXPECT_EQ((Bytes{one.begin() + i, one.begin() + i + 4}), (Bytes{10, 20, 30, 40}));

  // 2 x 1 black/white enlarged to 4 x 1: ends keep their colour, the middle blends.
  Bytes two = {0, 0, 0, 255, 255, 255, 255, 255};
  Bytes wide = Convert(PixelFormat::A8R8G8B8, 2, 1, two, PixelFormat::A8R8G8B8, 4, 1);
  EXPECT_EQ(wide[0], 0);
  EXPECT_NEAR(wide[4], 64, 1);
  EXPECT_NEAR(wide[8], 191, 1);
  EXPECT_EQ(wide[12], 255);
}

TEST(ImageConvert, ScaledConversionMatchesReadResampleWriteByteForByte) {
  using F = PixelFormat;
  const F formats[] = {F::A8R8G8B8, F::X8R8G8B8, F::R8G8B8, F::A8B8G8R8, F::X8B8G8R8, F::L8, F::R5G6B5};
  struct Size {
    UINT w, h, dw, dh;
  } sizes[] = {{7, 5, 4, 3}, {3, 2, 5, 4}};
  unsigned seed = 12345;
  for (F from : formats)
    for (F to : formats)
      for (const Size& z : sizes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(from)) + " to " + std::to_string(static_cast<int>(to)) +
                     " at " + std::to_string(z.dw));
        Bytes src(size_t{z.w} * z.h * BytesPerPixel(from));
        for (BYTE& b : src) b = static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16);
        const PixelRect s{from, src.data(), z.w * BytesPerPixel(from), z.w, z.h};
        ImageLevel want = MakeLevel(to, z.dw, z.dh);
        WritePixels(Resample(ReadPixels(s), z.w, z.h, z.dw, z.dh), RectOf(to, want));
        EXPECT_EQ(Convert(from, z.w, z.h, src, to, z.dw, z.dh), want.pixels);
      }
}

// The tent filter written out plainly: per output sample, the weights of the source
// samples within the support, normalised; every sum runs from zero in source order,
// horizontally and then vertically, on channels read as byte / 255 and written back as
// clamp(v) * 255 + 0.5 truncated.
std::vector<std::vector<std::pair<UINT, float>>> PlainTaps(UINT sn, UINT dn) {
  std::vector<std::vector<std::pair<UINT, float>>> taps(dn);
  const float scale = float(sn) / float(dn), support = std::max(1.0f, scale);
  for (UINT d = 0; d < dn; ++d) {
    const float centre = (float(d) + 0.5f) * scale - 0.5f;
    float total = 0;
    for (int s = int(std::floor(centre - support)); s <= int(std::ceil(centre + support)); ++s) {
      const float w = 1.0f - std::fabs(float(s) - centre) / support;
      if (w <= 0) continue;
      taps[d].push_back({UINT(std::clamp(s, 0, int(sn) - 1)), w});
      total += w;
    }
    for (auto& t : taps[d]) t.second /= total;
  }
  return taps;
}

Bytes PlainScaleBgra(const Bytes& src, UINT w, UINT h, UINT dw, UINT dh, bool alpha) {
  const auto tx = PlainTaps(w, dw), ty = PlainTaps(h, dh);
  std::vector<float> wide(size_t{dw} * h * 4);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < dw; ++x)
      for (int c = 0; c < 4; ++c) {
        float sum = 0;
        for (auto [i, weight] : tx[x])
          sum += (c == 3 && !alpha ? 1.0f : float(src[(size_t{y} * w + i) * 4 + c]) / 255.0f) * weight;
        wide[(size_t{y} * dw + x) * 4 + c] = sum;
      }
  Bytes out(size_t{dw} * dh * 4);
  for (UINT y = 0; y < dh; ++y)
    for (UINT x = 0; x < dw; ++x)
      for (int c = 0; c < 4; ++c) {
        float sum = 0;
        for (auto [i, weight] : ty[y]) sum += wide[(size_t{i} * dw + x) * 4 + c] * weight;
        out[(size_t{y} * dw + x) * 4 + c] =
            c == 3 && !alpha ? 0xFF : BYTE(DWORD(std::clamp(sum, 0.0f, 1.0f) * 255.0f + 0.5f));
      }
  return out;
}

TEST(ImageConvert, ScalingMatchesThePlainTentFilterByteForByte) {
  // Enlarging as a 1920 x 1080 picture fills 2048 x 2048, halving, shrinking by more than
  // the rows a filter usually spans, odd sizes both ways, one row and one column, and a
  // picture large enough to be scaled in two bands at once (with an odd row count).
  struct Size {
    UINT w, h, dw, dh;
  } sizes[] = {{60, 34, 64, 64}, {64, 64, 32, 32}, {7, 45, 3, 2},         {13, 5, 29, 11},
               {1, 9, 5, 1},     {9, 1, 1, 6},     {40, 23, 1024, 1025}};
  unsigned seed = 777;
  for (PixelFormat format : {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8})
    for (const Size& z : sizes) {
      SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h) + " to " + std::to_string(z.dw) + "x" +
                   std::to_string(z.dh) + " format " + std::to_string(static_cast<int>(format)));
      Bytes src(size_t{z.w} * z.h * 4);
      for (BYTE& b : src) b = static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16);
      EXPECT_EQ(Convert(format, z.w, z.h, src, format, z.dw, z.dh),
                PlainScaleBgra(src, z.w, z.h, z.dw, z.dh, format == PixelFormat::A8R8G8B8));
    }
}

// A picture in memory read through RowSource: each read is checked to be one band of
// rows, read on the thread that made the source (as a device's surfaces must be).
class BandedBytes final : public RowSource {
 public:
  BandedBytes(PixelFormat f, UINT w, UINT h, const Bytes& bytes, UINT band)
      : RowSource(f, w, h), bytes_(bytes), band_(band) {}
  bool ReadRows(UINT first, const PixelRect& into) override {
    EXPECT_EQ(std::this_thread::get_id(), owner_);
    EXPECT_EQ(into.format, format);
    EXPECT_EQ(into.width, width);
    EXPECT_GE(into.height, 1u);
    EXPECT_LE(into.height, band_);
    EXPECT_LE(first + into.height, height);
    const size_t row = size_t{width} * BytesPerPixel(format);
    for (UINT y = 0; y < into.height; ++y)
      std::copy_n(&bytes_[(first + y) * row], row, into.bits + size_t{y} * into.pitch);
    rowsRead_ += into.height;
    if (throwing) throw std::bad_alloc();
    return !failing;
  }
  UINT rowsRead() const { return rowsRead_; }
  bool failing = false;
  bool throwing = false;  // every read throws std::bad_alloc

 private:
  const Bytes& bytes_;
  UINT band_;
  const std::thread::id owner_ = std::this_thread::get_id();
  UINT rowsRead_ = 0;
};

TEST(ImageConvert, PicturesReadInBandsOfRowsConvertToTheSameBytes) {
  using F = PixelFormat;
  // Bands that do not divide the picture, one row a band, and bands larger than it; the
  // lake's 2048 x 2048 to 256 x 256; enlarging and an output scaled in two bands at once;
  // odd sizes; the same size in another format, and the same size and format (a copy).
  struct Case {
    F from, to;
    UINT w, h, dw, dh, band;
  } cases[] = {{F::A8R8G8B8, F::A8R8G8B8, 2048, 2048, 256, 256, 64},
               {F::A8R8G8B8, F::A8R8G8B8, 100, 75, 33, 31, 7},
               {F::A8R8G8B8, F::X8R8G8B8, 13, 5, 29, 11, 1},
               {F::X8R8G8B8, F::A8R8G8B8, 40, 23, 1024, 1025, 6},
               {F::R8G8B8, F::R5G6B5, 9, 70, 3, 17, 64},
               {F::L8, F::A8R8G8B8, 31, 129, 31, 129, 64},
               {F::A8R8G8B8, F::V8U8, 64, 64, 64, 64, 10},
               {F::R5G6B5, F::R5G6B5, 17, 130, 17, 130, 64},
               {F::A4R4G4B4, F::A8, 1, 9, 5, 1, 4},
               {F::V16U16, F::A8R8G8B8, 9, 1, 1, 6, 64}};
  unsigned seed = 4242;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " to " + std::to_string(c.dw) + "x" +
                 std::to_string(c.dh) + " band " + std::to_string(c.band) + " formats " +
                 std::to_string(static_cast<int>(c.from)) + " to " + std::to_string(static_cast<int>(c.to)));
    Bytes src(size_t{c.w} * c.h * BytesPerPixel(c.from));
    for (BYTE& b : src) b = static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16);
    BandedBytes banded(c.from, c.w, c.h, src, c.band);
    ImageLevel got = MakeLevel(c.to, c.dw, c.dh);
    ASSERT_TRUE(ConvertRect(banded, RectOf(c.to, got), c.band));
    EXPECT_EQ(got.pixels, Convert(c.from, c.w, c.h, src, c.to, c.dw, c.dh));
    // Every row is read; twice only where two bands of output rows scaled at once meet.
    EXPECT_GE(banded.rowsRead(), c.h);
    EXPECT_LE(banded.rowsRead(), size_t{c.dw} * c.dh >= (1u << 20) ? c.h + c.band + 8 : c.h);
  }
}

TEST(ImageConvert, RowsThatCannotBeReadFailTheConversion) {
  Bytes src(16 * 16 * 4, 0x40);
  for (UINT side : {16u, 5u}) {
    BandedBytes banded(PixelFormat::A8R8G8B8, 16, 16, src, 4);
    banded.failing = true;
    ImageLevel dst = MakeLevel(PixelFormat::A8R8G8B8, side, side);
    EXPECT_FALSE(ConvertRect(banded, RectOf(PixelFormat::A8R8G8B8, dst), 4)) << side;
  }
}

TEST(ImageConvert, AnAllocationFailingInEitherBandReachesTheCaller) {
  // Scaled in two bands at once, the second on a thread of its own (in memory), or both
  // on threads of their own while this one reads the rows (read in bands): an allocation
  // that fails in either band, as it starts or later, fails the conversion on the
  // calling thread once both bands have stopped. A conversion after it is whole again.
  constexpr UINT kW = 1537, kH = 700, kDw = 2048, kDh = 1024, kBand = 64;
  Bytes src(size_t{kW} * kH * 4);
  unsigned seed = 99;
  for (BYTE& b : src) b = static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16);
  const Bytes want = Convert(PixelFormat::A8R8G8B8, kW, kH, src, PixelFormat::X8R8G8B8, kDw, kDh);
  ImageLevel dst = MakeLevel(PixelFormat::X8R8G8B8, kDw, kDh);
  const PixelRect in{PixelFormat::A8R8G8B8, src.data(), kW * 4, kW, kH}, out = RectOf(PixelFormat::X8R8G8B8, dst);
  for (bool banded : {false, true})
    for (UINT firstRow : {0u, kDh / 2})
      for (unsigned nth : {1u, 2u}) {
        SCOPED_TRACE(std::string(banded ? "read in bands" : "in memory") + ", band from row " +
                     std::to_string(firstRow) + ", allocation " + std::to_string(nth));
        BandedBytes rows(PixelFormat::A8R8G8B8, kW, kH, src, kBand);
        {
          sw_test::FailingBandAllocations failing(firstRow, nth);
          EXPECT_THROW(banded ? ConvertRect(rows, out, kBand) : ConvertRect(in, out), std::bad_alloc);
          EXPECT_TRUE(failing.Failed());
        }
        std::fill(dst.pixels.begin(), dst.pixels.end(), BYTE{0});
        EXPECT_TRUE(banded ? ConvertRect(rows, out, kBand) : ConvertRect(in, out));
        EXPECT_EQ(dst.pixels, want);
      }
  // A read that throws on the thread serving the reads: the same.
  BandedBytes throwing(PixelFormat::A8R8G8B8, kW, kH, src, kBand);
  throwing.throwing = true;
  EXPECT_THROW(ConvertRect(throwing, out, kBand), std::bad_alloc);
}

TEST(ImageConvert, UnsupportedFormatsAreRefused) {
  Bytes px(16, 0);
  ImageLevel dst = MakeLevel(PixelFormat::A8R8G8B8, 1, 1);
  PixelRect dxt{PixelFormat::DXT1, px.data(), 8, 4, 4};
  EXPECT_FALSE(ConvertRect(dxt, RectOf(PixelFormat::A8R8G8B8, dst)));
  PixelRect empty{PixelFormat::A8R8G8B8, px.data(), 0, 0, 0};
  EXPECT_FALSE(ConvertRect(empty, RectOf(PixelFormat::A8R8G8B8, dst)));
}

TEST(ImageConvert, NormalsFromHeights) {
  // Flat heights point straight out of the surface.
  std::vector<Rgba> flat(9, Rgba{0.3f, 0, 0, 1});
  for (const Rgba& n : ComputeNormals(flat, 3, 3, 0, 5.0f)) {
    EXPECT_FLOAT_EQ(n.r, 0.5f);
    EXPECT_FLOAT_EQ(n.g, 0.5f);
    EXPECT_FLOAT_EQ(n.b, 1.0f);
    EXPECT_FLOAT_EQ(n.a, 1.0f);
  }
  // Heights rising to the right (red only) tilt the normal towards -x, not y.
  std::vector<Rgba> ramp;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ramp.push_back({x * 0.25f, 1, 0, 1});
  auto n = ComputeNormals(ramp, 4, 4, 0, 4.0f);
  const Rgba& c = n[1 * 4 + 1];  // neighbours 0 and 0.5: slope 0.25 per pixel x 4 = 1
  float nx = c.r * 2 - 1, ny = c.g * 2 - 1, nz = c.b * 2 - 1;
  EXPECT_NEAR(nx, -1 / std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(ny, 0, 1e-6f);
  EXPECT_NEAR(nz, 1 / std::sqrt(2.0f), 1e-5f);
}

TEST(ImageConvert, DdsWriterRoundTripsEveryLevel) {
  for (PixelFormat f : {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::R5G6B5,
                        PixelFormat::A8, PixelFormat::L8, PixelFormat::V8U8, PixelFormat::V16U16,
                        PixelFormat::A4R4G4B4, PixelFormat::A1R5G5B5}) {
    SCOPED_TRACE(static_cast<int>(f));
    Image img;
    img.format = f;
    for (UINT w = 5, h = 3; ; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
      ImageLevel l = MakeLevel(f, w, h);
      for (size_t i = 0; i < l.pixels.size(); ++i) l.pixels[i] = BYTE(i * 37 + w);
      img.levels.push_back(l);
      if (w == 1 && h == 1) break;
    }
    if (f == PixelFormat::X8R8G8B8)
      for (auto& l : img.levels)
        for (size_t i = 3; i < l.pixels.size(); i += 4) l.pixels[i] = 0xFF;
    Bytes file;
    ASSERT_TRUE(EncodeDds(img, &file));
    Image back;
    ASSERT_EQ(DecodeImage(file.data(), file.size(), &back), S_OK);
    EXPECT_EQ(back.format, f);
    ASSERT_EQ(back.levels.size(), img.levels.size());
    for (size_t i = 0; i < img.levels.size(); ++i) EXPECT_EQ(back.levels[i].pixels, img.levels[i].pixels);
  }
  Image dxt;
  dxt.format = PixelFormat::DXT1;
  dxt.levels.push_back(MakeLevel(PixelFormat::A8R8G8B8, 4, 4));
  Bytes file;
  EXPECT_FALSE(EncodeDds(dxt, &file));
}

}  // namespace
