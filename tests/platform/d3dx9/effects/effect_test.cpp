// Effects on a real device: parameters reach the pixels, passes set and End restores the
// device state, techniques, texture parameters with their sampler states, own vertex
// stages, and inputs that are not effects of ours.
#include <cstring>
#include <memory>
#include <string>

#include "platform/d3dx9/d3dx9effect.h"
#include "tests/platform/d3d9/d3d9_fixture.h"

namespace sw::d3d9::testing {
namespace {

using ::testing::Each;
using ::testing::HasSubstr;

// Deleter for EffectPtr: the effect's reference is dropped when the pointer is reset or goes out
// of scope.
struct EffectRelease {
  void operator()(ID3DXEffect* e) const { e->Release(); }
};
using EffectPtr = std::unique_ptr<ID3DXEffect, EffectRelease>;

// Only Gain[1] is read, and the pass names no vertex stage, so the fixed-function vertex stage
// supplies v.vDiffuse.
constexpr const char* kColourEffect = R"(sweffect 1
# A colour from a parameter, times the vertex colour.
param float4 Colour
param float Gain[2]

technique Main
  pass P0
    ZEnable false
    fragment Tint
  endpass
endtechnique

code Tint
void main() { fragColor = Colour * v.vDiffuse * Gain[1]; }
endcode
)";

class EffectTest : public DeviceTest {
 protected:
  // Creates an effect and checks its HRESULT against `expect`, printing the error text on a
  // mismatch. The text is kept in lastError_ for later checks. The result is null when creation
  // fails.
  EffectPtr Make(const std::string& text, HRESULT expect = D3D_OK) {
    ID3DXEffect* fx = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(dev_, text.data(), static_cast<UINT>(text.size()), nullptr,
                                        nullptr, 0, nullptr, &fx, &errors);
    EXPECT_EQ(hr, expect) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    // The message is copied before the buffer is released, because the text lives in that buffer.
    lastError_ = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    if (errors) errors->Release();
    return EffectPtr(fx);
  }
  // Runs every pass of the current technique around one full-target quad.
  void Run(ID3DXEffect* fx, D3DCOLOR vertexColour = 0xFFFFFFFF, float uv = 1.0f) {
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    for (UINT i = 0; i < passes; ++i) {
      fx->BeginPass(i);
      DrawQuad(0, 0, kW, kH, vertexColour, uv, uv);
      fx->EndPass();
    }
    fx->End();
  }
  std::string lastError_;
};

TEST_F(EffectTest, ParameterColourReachesThePixelsThroughTheFixedFunctionVertexStage) {
  EffectPtr fx = Make(kColourEffect);
  ASSERT_TRUE(fx);
  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f}, gain[2] = {0.0f, 0.5f};
  fx->SetFloatArray("Colour", red, 4);
  fx->SetFloatArray("Gain", gain, 2);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Red: 1.0 × 0x80/255 × Gain[1] 0.5 is about 0.25, which is 0x40. Green and blue are 0, because
  // Colour has none.
  Run(fx.get(), 0xFF80FFFF);  // vertex colour halves red; the back buffer keeps no alpha
  EXPECT_THAT(Read(), Each(ColorNear(0xFF400000u, 2)));

  // Values set inside a pass wait for CommitChanges; SetVertexShader(NULL) keeps the pass.
  UINT passes = 0;
  // Left half: the SetVector is not committed, so it is still red, 1 × white × 0.5 = 0x80. Right
  // half, after CommitChanges: green 0x80.
  fx->Begin(&passes, 0);
  fx->BeginPass(0);
  const D3DXVECTOR4 green(0.0f, 1.0f, 0.0f, 1.0f);
  fx->SetVector("Colour", &green);
  // Clearing the vertex shader inside a pass succeeds, and the left-half draw still uses the
  // effect's program.
  EXPECT_EQ(dev_->SetVertexShader(nullptr), D3D_OK);
  DrawQuad(0, 0, kW / 2, kH);
  fx->CommitChanges();
  DrawQuad(kW / 2, 0, kW, kH);
  fx->EndPass();
  fx->End();
  const auto px = Read();
  EXPECT_THAT(At(px, 5, 5), ColorNear(0xFF800000u, 2));
  EXPECT_THAT(At(px, kW - 5, 5), ColorNear(0xFF008000u, 2));

  // Compiled once: more frames compile nothing.
  const uint64_t compiled = gl_->stats().programCompilations;
  // Three more frames must not raise the program compilation count.
  for (int frame = 0; frame < 3; ++frame) Run(fx.get());
  EXPECT_EQ(gl_->stats().programCompilations, compiled);
  // Device loss notifications change nothing, in any order and number.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(fx->OnLostDevice(), D3D_OK);
    EXPECT_EQ(fx->OnResetDevice(), D3D_OK);
  }
  // An extra OnResetDevice without a matching OnLostDevice is accepted too. Colour keeps its
  // committed green.
  EXPECT_EQ(fx->OnResetDevice(), D3D_OK);
  Run(fx.get());
  EXPECT_THAT(At(Read(), 5, 5), ColorNear(0xFF008000u, 2));
}

TEST_F(EffectTest, PassStatesApplyAndEndRestoresEveryOne) {
  EffectPtr fx = Make(R"(sweffect 1
param float4 Colour
technique Glow
  pass Max
    AlphaBlendEnable true
    SrcBlend One
    DestBlend One
    BlendOp Max
    CullMode None
    ZEnable false
    ZWriteEnable false
    AlphaTestEnable true
    AlphaFunc Always
    AlphaRef 7
    sampler Unused filter linear
    fragment Flat
  endpass
endtechnique
code Flat
void main() { fragColor = Colour; }
endcode
)", D3DXERR_INVALIDDATA);
  EXPECT_THAT(lastError_, HasSubstr("line 15: 'Unused' is not a texture parameter"));

  fx = Make(R"(sweffect 1
param float4 Colour
technique Glow
  pass Max
    AlphaBlendEnable true
    SrcBlend One
    DestBlend One
    BlendOp Max
    CullMode None
    ZEnable false
    ZWriteEnable false
    fragment Flat
  endpass
endtechnique
code Flat
void main() { fragColor = Colour; }
endcode
)");
  ASSERT_TRUE(fx);
  // A snapshot of the whole device state, compared with the state after End.
  const DeviceState before = gl_->state();
  const float c[4] = {0.5f, 0.125f, 0.0f, 1.0f};
  fx->SetFloatArray("Colour", c, 4);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0);
  UINT passes = 0;
  ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(passes, 1u);
  ASSERT_EQ(fx->BeginPass(0), D3D_OK);
  DWORD v = 0;
  // Pass states reach the device: GetRenderState inside the pass reports Max.
  dev_->GetRenderState(D3DRS_BLENDOP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DBLENDOP_MAX));
  DrawQuad(0, 0, kW, kH);
  fx->EndPass();
  ASSERT_EQ(fx->End(), D3D_OK);
  // Per-channel maximum of the target (0x20, 0x40, 0x80) and the colour (0x80, 0x20, 0).
  EXPECT_THAT(Read(), Each(ColorNear(0xFF804080u, 2)));
  // Every render and sampler state is byte-for-byte as before Begin, because End with flags 0
  // restored them.
  EXPECT_EQ(std::memcmp(gl_->state().render.data(), before.render.data(), sizeof before.render), 0);
  EXPECT_EQ(std::memcmp(gl_->state().sampler.data(), before.sampler.data(), sizeof before.sampler), 0);
  // No effect program after End: fixed function with no texture at stage 0 draws nothing.
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // The depth test is off for this draw and back on afterwards, so depth plays no part in the
  // black result.
  dev_->SetRenderState(D3DRS_ZENABLE, FALSE);
  DrawQuad(0, 0, kW, kH);
  EXPECT_THAT(Read(), Each(0xFF000000u));
  dev_->SetRenderState(D3DRS_ZENABLE, TRUE);

  // Without state saving the pass's states stay behind.
  fx->Begin(&passes, D3DXFX_DONOTSAVESTATE);
  fx->BeginPass(0);
  fx->EndPass();
  fx->End();
  dev_->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_NONE));

  // Calls out of order are refused and harmless.
  EXPECT_EQ(fx->BeginPass(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(fx->EndPass(), D3DERR_INVALIDCALL);
  EXPECT_EQ(fx->End(), D3DERR_INVALIDCALL);
  fx->Begin(&passes, 0);
  // A second Begin is refused, and so is pass 1, because the technique has only pass 0.
  EXPECT_EQ(fx->Begin(&passes, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(fx->BeginPass(1), D3DERR_INVALIDCALL);
  fx->BeginPass(0);
  fx.reset();  // released inside a pass: the device forgets its program
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawQuad(0, 0, kW, kH);
  // Nothing is drawn: the black clear stays.
  EXPECT_THAT(Read(), Each(0xFF000000u));
}

// Two techniques with constant colours and no parameters. The first, Red, is the one used until
// another is chosen.
constexpr const char* kTwoTechniques = R"(sweffect 1
technique Red
  pass P0
    fragment RedCode
  endpass
endtechnique
technique Blue
  pass P0
    fragment BlueCode
  endpass
endtechnique
code RedCode
void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }
endcode
code BlueCode
void main() { fragColor = vec4(0.0, 0.0, 1.0, 1.0); }
endcode
)";

TEST_F(EffectTest, TechniquesAreChosenByExactName) {
  EffectPtr fx = Make(kTwoTechniques);
  ASSERT_TRUE(fx);
  dev_->SetRenderState(D3DRS_ZENABLE, FALSE);
  Run(fx.get());  // the first technique until one is chosen
  EXPECT_THAT(Read(), Each(0xFFFF0000u));
  EXPECT_EQ(fx->SetTechnique("Blue"), D3D_OK);
  Run(fx.get());
  EXPECT_THAT(Read(), Each(0xFF0000FFu));
  // Unknown and wrongly cased names keep the current technique.
  for (const char* name : {"red", "Green", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(fx->SetTechnique(name), D3DERR_INVALIDCALL) << (name ? name : "null");
  Run(fx.get());
  EXPECT_THAT(Read(), Each(0xFF0000FFu));
  EXPECT_STREQ(fx->GetCurrentTechnique(), "Blue");
  // GetTechniqueByName is case-sensitive, and the handle it returns works with SetTechnique.
  D3DXHANDLE red = fx->GetTechniqueByName("Red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(fx->GetTechniqueByName("RED"), nullptr);
  fx->SetTechnique(red);
  Run(fx.get());
  EXPECT_THAT(Read(), Each(0xFFFF0000u));
}

TEST_F(EffectTest, UnknownOrMistypedParametersChangeNothing) {
  EffectPtr fx = Make(kColourEffect);
  ASSERT_TRUE(fx);
  const float c[4] = {0.0f, 1.0f, 0.0f, 1.0f}, gain[2] = {1.0f, 1.0f}, bad[4] = {1, 1, 1, 1};
  fx->SetFloatArray("Colour", c, 4);
  fx->SetFloatArray("Gain", gain, 2);
  // Names are case-sensitive. Unknown names, setters of the wrong type for a float4 and a null
  // name are all refused.
  EXPECT_EQ(fx->SetFloatArray("colour", bad, 4), D3DERR_INVALIDCALL);
  EXPECT_EQ(fx->SetFloat("Missing", 1.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(fx->SetTexture("Colour", nullptr), D3DERR_INVALIDCALL);
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  EXPECT_EQ(fx->SetMatrix("Colour", &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(fx->SetFloatArray(nullptr, bad, 4), D3DERR_INVALIDCALL);
  // More floats than the parameter holds: only its own are taken.
  const float many[6] = {1.0f, 1.0f, 5.0f, 5.0f, 5.0f, 5.0f};
  // Gain holds two floats, so four of the six are ignored. GetFloatArray shows that Colour is
  // untouched.
  EXPECT_EQ(fx->SetFloatArray("Gain", many, 6), D3D_OK);
  float read[4] = {};
  fx->GetFloatArray("Colour", read, 4);
  EXPECT_EQ(std::memcmp(read, c, sizeof c), 0);
  EXPECT_EQ(fx->GetParameterByName(nullptr, "colour"), nullptr);
  // The handle returned for a parameter reads as its name.
  EXPECT_STREQ(fx->GetParameterByName(nullptr, "Gain"), "Gain");
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  Run(fx.get());
  // Green 1 × white vertex × Gain[1] 1.0 gives 0xFF00FF00.
  EXPECT_THAT(Read(), Each(ColorNear(0xFF00FF00u, 1)));
}

// The same fragment stage under three address modes. Wrap also asks for point filtering.
constexpr const char* kTextureEffect = R"(sweffect 1
param texture Picture
technique Wrap
  pass P0
    ZEnable false
    sampler Picture address wrap filter point
    fragment Show
  endpass
endtechnique
technique Clamp
  pass P0
    ZEnable false
    sampler Picture address clamp
    fragment Show
  endpass
endtechnique
technique Mirror
  pass P0
    ZEnable false
    sampler Picture addressu mirror addressv wrap
    fragment Show
  endpass
endtechnique
code Show
void main() { fragColor = texture(Picture, v.vTex0); }
endcode
)";

TEST_F(EffectTest, TextureParameterSamplesWithThePassSamplerStates) {
  EffectPtr fx = Make(kTextureEffect);
  ASSERT_TRUE(fx);
  // 2x2: red green / blue white.
  IDirect3DTexture9* tex = MakeArgb(2, 2, [](UINT x, UINT y) -> DWORD {
    // Row-major, so index y * 2 + x.
    static const DWORD c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    return c[y * 2 + x];
  });
  ASSERT_EQ(fx->SetTexture("Picture", tex), D3D_OK);
  // The quad's uv runs 0..2: x = 40 reads u = 1.27 and x = 56 reads u = 1.77, row 0.
  struct Case {
    const char* technique;
    DWORD at40, at56;
  } cases[] = {{"Wrap", 0xFFFF0000, 0xFF00FF00},
               {"Clamp", 0xFF00FF00, 0xFF00FF00},
               {"Mirror", 0xFF00FF00, 0xFFFF0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    fx->SetTechnique(c.technique);
    Run(fx.get(), 0xFFFFFFFF, 2.0f);
    const auto px = Read();
    EXPECT_EQ(At(px, 8, 8), 0xFFFF0000u);
    EXPECT_EQ(At(px, 40, 8), c.at40);
    EXPECT_EQ(At(px, 56, 8), c.at56);
  }
  // The device's own samplers are not touched by the effect's.
  DWORD v = 0;
  // Sampler 0 of the device still reports wrap after Clamp and Mirror passes have run.
  dev_->GetSamplerState(0, D3DSAMP_ADDRESSU, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_WRAP));

  // The parameter holds its own reference; null samples opaque black.
  tex->Release();
  fx->SetTechnique("Clamp");
  Run(fx.get(), 0xFFFFFFFF, 1.0f);
  EXPECT_EQ(At(Read(), 5, 5), 0xFFFF0000u);
  // A null texture samples opaque black, even over a white clear.
  ASSERT_EQ(fx->SetTexture("Picture", nullptr), D3D_OK);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  Run(fx.get());
  EXPECT_THAT(Read(), Each(0xFF000000u));
}

// A render target bound to a texture parameter would keep the device from being reset;
// losing the device lets go of it, while a managed texture stays bound.
TEST_F(EffectTest, LosingTheDeviceReleasesBoundRenderTargetsOnly) {
  EffectPtr fx = Make(kTextureEffect);
  ASSERT_TRUE(fx);
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(dev_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  // The effect keeps the default-pool render target alive after our Release, so Reset fails until
  // OnLostDevice lets it go.
  ASSERT_EQ(fx->SetTexture("Picture", target), D3D_OK);
  target->Release();
  EXPECT_NE(dev_->Reset(&pp_), D3D_OK);
  EXPECT_EQ(fx->OnLostDevice(), D3D_OK);
  EXPECT_EQ(dev_->Reset(&pp_), D3D_OK);

  // A managed texture stays bound through OnLostDevice and still draws red.
  IDirect3DTexture9* managed = MakeArgb(2, 2, [](UINT, UINT) -> DWORD { return 0xFFFF0000; });
  ASSERT_EQ(fx->SetTexture("Picture", managed), D3D_OK);
  managed->Release();
  EXPECT_EQ(fx->OnLostDevice(), D3D_OK);
  fx->SetTechnique("Clamp");
  Run(fx.get());
  EXPECT_EQ(At(Read(), 5, 5), 0xFFFF0000u);
}

// Position followed by one 2D texture coordinate, the layout of D3DFVF_XYZ | D3DFVF_TEX1.
struct XyzTex {
  float x, y, z, u, v;
};

TEST_F(EffectTest, OwnVertexStageTakesMatricesInRowVectorOrder) {
  EffectPtr fx = Make(R"(sweffect 1
param float4x4 WorldViewProj
technique Main
  pass P0
    ZEnable false
    CullMode None
    vertex Move
    fragment White
  endpass
endtechnique
code Move
void main() {
  gl_Position = swToTarget(WorldViewProj * vec4(aPosition.xyz, 1.0));
  v.vTex0 = aTex0;
}
endcode
code White
void main() { fragColor = vec4(1.0); }
endcode
)");
  ASSERT_TRUE(fx);
  // A quad over the left half of clip space, moved right by half the target.
  D3DXMATRIX m;
  // A translation by +1 in x, as D3DX builds it for row vectors. The shader's WorldViewProj * v
  // must apply it as a move of the quad.
  D3DXMatrixTranslation(&m, 1.0f, 0.0f, 0.0f);
  fx->SetMatrix("WorldViewProj", &m);
  // Clip-space x from -1 to 0, moved to 0 to 1: the right half of the target.
  const std::vector<XyzTex> quad = {{-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {0, -1, 0.5f, 1, 1}, {0, 1, 0.5f, 1, 0}};
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  UINT passes = 0;
  fx->Begin(&passes, 0);
  fx->BeginPass(0);
  EXPECT_EQ(DrawVertices(D3DFVF_XYZ | D3DFVF_TEX1, quad, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
  fx->EndPass();
  fx->End();
  const auto px = Read();
  // In the top, middle and bottom rows, column kW/2 - 1 stays black, and kW/2 through kW - 1 are
  // white.
  for (UINT y : {0u, kH / 2, kH - 1}) {
    EXPECT_EQ(At(px, kW / 2 - 1, y), 0xFF000000u) << y;
    EXPECT_EQ(At(px, kW / 2, y), 0xFFFFFFFFu) << y;
    EXPECT_EQ(At(px, kW - 1, y), 0xFFFFFFFFu) << y;
  }
}

TEST_F(EffectTest, MadeCheckedAndDrawnEffectCompilesEachStageOnceAndLinksEachPassOnce) {
  // Two passes share a vertex stage: three stages, two programs.
  const uint64_t shaders = gl_->programs().shaderCompilations();
  const uint64_t links = gl_->programs().compilations();
  EffectPtr fx = Make(R"(sweffect 1
technique Main
  pass Red
    ZEnable false
    CullMode None
    vertex Place
    fragment Red
  endpass
  pass Green
    AlphaBlendEnable true
    SrcBlend One
    DestBlend One
    vertex Place
    fragment Green
  endpass
endtechnique
code Place
void main() { gl_Position = swToTarget(vec4(aPosition.xyz, 1.0)); }
endcode
code Red
void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }
endcode
code Green
void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }
endcode
)");
  ASSERT_TRUE(fx);
  // Four stage references but three distinct stages, because Place is compiled once for both
  // passes.
  EXPECT_EQ(gl_->programs().shaderCompilations() - shaders, 3u);
  const std::vector<XyzTex> quad = {{-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, -1, 0.5f, 1, 1}, {1, 1, 0.5f, 1, 0}};
  for (int frame = 0; frame < 2; ++frame) {
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    UINT passes = 0;
    fx->Begin(&passes, 0);
    for (UINT i = 0; i < passes; ++i) {
      fx->BeginPass(i);
      EXPECT_EQ(DrawVertices(D3DFVF_XYZ | D3DFVF_TEX1, quad, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
      fx->EndPass();
    }
    fx->End();
    // Red from the first pass plus green added by One/One blending gives exactly 0xFFFFFF00.
    EXPECT_THAT(Read(), Each(ColorNear(0xFFFFFF00u, 0)));
    EXPECT_EQ(gl_->programs().shaderCompilations() - shaders, 3u);
    // Both frames show two links, so each pass's program is linked once and reused.
    EXPECT_EQ(gl_->programs().compilations() - links, 2u);
  }
  // The same effect made again compiles nothing new.
  EXPECT_TRUE(Make(kColourEffect));
  const uint64_t once = gl_->programs().shaderCompilations();
  EXPECT_TRUE(Make(kColourEffect));
  EXPECT_EQ(gl_->programs().shaderCompilations(), once);
}

TEST_F(EffectTest, InputsThatAreNotOurEffectsFailCleanly) {
  const unsigned char compiled[] = {0x01, 0x09, 0xFF, 0xFE, 0x10, 0, 0, 0};
  struct Case {
    std::string text;
    HRESULT expect;
    const char* why;
  } cases[] = {
      {"float4 c;\ntechnique T { pass P { PixelShader = compile ps_2_0 main(); } }\n",
       D3DXERR_INVALIDDATA, "sweffect 1"},
      {std::string(reinterpret_cast<const char*>(compiled), sizeof compiled), D3DXERR_INVALIDDATA,
       "compiled"},
      {"", D3DXERR_INVALIDDATA, "sweffect 1"},
      {"sweffect 1\n", D3DXERR_INVALIDDATA, "no technique"},
      {"sweffect 1\ntechnique T\npass P\nfragment F\nendpass\nendtechnique\ncode F\nvoid main() { fragColor = nothing; }\nendcode\n",
       E_FAIL, "fragment stage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // fx starts non-null, so the check below shows that a failed create writes null into it.
    ID3DXEffect* fx = reinterpret_cast<ID3DXEffect*>(1);
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXCreateEffect(dev_, c.text.data(), static_cast<UINT>(c.text.size()), nullptr,
                               nullptr, 0, nullptr, &fx, &errors), c.expect);
    EXPECT_EQ(fx, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_THAT(static_cast<const char*>(errors->GetBufferPointer()), HasSubstr(c.why));
    errors->Release();
  }
  ID3DXEffect* fx = nullptr;
  // Null data with a non-zero size is refused as invalid data. A null device is refused as an
  // invalid call. A null error pointer is accepted in both cases.
  EXPECT_EQ(D3DXCreateEffect(dev_, nullptr, 10, nullptr, nullptr, 0, nullptr, &fx, nullptr),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXCreateEffect(nullptr, kColourEffect, 10, nullptr, nullptr, 0, nullptr, &fx, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(fx, nullptr);
}

}  // namespace
}  // namespace sw::d3d9::testing
