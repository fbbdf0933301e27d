// The effects the program ships in "common_res": each has exactly the techniques and
// parameters (with their types) its user sets, compiles, and draws with every technique.
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9effect.h"
#include "platform/d3dx9/effect_format.h"
#include "tests/platform/d3d9/d3d9_fixture.h"

namespace sw::d3d9::testing {
namespace {

using d3dx9::EffectType;

// Reads the whole effect file in binary mode from assets/common_res/effects under SW_SOURCE_DIR.
// If the file cannot be opened, nothing is copied and the result is an empty string rather than an
// error.
std::string ReadEffect(const std::string& name) {
  std::ifstream in(std::string(SW_SOURCE_DIR) + "/assets/common_res/effects/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One parameter an effect must declare: its name and the EffectType its user sets it as.
struct Param {
  const char* name;
  EffectType type;
};

// Expected shape of one shipped effect. Techniques are compared by index, so their order must
// match the declaration order. Parameters are looked up by name, so only their count and each
// name's type matter.
struct Shipped {
  const char* file;
  std::vector<const char*> techniques;
  std::vector<Param> parameters;
};

// One- and two-letter aliases keep the table below on a few lines per effect.
constexpr EffectType F = EffectType::Float, F2 = EffectType::Float2, F3 = EffectType::Float3,
                     F4 = EffectType::Float4, M4 = EffectType::Float4x4, T = EffectType::Texture;

// Puts Scale, Mask and Background in front of an effect's own parameters. For example,
// Tail({{"offset", F2}}) gives four entries: Scale, Mask, Background, offset. The declaration test
// counts all four.
std::vector<Param> Tail(std::vector<Param> own) {
  own.insert(own.begin(), {{"Scale", F2}, {"Mask", T}, {"Background", T}});
  return own;
}

// Built once, on the first call, as a function-local static. Both table-driven tests read the same
// list through this reference.
const std::vector<Shipped>& AllShipped() {
  static const std::vector<Shipped> all = {
      {"flame.fx", {"BumpmapDistortLow2"},
       {{"SceneTex", T}, {"Bumpmap", T}, {"stenght", F}, {"Offset", F2}, {"bump_scale", F2}}},
      {"background_copy.fx", {"Main", "MainFX"}, Tail({{"offset", F2}})},
      {"light.fx", {"Main", "MainFX"}, Tail({{"multiplier", F}})},
      {"waves.fx", {"Main", "MainFX"},
       Tail({{"direction", F2}, {"direction_n", F2}, {"frequency", F}, {"amplitude", F}, {"time", F}})},
      {"pattern_brush.fx", {"Main", "MainFX"},
       Tail({{"Pattern", T}, {"scale", F2}, {"offset", F2}, {"coord_transf", F4}})},
      {"underwater.fx", {"Main", "MainFX"}, Tail({{"frequency", F2}, {"amplitude", F}, {"time", F}})},
      {"water.fx", {"Main", "MainFX", "Unmasked"},
       Tail({{"BumpMap", T}, {"BampTrans", F4}, {"P1", F3}, {"P2", F3}, {"Time", F},
             {"Direction1", F2}, {"Direction2", F2}, {"Shadows", F}, {"Vhalf", F3}, {"Color", F3}})},
      {"move.fx", {"Main", "MainFX"}, Tail({{"Direction", F2}})},
      {"fire.fx", {"Main", "CopyBackground"},
       {{"WorldViewProj", M4}, {"ViewProj", M4}, {"Noise", T}, {"Pattern", T}, {"c11", F2},
        {"c12", F2}, {"c13", F2}, {"ColorK1", F3}, {"ColorK2", F3}, {"bg_scale_factor", F2},
        {"Mask", T}, {"Background", T}, {"Brightness", F}, {"Density", F}}},
      {"discharge_glow.fx", {"Blend_Max", "Blend_Screen", "Blend_Normal", "Common"},
       {{"Texture1", T}, {"Texture2", T}, {"BlendColor", F4}}},
  };
  return all;
}

// Each effect must parse. Its technique names must match in order, its parameter count must equal
// the table's, and every listed name must exist with the listed type and not be an array. Because
// the counts must be equal, a declared parameter missing from the table fails the size check.
TEST(ShippedEffects, DeclareExactlyWhatTheirUsersSet) {
  for (const Shipped& s : AllShipped()) {
    SCOPED_TRACE(s.file);
    const std::string text = ReadEffect(s.file);
    d3dx9::EffectDesc desc;
    std::string error;
    // An ASSERT ends the whole test at the first effect that fails. SCOPED_TRACE tells which file
    // it was.
    ASSERT_TRUE(d3dx9::ParseEffect(text.data(), text.size(), &desc, &error)) << error;
    ASSERT_EQ(desc.techniques.size(), s.techniques.size());
    for (size_t i = 0; i < s.techniques.size(); ++i) EXPECT_EQ(desc.techniques[i].name, s.techniques[i]);
    ASSERT_EQ(desc.parameters.size(), s.parameters.size());
    for (const Param& p : s.parameters) {
      auto found = std::find_if(desc.parameters.begin(), desc.parameters.end(),
                                [&](const auto& d) { return d.name == p.name; });
      ASSERT_NE(found, desc.parameters.end()) << p.name;
      EXPECT_EQ(found->type, p.type) << p.name;
      EXPECT_FALSE(found->isArray) << p.name;
    }
  }
}

// An empty subclass, so the drawing tests get the DeviceTest device, DrawQuad and Read under their
// own suite name.
class ShippedEffectDrawTest : public DeviceTest {};

TEST_F(ShippedEffectDrawTest, EveryTechniqueCompilesAndDraws) {
  // A 4 x 4 picture with red rising by 60 per column and blue by 60 per row. For example, pixel
  // (3, 2) is 0xFFB40078, since 3 * 60 = 0xB4 and 2 * 60 = 0x78.
  IDirect3DTexture9* picture = MakeArgb(4, 4, [](UINT x, UINT y) -> DWORD { return 0xFF000000 | (x * 60) << 16 | y * 60; });
  for (const Shipped& s : AllShipped()) {
    SCOPED_TRACE(s.file);
    const std::string text = ReadEffect(s.file);
    ID3DXEffect* fx = nullptr;
    ID3DXBuffer* errors = nullptr;
    // On failure, the compiler's message from the error buffer is streamed into the assertion
    // output.
    ASSERT_EQ(D3DXCreateEffect(dev_, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0,
                               nullptr, &fx, &errors), D3D_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Only textures and matrices are set here. Float parameters keep whatever values the effect
    // gives them.
    for (const Param& p : s.parameters) {
      if (p.type == T) {
        EXPECT_EQ(fx->SetTexture(p.name, picture), D3D_OK) << p.name;
      } else if (p.type == M4) {
        EXPECT_EQ(fx->SetMatrix(p.name, &identity), D3D_OK) << p.name;
      }
    }
    // Every technique must start, report at least one pass, and draw each pass as a quad over the
    // whole target.
    for (const char* t : s.techniques) {
      SCOPED_TRACE(t);
      ASSERT_EQ(fx->SetTechnique(t), D3D_OK);
      UINT passes = 0;
      ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
      EXPECT_GE(passes, 1u);
      for (UINT i = 0; i < passes; ++i) {
        fx->BeginPass(i);
        DrawQuad(0, 0, kW, kH);  // fails the test when the program does not link
        fx->EndPass();
      }
      fx->End();
    }
    // Each effect is released before the next file is read. The shared picture is released once,
    // after all of them.
    fx->Release();
  }
  picture->Release();
}

TEST_F(ShippedEffectDrawTest, MoveShiftsThePictureAndLightBrightensIt) {
  // Left half dark red, right half bright green (8 columns, filtered linearly).
  IDirect3DTexture9* picture = MakeArgb(8, 1, [](UINT x, UINT) -> DWORD { return x >= 4 ? 0xFF00C000 : 0xFF400000; });
  const std::string moveText = ReadEffect("move.fx"), lightText = ReadEffect("light.fx");
  ID3DXEffect* move = nullptr;
  ID3DXEffect* light = nullptr;
  ASSERT_EQ(D3DXCreateEffect(dev_, moveText.data(), static_cast<UINT>(moveText.size()), nullptr,
                             nullptr, 0, nullptr, &move, nullptr), D3D_OK);
  ASSERT_EQ(D3DXCreateEffect(dev_, lightText.data(), static_cast<UINT>(lightText.size()), nullptr,
                             nullptr, 0, nullptr, &light, nullptr), D3D_OK);
  // Draws every pass of the current technique over the whole target. Unlike the previous test, it
  // ignores the results of Begin and BeginPass.
  auto run = [&](ID3DXEffect* fx) {
    UINT passes = 0;
    fx->Begin(&passes, 0);
    for (UINT i = 0; i < passes; ++i) {
      fx->BeginPass(i);
      DrawQuad(0, 0, kW, kH);
      fx->EndPass();
    }
    fx->End();
  };
  // A null mask samples opaque black: its alpha of one means the full effect.
  move->SetTechnique("MainFX");
  move->SetTexture("Background", picture);
  // A shift of half the texture width in x. Sampling from the left therefore lands in the four
  // green columns.
  const float shift[2] = {0.5f, 0.0f};
  move->SetFloatArray("Direction", shift, 2);
  run(move);
  // The sample is 8 pixels in from the edge, at mid height, away from the linearly filtered seam
  // in the middle.
  auto px = Read();
  EXPECT_THAT(At(px, 8, kH / 2), ColorNear(0xFF00C000u, 2));  // the left shows the right half
  // Light draws into the same target after move. Its result is read back again, so the move output
  // does not affect these checks.
  light->SetTechnique("Main");
  light->SetTexture("Background", picture);
  light->SetFloat("multiplier", 1.0f);
  run(light);
  px = Read();
  // The expected values match each channel being doubled at multiplier 1: 0x40 becomes 0x80, and
  // 0xC0 would become 0x180, so it clamps at 0xFF.
  EXPECT_THAT(At(px, 8, kH / 2), ColorNear(0xFF800000u, 2));
  EXPECT_THAT(At(px, kW - 8, kH / 2), ColorNear(0xFF00FF00u, 2));  // saturates
  move->Release();
  light->Release();
  picture->Release();
}

// Five floats per vertex, position then one texture coordinate pair. This matches the D3DFVF_XYZ |
// D3DFVF_TEX1 layout passed to DrawVertices.
struct PtVertex {
  float x, y, z, u, v;
};

TEST_F(ShippedEffectDrawTest, FireAddsHotColourWhereThePatternAllowsFlames) {
  const std::string text = ReadEffect("fire.fx");
  ID3DXEffect* fx = nullptr;
  ASSERT_EQ(D3DXCreateEffect(dev_, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0,
                             nullptr, &fx, nullptr), D3D_OK);
  IDirect3DTexture9* white = MakeArgb(1, 1, [](UINT, UINT) -> DWORD { return 0xFFFFFFFF; });
  IDirect3DTexture9* black = MakeArgb(1, 1, [](UINT, UINT) -> DWORD { return 0xFF000000; });
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  fx->SetMatrix("WorldViewProj", &identity);
  fx->SetMatrix("ViewProj", &identity);
  // The defaults of the fire: red rising to yellow, brightness 0.3, density 0.
  const float k1[3] = {1, 0, 0}, k2[3] = {0, 1, 0}, bg[2] = {1, 1};
  fx->SetFloatArray("ColorK1", k1, 3);
  fx->SetFloatArray("ColorK2", k2, 3);
  fx->SetFloatArray("bg_scale_factor", bg, 2);
  fx->SetFloat("Brightness", 0.3f);
  fx->SetFloat("Density", 0.0f);
  fx->SetTexture("Noise", white);
  // With identity matrices the positions are already in clip space, at depth 0.5, covering -1..1.
  // The strip order gives two triangles, and v runs from 1 at the bottom to 0 at the top.
  const std::vector<PtVertex> quad = {{-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, -1, 0.5f, 1, 1}, {1, 1, 0.5f, 1, 0}};
  struct Case {
    IDirect3DTexture9* pattern;
    DWORD expected;
  } cases[] = {{white, 0xFFE6E600}, {black, 0xFF000000}};
  for (const Case& c : cases) {
    fx->SetTexture("Pattern", c.pattern);
    // Clearing before each case keeps the first case's output from showing through in the second.
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    UINT passes = 0;
    fx->Begin(&passes, 0);
    for (UINT i = 0; i < passes; ++i) {
      fx->BeginPass(i);
      EXPECT_EQ(DrawVertices(D3DFVF_XYZ | D3DFVF_TEX1, quad, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
      fx->EndPass();
    }
    fx->End();
    // Every pixel of the target must be within 2 of the expected colour.
    EXPECT_THAT(Read(), ::testing::Each(ColorNear(c.expected, 2)));
  }
  fx->Release();
  white->Release();
  black->Release();
}

TEST_F(ShippedEffectDrawTest, WaterTreatsNonFiniteShapeVectorsAsZero) {
  // A large pFactor makes the second shape vector's square root NaN.
  const std::string text = ReadEffect("water.fx");
  ID3DXEffect* fx = nullptr;
  ASSERT_EQ(D3DXCreateEffect(dev_, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0,
                             nullptr, &fx, nullptr), D3D_OK);
  // Red rises by 0x40 per column and blue by 0x40 per row. For example, column 3 gives red 0xC0.
  IDirect3DTexture9* picture = MakeArgb(4, 4, [](UINT x, UINT y) -> DWORD { return 0xFF000000 | x * 0x400000 | y * 0x40; });
  IDirect3DTexture9* bump = MakeArgb(4, 4, [](UINT x, UINT y) -> DWORD { return 0xFF000000 | (x * 60) << 16 | (y * 60) << 8; });
  fx->SetTechnique("MainFX");
  fx->SetTexture("Background", picture);
  fx->SetTexture("BumpMap", bump);
  // Vhalf is close to the unit vector along (1, 2): 1 / sqrt(5) is about 0.4472 and 2 / sqrt(5)
  // about 0.8944.
  const float scale[2] = {1, 1}, trans[4] = {0.02f, 0, 0, 0.02f}, colour[3] = {1, 1, 1}, vhalf[3] = {0.4472f, 0.8944f, 0};
  fx->SetFloatArray("Scale", scale, 2);
  fx->SetFloatArray("BampTrans", trans, 4);
  fx->SetFloatArray("Color", colour, 3);
  fx->SetFloatArray("Vhalf", vhalf, 3);
  fx->SetFloat("Shadows", 0.5f);
  // P1 is fixed and only P2's y changes. Each call draws a full frame and returns the whole
  // readback, so frames are compared pixel by pixel.
  auto draw = [&](float p2y) {
    const float p1[3] = {1, -1, 1}, p2[3] = {1, p2y, 1};
    fx->SetFloatArray("P1", p1, 3);
    fx->SetFloatArray("P2", p2, 3);
    UINT passes = 0;
    fx->Begin(&passes, 0);
    for (UINT i = 0; i < passes; ++i) {
      fx->BeginPass(i);
      DrawQuad(0, 0, kW, kH);
      fx->EndPass();
    }
    fx->End();
    return Read();
  };
  // The frame with a finite P2 is the reference. Frames drawn with NaN and with infinity in P2
  // must be identical to it.
  const auto finite = draw(0.0f);
  EXPECT_EQ(draw(std::numeric_limits<float>::quiet_NaN()), finite);
  EXPECT_EQ(draw(std::numeric_limits<float>::infinity()), finite);
  fx->Release();
  picture->Release();
  bump->Release();
}

// Takes the first fenced block after the "## Example" heading in the d3dx9 README. It compiles
// that block as an effect and draws with it.
TEST_F(ShippedEffectDrawTest, TheDocumentedExampleIsAWorkingEffect) {
  std::ifstream in(std::string(SW_SOURCE_DIR) + "/platform/d3dx9/README.md");
  std::ostringstream all;
  all << in.rdbuf();
  const std::string doc = all.str();
  const size_t example = doc.find("## Example");
  ASSERT_NE(example, std::string::npos);
  const size_t start = doc.find("```\n", example) + 4;
  // The effect text runs from just after the opening fence and its newline up to the next fence.
  const std::string text = doc.substr(start, doc.find("```", start) - start);
  ID3DXEffect* fx = nullptr;
  ASSERT_EQ(D3DXCreateEffect(dev_, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0,
                             nullptr, &fx, nullptr), D3D_OK) << text;
  // A single-pixel texture of one colour. Every pixel drawn must show that colour within 2, with
  // both Main and Opaque.
  IDirect3DTexture9* picture = MakeArgb(1, 1, [](UINT, UINT) -> DWORD { return 0xFF3060C0; });
  fx->SetTexture("Background", picture);
  for (const char* technique : {"Main", "Opaque"}) {
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(fx->SetTechnique(technique), D3D_OK);
    // Opacity is set after the technique on every round, so both techniques draw at full opacity.
    fx->SetFloat("opacity", 1.0f);
    UINT passes = 0;
    fx->Begin(&passes, 0);
    for (UINT i = 0; i < passes; ++i) {
      fx->BeginPass(i);
      DrawQuad(0, 0, kW, kH);
      fx->EndPass();
    }
    fx->End();
    EXPECT_THAT(Read(), ::testing::Each(ColorNear(0xFF3060C0u, 2))) << technique;
  }
  fx->Release();
  picture->Release();
}

}  // namespace
}  // namespace sw::d3d9::testing
