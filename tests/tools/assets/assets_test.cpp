// The generated pictures, meshes and music: each reaches its resource id with the size,
// shape and format its user needs, and decodes with the program's own readers.
#include <gst/gst.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/d3dx9/d3dx9mesh.h"
#include "platform/d3dx9/image_record.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/window_icon.h"
#include "tests/platform/d3dx9/mesh/memory_device.h"

namespace {

// The bytes of resource (type "DDS" or ICON) id in the module (null: the program's own).
std::string ResourceBytes(HMODULE module, WORD id, LPCWSTR type) {
  // Looks the resource up, sizes and locks it, and copies exactly SizeofResource bytes; a missing
  // resource or a failed lock gives an empty string, which the callers treat as failure.
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!info) return {};
  const DWORD size = SizeofResource(module, info);
  const void* data = LockResource(LoadResource(module, info));
  return data ? std::string(static_cast<const char*>(data), size) : std::string();
}

// Sets the modules variable to SW_MODULE_DIR, overwriting any value already set, before loading
// common_res.dll; a null result means the module did not load.
HMODULE CommonRes() {
  setenv("SCENEWEAVER_MODULES", SW_MODULE_DIR, 1);
  return LoadLibraryW(u"common_res.dll");
}

// A failed decode is recorded as a nonfatal failure carrying the reason, and the image is still
// returned, so callers check levels or sizes before reading pixels.
sw::image::Image Decode(const std::string& bytes) {
  sw::image::Image image;
  std::string why;
  EXPECT_EQ(sw::image::DecodeImage(bytes.data(), bytes.size(), &image, &why), S_OK) << why;
  return image;
}

// A file that cannot be opened yields an empty string, which Decode then reports.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Level 0 pixel (x, y) of a decoded 32-bit picture as B, G, R, A.
const BYTE* Pixel(const sw::image::Image& image, UINT x, UINT y) { return image.levels[0].Row(y) + 4 * x; }

// Each row says where the picture lives (the program's own resources when program is true, else
// the loaded module), its type and id, and the size and transparency it must have.
TEST(AssetPictures, EveryPictureIdHoldsAPngOfItsSizeAndAlpha) {
  const LPCWSTR dds = u"DDS";
  const LPCWSTR icon = MAKEINTRESOURCEW(3);  // RT_ICON
  HMODULE module = CommonRes();
  ASSERT_NE(module, nullptr);
  const struct {
    bool program;
    LPCWSTR type;
    WORD id;
    UINT width, height;
    bool alpha;
  } cases[] = {
      {true, dds, 5, 512, 512, false},     // splash
      {true, dds, 2, 512, 512, false},     // grey noise of the lake light
      {true, icon, 101, 64, 64, true},     // window icon
      {false, dds, 5, 1024, 768, false},   // background landscape
      {false, dds, 6, 64, 128, false},     // butterfly body
      {false, dds, 7, 256, 256, true},     // flame light's fire pattern
      {false, dds, 8, 256, 256, false},    // fire noise
      {false, dds, 40, 32, 1024, true},    // glyph strip
      {false, dds, 58, 512, 512, true},    // glass ball highlight
      {false, dds, 59, 512, 512, true},    // glass ball shading
      {false, dds, 60, 512, 256, true},    // ball stand
      {false, dds, 62, 256, 256, false},   // flame bump
      {false, dds, 71, 512, 512, false},   // clock dial
      {false, dds, 72, 64, 256, false},    // clock hands
      {false, dds, 89, 256, 256, false},   // water bump
      {false, dds, 93, 256, 256, true},    // fire pattern
      {false, dds, 95, 256, 64, true},     // bolt
      {false, dds, 98, 256, 64, true},     // soft bolt
  };
  for (const auto& c : cases) {
    // Ids repeat between program and module (5 is in both), so the trace names both.
    SCOPED_TRACE((c.program ? "program " : "module ") + std::to_string(c.id));
    const std::string bytes = ResourceBytes(c.program ? nullptr : module, c.id, c.type);
    ASSERT_FALSE(bytes.empty());
    const sw::image::Image image = Decode(bytes);
    EXPECT_EQ(image.fileFormat, D3DXIFF_PNG);
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    // Asserted rather than expected, since Pixel reads four bytes per pixel and would misread any
    // other layout.
    ASSERT_EQ(image.format, sw::image::PixelFormat::A8R8G8B8);
    bool seeThrough = false;
    // The scan stops at the first pixel with alpha below 255; the window icon must have at least
    // one such pixel and the splash none.
    for (UINT y = 0; y < image.Height() && !seeThrough; ++y)
      for (UINT x = 0; x < image.Width() && !seeThrough; ++x) seeThrough = Pixel(image, x, y)[3] < 255;
    EXPECT_EQ(seeThrough, c.alpha);
  }
}

// On a grid of every seventh pixel, each sample must have equal blue, green and red, and the
// brightest and darkest must differ by more than 128: samples of 40 and 200 (160) pass, 60 and 180
// (120) fail.
TEST(AssetPictures, NoisePicturesAreGreyWithAWideRange) {
  const std::string program = ResourceBytes(nullptr, 2, u"DDS");
  const std::string module = ResourceBytes(CommonRes(), 8, u"DDS");
  for (const std::string* bytes : {&program, &module}) {
    const sw::image::Image image = Decode(*bytes);
    // Decode may return an image without levels, and Pixel would then read a level 0 that is not
    // there.
    ASSERT_FALSE(image.levels.empty());
    int lo = 255, hi = 0;
    for (UINT y = 0; y < image.Height(); y += 7)
      for (UINT x = 0; x < image.Width(); x += 7) {
        const BYTE* p = Pixel(image, x, y);
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
        lo = std::min<int>(lo, p[0]);
        hi = std::max<int>(hi, p[0]);
      }
    EXPECT_GT(hi - lo, 128);
  }
}

// The landscapes are read from the build folder, not from resources, and each must be exactly 1920
// by 1080.
TEST(AssetPictures, LandscapesAreFullHdAndClearlyDifferent) {
  const char* names[] = {"dusk_lake", "green_hills", "misty_forest", "sea_coast"};
  std::vector<std::array<double, 3>> means;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const auto image = Decode(ReadFile(std::string(SW_BINARY_DIR) + "/assets/pictures/landscape_" + name + ".png"));
    ASSERT_EQ(image.Width(), 1920u);
    ASSERT_EQ(image.Height(), 1080u);
    std::array<double, 3> sum{};
    // Sums blue, green and red over every ninth pixel each way, then divides by the integer count
    // (1080/9)*(1920/9) for a mean per channel.
    for (UINT y = 0; y < 1080; y += 9)
      for (UINT x = 0; x < 1920; x += 9)
        for (int k = 0; k < 3; ++k) sum[k] += Pixel(image, x, y)[k];
    for (double& s : sum) s /= (1080 / 9) * (1920 / 9);
    means.push_back(sum);
  }
  for (size_t i = 0; i < means.size(); ++i)
    for (size_t j = i + 1; j < means.size(); ++j) {
      // Distance is the sum of absolute channel-mean differences: means (100, 120, 80) and (110,
      // 130, 95) give 10 + 10 + 15 = 35, which passes the bound of 30.
      const double d = std::fabs(means[i][0] - means[j][0]) + std::fabs(means[i][1] - means[j][1]) +
                       std::fabs(means[i][2] - means[j][2]);
      EXPECT_GT(d, 30) << names[i] << " and " << names[j] << " look alike";
    }
}

// Meshes are stored under the same "DDS" resource type as the pictures and are loaded onto an
// in-memory device.
TEST(AssetMeshes, MeshesLoadWithTheExtentsTheirObjectsExpect) {
  HMODULE module = CommonRes();
  ASSERT_NE(module, nullptr);
  auto* device = new meshtest::MemoryDevice;
  const struct {
    WORD id;
    D3DXVECTOR3 lo, hi;  // expected bounds, within 1 unit
  } cases[] = {
      {68, {-7.6f, -11.5f, -32}, {7.6f, 4.9f, 41.6f}},  // body: head +z, antennae up (-y)
      {69, {1, 0, -34}, {56, 0, 30}},                   // wing: flat, spanning +x
      {70, {-50, -3, -50}, {50, 3, 50}},                // clock: disc in x-z, radius 50
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string bytes = ResourceBytes(module, c.id, u"DDS");
    ASSERT_FALSE(bytes.empty());
    ComPtr<ID3DXMesh> mesh;
    ASSERT_EQ(D3DXLoadMeshFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()), D3DXMESH_SYSTEMMEM, device,
                                        nullptr, nullptr, nullptr, nullptr, mesh.ReleaseAndGetAddressOf()),
              S_OK);
    // More than 20 faces, and fewer than 65536 vertices, the count 16-bit indices can address.
    EXPECT_GT(mesh->GetNumFaces(), 20u);
    EXPECT_LT(mesh->GetNumVertices(), 65536u);
    const DWORD stride = mesh->GetNumBytesPerVertex();
    BYTE* v = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v)), S_OK);
    D3DXVECTOR3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
      // Reads the first three floats of each vertex as its position, stepping by the vertex size
      // in bytes.
      const auto* p = reinterpret_cast<const float*>(v + i * stride);
      lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
      hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
    }
    mesh->UnlockVertexBuffer();
    EXPECT_NEAR(lo.x, c.lo.x, 1);
    EXPECT_NEAR(lo.y, c.lo.y, 1);
    EXPECT_NEAR(lo.z, c.lo.z, 1);
    EXPECT_NEAR(hi.x, c.hi.x, 1);
    EXPECT_NEAR(hi.y, c.hi.y, 1);
    EXPECT_NEAR(hi.z, c.hi.z, 1);
  }
  device->Release();
}

// Decodes the whole file through GStreamer and returns how long it plays, in seconds
// (negative when it does not decode).
double DecodedSeconds(const std::string& path) {
  gst_init(nullptr, nullptr);
  GError* error = nullptr;
  // Reads the file, splits the Ogg stream, decodes Vorbis and drops the samples; sync=false lets
  // it run as fast as decoding goes rather than in real time.
  const std::string description = "filesrc location=\"" + path + "\" ! oggdemux ! vorbisdec ! fakesink sync=false";
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (!pipeline) {
    if (error) g_error_free(error);
    return -1;
  }
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // Blocks up to 60 seconds for end of stream or an error; a timeout gives a null message and the
  // result stays -1.
  GstMessage* msg = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  double seconds = -1;
  gint64 position = 0;
  // The position at end of stream is the length in nanoseconds, so 63,500,000,000 becomes 63.5
  // seconds.
  if (msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS && gst_element_query_position(pipeline, GST_FORMAT_TIME, &position))
    seconds = static_cast<double>(position) / GST_SECOND;
  if (msg) gst_message_unref(msg);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return seconds;
}

// A piece that fails to decode gives -1 and so fails the lower bound.
TEST(AssetMusic, EachPieceDecodesToAboutAMinute) {
  for (const char* name : {"meadow_morning", "lake_evening"}) {
    SCOPED_TRACE(name);
    const double seconds = DecodedSeconds(std::string(SW_BINARY_DIR) + "/assets/music/" + name + ".ogg");
    EXPECT_GT(seconds, 50);
    EXPECT_LT(seconds, 80);
  }
}

}  // namespace

namespace {

TEST(AssetIcon, WindowIconComesFromTheProgramsIconResource) {
  SDL_Surface* icon = IconSurfaceFromResources(101);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->w, 64);
  EXPECT_EQ(icon->h, 64);
  auto alpha = [&](int x, int y) {
    Uint8 r, g, b, a;
    // pitch is in bytes, so pitch/4 is the number of 32-bit pixels per row; the pixel is decoded
    // through the surface's own format.
    SDL_GetRGBA(static_cast<const Uint32*>(icon->pixels)[y * icon->pitch / 4 + x], icon->format, &r, &g, &b, &a);
    return a;
  };
  EXPECT_EQ(alpha(0, 0), 0);     // round icon: clear corners
  EXPECT_EQ(alpha(32, 32), 255);
  SDL_FreeSurface(icon);
  // An id with no icon resource gives a null surface.
  EXPECT_EQ(IconSurfaceFromResources(999), nullptr);
}

}  // namespace
