/*
 * Checks the image decoder behind DecodeImage against small PNG, JPEG, TGA, BMP and DDS files
 * built in memory by the testpics helpers. Each case compares the reported file format, pixel
 * format and size, and the raw bytes of the mip levels. Case tables are plain functions, so the
 * truncation test can reuse every TGA, BMP and DDS file that the layout tests decode. Decoded
 * 32-bit pixels are compared as tightly packed rows, top row first, in B, G, R, A byte order.
 * Failures are expected to return D3DXERR_INVALIDDATA, fill the reason string and leave the level
 * list empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3dx9/image_record.h"
#include "tests/platform/d3dx9/images/test_pictures.h"

using namespace testpics;
using sw::image::DecodeImage;
using sw::image::Image;
using sw::image::PixelFormat;

namespace {

// Uses EXPECT rather than ASSERT, so a failed decode is reported with the decoder's reason and the
// test carries on with whatever Image came back. Callers that index levels must guard against an
// empty list themselves.
Image MustDecode(const Bytes& file) {
  Image img;
  std::string why;
  HRESULT hr = DecodeImage(file.data(), file.size(), &img, &why);
  EXPECT_EQ(hr, S_OK) << why;
  return img;
}

// at() throws rather than reading past the end when a failed decode left no levels, so the failure
// surfaces as an exception.
Bytes LevelBytes(const Image& img, size_t level = 0) {
  return img.levels.at(level).pixels;
}

// 3 x 2 picture, B, G, R, A per pixel, top row first.
const Bytes kBgra = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0x80, 0x70, 0x80, 0x90, 0x00,
                     0xA0, 0xB0, 0xC0, 0x01, 0xD0, 0xE0, 0xF0, 0x7F, 0x01, 0x02, 0x03, 0xFE};

// PNG keeps its alpha channel, so the output is A8R8G8B8 and must equal the BGRA input byte for
// byte, including the zero and partial alphas in kBgra.
TEST(ImageDecoders, PngDecodesToArgbWithAlpha) {
  Image img = MustDecode(Png(3, 2, kBgra));
  EXPECT_EQ(img.fileFormat, D3DXIFF_PNG);
  EXPECT_EQ(img.format, PixelFormat::A8R8G8B8);
  EXPECT_EQ(img.Width(), 3u);
  EXPECT_EQ(img.Height(), 2u);
  EXPECT_EQ(LevelBytes(img), kBgra);
}

// JPEG has no alpha, so every case expects X8R8G8B8 with the fourth byte set to 0xFF. Colour bytes
// may differ by up to 3 because JPEG is lossy even at quality 100.
TEST(ImageDecoders, JpegDecodesToXrgb) {
  struct Case {
    const char* name;
    JpegKind kind;
    bool progressive;
    Bytes sample;  // one pixel in the file's colour space
    Bytes bgr;     // expected B, G, R
  };
  // With the inverted CMYK storage, each expected channel is the stored ink byte times the stored
  // K over 255. For red, R = 255 * 255 / 255 = 255 and G = B = 0 * 255 / 255 = 0. For half black,
  // each channel is 255 * 128 / 255 = 128.
  const std::vector<Case> cases = {
      {"colour", JpegKind::Rgb, false, {0xC8, 0x40, 0x20}, {0x20, 0x40, 0xC8}},
      {"grey", JpegKind::Grey, false, {0x90}, {0x90, 0x90, 0x90}},
      {"progressive", JpegKind::Rgb, true, {0xC8, 0x40, 0x20}, {0x20, 0x40, 0xC8}},
      // Inverted CMYK: no cyan ink, full magenta and yellow, no black ink -> red.
      {"cmyk", JpegKind::Cmyk, false, {0xFF, 0x00, 0x00, 0xFF}, {0x00, 0x00, 0xFF}},
      {"cmyk half black", JpegKind::Cmyk, false, {0xFF, 0xFF, 0xFF, 0x80}, {0x80, 0x80, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One repeated sample fills the whole 16 x 8 picture, so every decoded pixel is checked
    // against the same expected colour.
    const int w = 16, h = 8;
    Bytes samples;
    for (int i = 0; i < w * h; ++i) samples.insert(samples.end(), c.sample.begin(), c.sample.end());
    Image img = MustDecode(Jpeg(w, h, samples, c.kind, c.progressive));
    EXPECT_EQ(img.fileFormat, D3DXIFF_JPG);
    EXPECT_EQ(img.format, PixelFormat::X8R8G8B8);
    ASSERT_EQ(img.Width(), 16u);
    const Bytes& px = img.levels[0].pixels;
    // Steps one 4-byte pixel at a time. ASSERT stops the case at the first bad byte instead of
    // logging up to 128 failing pixels.
    for (size_t i = 0; i < px.size(); i += 4) {
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(px[i + k], c.bgr[k], 3) << "byte " << i + k;
      ASSERT_EQ(px[i + 3], 0xFF);
    }
  }
}

// One decoding expectation: the file bytes, plus the format, size and level-0 pixels they must
// produce.
struct FileCase {
  std::string name;
  Bytes file;
  PixelFormat format;
  unsigned width, height;
  Bytes level0;  // expected pixels, top row first, tightly packed
};

// TGA type 2 is uncompressed true colour, 3 uncompressed grey and 10 run-length true colour. In
// the descriptor, 0x20 puts the origin at the top, 0x10 makes rows run right to left, and the low
// four bits give the alpha bit count.
std::vector<FileCase> TgaAndBmpCases() {
  std::vector<FileCase> cases;
  // 2 x 2, 24-bit, bottom-up: file rows are bottom row first.
  Bytes t24 = TgaHeader(2, 2, 2, 24, 0);
  Append(t24, {1, 2, 3, 4, 5, 6, /* top row: */ 7, 8, 9, 10, 11, 12});
  // 24-bit TGA has no alpha, so each pixel is widened to four bytes with 0xFF and the rows are
  // flipped: the file's first row {1..6} becomes the bottom output row.
  cases.push_back({"tga 24 bottom-up", t24, PixelFormat::X8R8G8B8, 2, 2,
                   {7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}});
  // 2 x 1, 32-bit, top-left origin, with an id field to skip.
  Bytes t32 = TgaHeader(2, 2, 1, 32, 0x28, 3);
  Append(t32, {1, 2, 3, 4, 5, 6, 7, 8});
  // The three 'x' id bytes after the header must be skipped, or the pixels would start three bytes
  // early.
  cases.push_back({"tga 32 top-down", t32, PixelFormat::A8R8G8B8, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}});
  // Right-to-left and top origin.
  Bytes trl = TgaHeader(2, 2, 1, 32, 0x38);
  Append(trl, {1, 2, 3, 4, 5, 6, 7, 8});
  // Right-to-left order reverses each row, so the file's first pixel {1, 2, 3, 4} ends up last.
  cases.push_back({"tga 32 right-to-left", trl, PixelFormat::A8R8G8B8, 2, 1, {5, 6, 7, 8, 1, 2, 3, 4}});
  // 3 x 2 RLE, top origin: a run of 4 crosses the row end, then a raw packet of 2.
  Bytes rle = TgaHeader(10, 3, 2, 32, 0x28);
  // 0x83 has its high bit set, so it is a run packet repeating the next pixel 3 + 1 = 4 times:
  // three fill the top row and one starts the second. 0x01 is a raw packet of 1 + 1 = 2 literal
  // pixels that finish it.
  Append(rle, {0x83, 9, 9, 9, 9, 0x01, 1, 2, 3, 4, 5, 6, 7, 8});
  cases.push_back({"tga 32 rle across rows", rle, PixelFormat::A8R8G8B8, 3, 2,
                   {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8}});
  // RLE 24-bit bottom-up.
  Bytes rle24 = TgaHeader(10, 1, 2, 24, 0);
  // 0x00 is a raw packet of one pixel and 0x80 a run of one. The first pixel read belongs to the
  // bottom row, so it lands second in the output.
  Append(rle24, {0x00, 1, 2, 3, 0x80, 4, 5, 6});
  cases.push_back({"tga 24 rle bottom-up", rle24, PixelFormat::X8R8G8B8, 1, 2,
                   {4, 5, 6, 255, 1, 2, 3, 255}});
  // Read little-endian, 0x801F has the top alpha bit set and blue at 31. Descriptor 0x21 declares
  // one alpha bit, and the 16 bits pass through unchanged as A1R5G5B5.
  Bytes t16 = TgaHeader(2, 1, 1, 16, 0x21);
  Append(t16, {0x1F, 0x80});
  cases.push_back({"tga 16 with alpha bit", t16, PixelFormat::A1R5G5B5, 1, 1, {0x1F, 0x80}});
  // 8-bit greyscale maps to L8 and its bytes are copied unchanged.
  Bytes grey = TgaHeader(3, 2, 1, 8, 0x20);
  Append(grey, {0x00, 0xC0});
  cases.push_back({"tga grey", grey, PixelFormat::L8, 2, 1, {0x00, 0xC0}});

  // BMP 3 x 2, 24-bit, bottom-up, rows padded to 12 bytes.
  Bytes rows24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, /* top: */ 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
  // Each 9-byte row is padded to 12 bytes, a multiple of four. The padding zeros must be dropped
  // and the rows flipped, leaving 24 packed output bytes.
  cases.push_back({"bmp 24 bottom-up padded", Bmp(3, 2, 24, rows24), PixelFormat::X8R8G8B8, 3, 2,
                   {11, 12, 13, 255, 14, 15, 16, 255, 17, 18, 19, 255, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}});
  // 32-bit top-down (negative height); the fourth byte is not alpha.
  Bytes rows32 = {1, 2, 3, 0, 5, 6, 7, 0};
  // A negative height marks top-down rows, so row order is kept while the reported height is still
  // 2. Each zero fourth byte becomes 255.
  cases.push_back({"bmp 32 top-down", Bmp(1, -2, 32, rows32), PixelFormat::X8R8G8B8, 1, 2,
                   {1, 2, 3, 255, 5, 6, 7, 255}});
  // The true flag writes bit-field compression with an alpha mask, so the fourth byte is real
  // alpha and passes through as A8R8G8B8.
  cases.push_back({"bmp 32 with alpha mask", Bmp(2, 1, 32, {1, 2, 3, 4, 5, 6, 7, 8}, true),
                   PixelFormat::A8R8G8B8, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}});
  return cases;
}

TEST(ImageDecoders, TgaAndBmpLayouts) {
  for (const FileCase& c : TgaAndBmpCases()) {
    SCOPED_TRACE(c.name);
    Image img = MustDecode(c.file);
    EXPECT_EQ(img.format, c.format);
    EXPECT_EQ(img.Width(), c.width);
    EXPECT_EQ(img.Height(), c.height);
    // The guard keeps a failed decode, already reported by MustDecode, from indexing an empty
    // level list.
    if (!img.levels.empty()) {
      EXPECT_EQ(img.levels[0].pixels, c.level0);
    }
  }
}

// Formats are given either by flags and bit masks (the kDds constants) or by a numeric format code
// placed in the fourCC field, as in FourCC(28) and FourCC(60). Uncompressed data is expected
// unchanged, so the X8R8G8B8 case keeps its zero fourth byte.
std::vector<FileCase> DdsCases() {
  std::vector<FileCase> cases;
  cases.push_back({"dds x8r8g8b8", Dds(1, 1, 1, kDdsXrgb, {1, 2, 3, 0}), PixelFormat::X8R8G8B8, 1, 1, {1, 2, 3, 0}});
  cases.push_back({"dds r5g6b5", Dds(2, 1, 1, kDdsR5G6B5, {0x00, 0xF8, 0x1F, 0x00}), PixelFormat::R5G6B5, 2, 1, {0x00, 0xF8, 0x1F, 0x00}});
  cases.push_back({"dds a8 by flags", Dds(3, 1, 1, kDdsA8, {0, 128, 255}), PixelFormat::A8, 3, 1, {0, 128, 255}});
  cases.push_back({"dds a8 by code", Dds(1, 1, 1, FourCC(28), {77}), PixelFormat::A8, 1, 1, {77}});
  cases.push_back({"dds l8", Dds(1, 1, 1, kDdsL8, {99}), PixelFormat::L8, 1, 1, {99}});
  cases.push_back({"dds v8u8 by masks", Dds(1, 1, 1, kDdsV8U8, {0x81, 0x7F}), PixelFormat::V8U8, 1, 1, {0x81, 0x7F}});
  cases.push_back({"dds v8u8 by code", Dds(1, 1, 1, FourCC(60), {0x10, 0xF0}), PixelFormat::V8U8, 1, 1, {0x10, 0xF0}});
  cases.push_back({"dds v16u16", Dds(1, 1, 1, kDdsV16U16, {1, 0x80, 0xFF, 0x7F}), PixelFormat::V16U16, 1, 1, {1, 0x80, 0xFF, 0x7F}});
  // DXT1, four-colour block: red, blue and the two thirds between (used by the 4 x 1
  // cases below); a 2 x 2 picture takes the block's top-left corner.
  const Bytes dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0, 0};
  // The endpoints are 0xF800 (pure red) and 0x001F (pure blue) in R5G6B5. Index byte 0xE4 picks
  // entries 0, 1, 2 and 3 for a row's four pixels, two bits each from the lowest. The 2 x 2
  // picture uses indices 0 and 1 in both rows: red, blue, red, blue.
  cases.push_back({"dds dxt1 four colours", Dds(2, 2, 1, FourCC(MAKEFOURCC('D', 'X', 'T', '1')), dxt1),
                   PixelFormat::A8R8G8B8, 2, 2,
                   {0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255}});
  // Three-colour mode (c0 <= c1): index 3 is transparent black.
  const Bytes dxt1t = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
  // Swapped endpoints put c0 = 0x001F (blue) below c1 = 0xF800 (red). Index 2 is then the plain
  // average, 255 / 2 = 127 for both blue and red, and index 3 gives all-zero bytes.
  cases.push_back({"dds dxt1 transparent", Dds(4, 1, 1, FourCC(MAKEFOURCC('D', 'X', 'T', '1')), dxt1t),
                   PixelFormat::A8R8G8B8, 4, 1,
                   {255, 0, 0, 255, 0, 0, 255, 255, 127, 0, 127, 255, 0, 0, 0, 0}});
  Bytes dxt3 = {0xF0, 0x5A, 0, 0, 0, 0, 0, 0};
  dxt3.insert(dxt3.end(), dxt1.begin(), dxt1.end());
  // The first 8 bytes hold one 4-bit alpha per pixel, low nibble first. 0xF0 gives 0 then 15, and
  // 0x5A gives 10 then 5. Each nibble is scaled by 17 to 0, 255, 0xAA and 0x55 over the DXT1
  // colours.
  cases.push_back({"dds dxt3 explicit alpha", Dds(4, 1, 1, FourCC(MAKEFOURCC('D', 'X', 'T', '3')), dxt3),
                   PixelFormat::A8R8G8B8, 4, 1,
                   {0, 0, 255, 0, 255, 0, 0, 255, 85, 0, 170, 0xAA, 170, 0, 85, 0x55}});
  Bytes dxt5 = {200, 100, 0x88, 0x0E, 0, 0, 0, 0};
  dxt5.insert(dxt5.end(), dxt1.begin(), dxt1.end());
  // The alpha endpoints are 200 and 100, and the row's 3-bit indices are 0, 1, 2 and 7. Since 200
  // > 100, index i from 2 to 7 gives ((8 - i) * 200 + (i - 1) * 100) / 7. So index 2 is 1300 / 7 =
  // 185 and index 7 is 800 / 7 = 114.
  cases.push_back({"dds dxt5 interpolated alpha", Dds(4, 1, 1, FourCC(MAKEFOURCC('D', 'X', 'T', '5')), dxt5),
                   PixelFormat::A8R8G8B8, 4, 1,
                   {0, 0, 255, 200, 255, 0, 0, 100, 85, 0, 170, 185, 170, 0, 85, 114}});
  return cases;
}

TEST(ImageDecoders, DdsFormats) {
  for (const FileCase& c : DdsCases()) {
    SCOPED_TRACE(c.name);
    Image img = MustDecode(c.file);
    EXPECT_EQ(img.fileFormat, D3DXIFF_DDS);
    EXPECT_EQ(img.format, c.format);
    EXPECT_EQ(img.Width(), c.width);
    EXPECT_EQ(img.Height(), c.height);
    if (!img.levels.empty()) {
      EXPECT_EQ(img.levels[0].pixels, c.level0);
    }
  }
}

TEST(ImageDecoders, DdsKeepsSourceFormatAndMipChain) {
  // 4 x 2 A8R8G8B8 with three levels: 4x2, 2x1, 1x1.
  Bytes data;
  // Levels follow each other with no gap: 8 pixels, then 2, then 1, with each pixel's first byte
  // numbered in file order. So level 1's second pixel (pixels[4]) holds 9 and level 2's only pixel
  // holds 10.
  for (int i = 0; i < 8 + 2 + 1; ++i) Append(data, {uint8_t(i), 0, 0, 0xFF});
  Image img = MustDecode(Dds(4, 2, 3, kDdsArgb, data));
  ASSERT_EQ(img.levels.size(), 3u);
  EXPECT_EQ(img.levels[1].width, 2u);
  EXPECT_EQ(img.levels[1].height, 1u);
  EXPECT_EQ(img.levels[1].pixels[4], 9);
  EXPECT_EQ(img.levels[2].width, 1u);
  EXPECT_EQ(img.levels[2].pixels[0], 10);

  const Bytes dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
  Bytes chain = dxt1;
  chain.insert(chain.end(), dxt1.begin(), dxt1.end());
  chain.insert(chain.end(), dxt1.begin(), dxt1.end());
  // The 4x4, 2x2 and 1x1 levels each fit one 8-byte block, so the chain is three copies. Decoding
  // expands them to A8R8G8B8 while sourceFormat still records DXT1.
  Image dxt = MustDecode(Dds(4, 4, 3, FourCC(MAKEFOURCC('D', 'X', 'T', '1')), chain));
  EXPECT_EQ(dxt.sourceFormat, PixelFormat::DXT1);
  EXPECT_EQ(dxt.format, PixelFormat::A8R8G8B8);
  EXPECT_EQ(dxt.levels.size(), 3u);
}

// Every valid test file: each shorter prefix must fail cleanly or give the same picture.
TEST(ImageDecoders, TruncatedFilesFailOrDecodeTheSamePicture) {
  // The grey 0x55 JPEG samples are 3 bytes per pixel because the bool overload with grey false
  // uses the Rgb kind.
  std::vector<std::pair<std::string, Bytes>> files = {
      {"png", Png(3, 2, kBgra)},
      {"jpeg", Jpeg(16, 8, Bytes(16 * 8 * 3, 0x55))},
      {"jpeg progressive", Jpeg(16, 8, Bytes(16 * 8 * 3, 0x55), false, true)}};
  for (const auto& c : TgaAndBmpCases()) files.push_back({c.name, c.file});
  for (const auto& c : DdsCases()) files.push_back({c.name, c.file});
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    Image full = MustDecode(file);
    // Every length from 0 up to one short of the full file is tried, so empty input and every
    // header boundary are covered.
    for (size_t n = 0; n < file.size(); ++n) {
      Image img;
      // Pre-filling one level means the empty-levels check below proves the decoder clears its
      // output on failure, rather than simply never filling it.
      img.levels.resize(1);
      std::string why;
      HRESULT hr = DecodeImage(file.data(), n, &img, &why);
      if (FAILED(hr)) {
        ASSERT_EQ(hr, D3DXERR_INVALIDDATA) << "prefix " << n;
        ASSERT_FALSE(why.empty());
        ASSERT_TRUE(img.levels.empty());
      } else {
        // A prefix may still decode when the cut bytes aren't needed, but then level 0 must match
        // the full decode exactly.
        ASSERT_EQ(img.levels[0].pixels, full.levels[0].pixels) << "prefix " << n;
      }
    }
  }
}

// Each file is well formed enough to reach one specific check: sizes far beyond the bytes present,
// unsupported depths or kinds, or a PNG whose header claims 16384 x 16384.
TEST(ImageDecoders, RefusesBadHeadersAndAbsurdSizes) {
  // 65535 x 65535 pixels at 4 bytes is about 17 GB, against 64 bytes of data.
  Bytes bigTga = TgaHeader(2, 65535, 65535, 32, 0);
  bigTga.resize(bigTga.size() + 64);
  Bytes bigRle = TgaHeader(10, 16384, 16384, 32, 0);
  // 0xFF is a run packet of 128 pixels, far short of the 16384 x 16384 = 268435456 pixels the
  // header needs.
  Append(bigRle, {0xFF, 1, 2, 3, 4});
  Bytes tgaBadDepth = TgaHeader(2, 1, 1, 12, 0);
  tgaBadDepth.resize(tgaBadDepth.size() + 4);
  // Type 1 marks a colour-mapped image, which is expected to be refused.
  Bytes tgaMapped = TgaHeader(1, 1, 1, 8, 0);
  tgaMapped.resize(tgaMapped.size() + 4);
  Bytes ddsBig = Dds(100000, 1, 1, kDdsA8, Bytes(100000, 0));
  Bytes ddsCube = Dds(1, 1, 1, kDdsA8, {0});
  // After the 4-byte magic, caps2 sits 108 bytes into the 124-byte header. Byte 113 is its second
  // byte, so writing 0x02 sets bit 0x200.
  ddsCube[4 + 108 + 1] = 0x02;  // caps2 = cube map
  Bytes ddsDx10 = Dds(1, 1, 1, FourCC(MAKEFOURCC('D', 'X', '1', '0')), Bytes(64, 0));
  // The RGB flag 0x40 with 32 bits and the same 0xFF mask for red, green and blue must not be
  // accepted.
  Bytes ddsOddMasks = Dds(1, 1, 1, {0x40, 0, 32, 0xFF, 0xFF, 0xFF, 0}, {0, 0, 0, 0});
  Bytes bmp8 = Bmp(1, 1, 8, {0, 0, 0, 0});
  // 16384 pixels x 3 bytes x 4096 rows claims about 201 MB of rows, but only 16 bytes are
  // supplied.
  Bytes bmpHuge = Bmp(16384, 4096, 24, Bytes(16, 0));
  Bytes bmpZeroWidth = Bmp(0, 1, 24, Bytes(4, 0));
  Bytes pngBomb = Png(1, 1, {0, 0, 0, 0});
  // Rewrite the IHDR size to 16384 x 16384 (the CRC no longer matches either).
  for (int i : {16, 20}) {
    pngBomb[i] = 0;
    pngBomb[i + 1] = 0;
    pngBomb[i + 2] = 0x40;
    pngBomb[i + 3] = 0;
  }
  std::vector<std::pair<const char*, Bytes>> bad = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!', '!', '!'}},
      {"tga too large", bigTga},
      {"tga rle too large for its data", bigRle},
      {"tga depth", tgaBadDepth},
      {"tga colour-mapped", tgaMapped},
      {"dds too wide", ddsBig},
      {"dds cube map", ddsCube},
      {"dds dx10 header", ddsDx10},
      {"dds unknown masks", ddsOddMasks},
      {"bmp 8-bit", bmp8},
      {"bmp larger than its data", bmpHuge},
      {"bmp zero width", bmpZeroWidth},
      {"png size rewritten", pngBomb},
      {"jpeg header only", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16}},
  };
  for (const auto& [name, file] : bad) {
    SCOPED_TRACE(name);
    Image img;
    std::string why;
    EXPECT_EQ(DecodeImage(file.data(), file.size(), &img, &why), D3DXERR_INVALIDDATA);
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(img.levels.empty());
  }
  // A call with null data, a null output and no reason string must still return the error.
  EXPECT_EQ(DecodeImage(nullptr, 10, nullptr), D3DXERR_INVALIDDATA);
}

}  // namespace
