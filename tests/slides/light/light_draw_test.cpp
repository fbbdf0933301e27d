// The light on real pixels: the background in each placement mode, sprites in each blend
// mode, the fade overlay over sprites, the faces of leaves and models, effect passes.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9effect.h"
#include "tests/slides/light/light_fixture.h"

namespace lighttest {
namespace {

// A 64 x 24 picture in four vertical bands: red, green, blue, white.
DWORD Bands(UINT x, UINT) {
  static constexpr DWORD kBand[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  return kBand[x / 16];
}

struct PlacementCase {
  int mode;
  std::vector<std::pair<UINT, UINT>> at;
  std::vector<DWORD> colour;
};

TEST_F(LightTest, PictureIsPlacedByEachMode) {
  const std::vector<PlacementCase> cases = {
      // Stretch: every band across the whole target.
      {kPicStretch, {{8, 24}, {24, 2}, {40, 45}, {56, 24}}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
      // Fit: the picture keeps its proportions (64 x 24 in the middle rows) between
      // opaque black bars.
      {kPicFit, {{8, 24}, {56, 24}, {8, 4}, {56, 44}}, {0xFF0000, 0xFFFFFF, 0x000000, 0x000000}},
      // Fill: the picture doubled to cover the height, its middle half shown.
      {kPicFill, {{8, 24}, {24, 2}, {40, 45}, {56, 24}}, {0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF}},
  };
  SetPicture(64, 24, Bands);
  for (const PlacementCase& c : cases) {
    Start(c.mode);
    DrawBackground();
    const auto px = Read();
    for (std::size_t i = 0; i < c.at.size(); ++i) {
      const auto [x, y] = c.at[i];
      EXPECT_TRUE(Near(Rgb(At(px, x, y)), c.colour[i], 3))
          << "mode " << c.mode << " at " << x << "," << y << ": " << std::hex << At(px, x, y);
    }
  }
}

// A sprite array of one sprite covering [x0, x1) x [y0, y1) in picture pixels.
void OneSprite(DS_SpriteArrayT<DX_V::PCT>& s, float x0, float y0, float x1, float y1, DWORD colour) {
  s.CreateSprites(1);
  if (DX_V::PCT* v = s.Lock()) {
    v[0] = {x0, y1, 0, colour, 0, 1};
    v[1] = {x0, y0, 0, colour, 0, 0};
    v[2] = {x1, y1, 0, colour, 1, 1};
    v[3] = {x1, y0, 0, colour, 1, 0};
    s.Unlock();
  }
}

struct SpriteCase {
  const char* name;
  bool second;
  int blendMode;
  DWORD expected;  // over the grey picture 0x808080
};

TEST_F(LightTest, SpritesBlendByModeAndSecondTexture) {
  const std::vector<SpriteCase> cases = {
      {"normal", false, 0, 0x400000},
      {"additive", false, 2, 0xC08080},
      // The first pass is blended normally; the second shows the second texture's colour
      // at its alpha (one half), added only for mode 1.
      {"second texture, mode 2", true, 2, 0x200080},
      {"second texture, mode 1", true, 1, 0x400080},
  };
  SetSolidPicture(0xFF808080);
  Start();
  IDirect3DTexture9* first = MakeTexture(4, 4, [](UINT, UINT) { return 0xFF400000u; });
  IDirect3DTexture9* second = MakeTexture(4, 4, [](UINT, UINT) { return 0x800000FFu; });
  DS_SpriteArrayT<DX_V::PCT> sprite;
  OneSprite(sprite, 16, 16, 48, 40, 0xFFFFFFFF);
  for (const SpriteCase& c : cases) {
    light_->Activate();
    DrawBackground();
    dev_->BeginScene();
    light_->RenderSpriteArray({&sprite, first, c.second ? second : nullptr, c.blendMode});
    dev_->EndScene();
    const auto px = Read();
    EXPECT_TRUE(Near(Rgb(At(px, 32, 28)), c.expected, 3)) << c.name << ": " << std::hex << At(px, 32, 28);
    EXPECT_TRUE(Near(Rgb(At(px, 4, 4)), 0x808080, 3)) << c.name << ": outside the sprite";
  }
  first->Release();
  second->Release();
}

TEST_F(LightTest, FadeOverlayDarkensByItsOwnAlphaAfterSprites) {
  // Half way through a fade to black, a white picture shows half its brightness,
  // whether or not sprites were drawn before the overlay.
  SetSolidPicture(0xFFFFFFFF);
  Start();
  IDirect3DTexture9* tex = MakeTexture(4, 4, [](UINT, UINT) { return 0xFFFFFFFFu; });
  DS_SpriteArrayT<DX_V::PCT> sprite;
  OneSprite(sprite, 0, 0, 8, 8, 0xFF00FF00);
  ColourQuad overlay;
  overlay.Set(0x80000000, ScreenQuad::Rect(0, 0, 64, 48));
  for (bool withSprite : {false, true}) {
    light_->Activate();
    DrawBackground();
    dev_->BeginScene();
    if (withSprite) light_->RenderSpriteArray({&sprite, tex, nullptr, 0});
    light_->RenderScreenQuads(overlay);
    dev_->EndScene();
    const auto px = Read();
    EXPECT_TRUE(Near(Rgb(At(px, 40, 30)), 0x7F7F7F, 3)) << "sprite " << withSprite << ": " << std::hex << At(px, 40, 30);
    if (withSprite) {
      EXPECT_TRUE(Near(Rgb(At(px, 4, 4)), 0x007F00, 3)) << std::hex << At(px, 4, 4);
    }
  }
  tex->Release();
}

// One triangle (8,8) (40,8) (8,40) in picture pixels, clockwise on screen, in a textured
// position-normal-texture mesh.
template <class Mesh>
void OneTriangle(Mesh& mesh) {
  mesh.CreateBuffers(3, 3);
  if (DX_V::PNT* v = mesh.Lock()) {
    v[0] = {8, 8, 0, 0, 0, -1, 0.5f, 0.5f};
    v[1] = {40, 8, 0, 0, 0, -1, 0.5f, 0.5f};
    v[2] = {8, 40, 0, 0, 0, -1, 0.5f, 0.5f};
    mesh.Unlock();
  }
  if (WORD* i = mesh.LockIndices()) {
    i[0] = 0;
    i[1] = 1;
    i[2] = 2;
    mesh.UnlockIndices();
  }
}

TEST_F(LightTest, LeavesShowBothFacesAndModelsTheirFirstWinding) {
  SetSolidPicture(0xFF000000);
  Start();
  IDirect3DTexture9* tex = MakeTexture(2, 2, [](UINT, UINT) { return 0xFF00FF00u; });
  DS_Frame front, back;
  D3DXMATRIX mirror;  // mirrored in x about x = 32: the triangle turns counter-clockwise
  D3DXMatrixScaling(&mirror, -1, 1, 1);
  mirror._41 = 64;
  back.world = mirror;

  struct Case {
    const char* name;
    bool leaves;  // a leaf array, else a model
    bool blended;
    bool frontFirst;
    DS_Frame* frame;
    bool visible;
  };
  const std::vector<Case> cases = {
      {"leaf, clockwise", true, false, true, &front, true},
      {"leaf, counter-clockwise", true, false, true, &back, true},
      {"opaque model, front first", false, false, true, &front, true},
      {"opaque model, back first", false, false, false, &front, false},
      {"opaque model mirrored, back first", false, false, false, &back, true},
      {"blended model, back first", false, true, false, &front, true},
  };
  for (const Case& c : cases) {
    c.frame->frontFirst = c.frontFirst;
    light_->Activate();
    DrawBackground();
    dev_->BeginScene();
    if (c.leaves) {
      TexturedIndexedMesh leaves;
      OneTriangle(leaves);
      leaves.SetTexture(tex);
      leaves.children.push_back(c.frame);
      light_->Render3DIn2DArray(leaves);
    } else {
      MeshInstance model;
      OneTriangle(model);
      model.SetTexture(tex);
      model.flag = c.blended;
      model.modelFrames.push_back(c.frame);
      light_->Render3DObjArray(model);
    }
    dev_->EndScene();
    const auto px = Read();
    const UINT x = c.frame == &back ? 51 : 12;
    EXPECT_EQ(Near(Rgb(At(px, x, 12)), 0x00FF00, 3), c.visible) << c.name << ": " << std::hex << At(px, x, 12);
    EXPECT_TRUE(Near(Rgb(At(px, 32, 44)), 0x000000, 3)) << c.name;
  }
  dev_->SetTexture(0, nullptr);
  tex->Release();
}

constexpr char kEffect[] = R"(sweffect 1
technique Yellow
  pass P0
    AlphaBlendEnable false
    fragment Yellow
  endpass
endtechnique
technique Twice
  pass P0
    fragment Yellow
  endpass
  pass P1
    fragment Blue
  endpass
endtechnique
code Yellow
void main() { fragColor = vec4(1.0, 1.0, 0.0, 1.0); }
endcode
code Blue
void main() { fragColor = vec4(0.0, 0.0, 1.0, 1.0); }
endcode
)";

TEST_F(LightTest, EffectMeshesDrawOncePerPassAndChangeNoState) {
  SetSolidPicture(0xFF000000);
  Start();
  ID3DXEffect* fx = nullptr;
  ASSERT_EQ(D3DXCreateEffect(dev_, kEffect, sizeof kEffect - 1, nullptr, nullptr, 0, nullptr, &fx, nullptr), D3D_OK);
  DS_SimpleMesh<DX_V::PT> quad;
  quad.CreateQuad();
  if (DX_V::PT* v = quad.Lock()) {
    v[0] = {8, 40, 0, 0, 1};
    v[1] = {8, 8, 0, 0, 0};
    v[2] = {40, 40, 0, 1, 1};
    v[3] = {40, 8, 0, 1, 0};
    quad.Unlock();
  }
  // The same square as an indexed position-texture mesh and an indexed
  // position-colour-texture mesh.
  DS_IndexedMesh<DX_V::PT> indexed;
  DS_IndexedMesh<DX_V::PCT> coloured;
  indexed.CreateBuffers(4, 6);
  coloured.CreateBuffers(4, 6);
  static constexpr float kCorner[4][2] = {{8, 40}, {8, 8}, {40, 40}, {40, 8}};
  if (DX_V::PT* v = indexed.Lock()) {
    for (int k = 0; k < 4; ++k) v[k] = {kCorner[k][0], kCorner[k][1], 0, 0, 0};
    indexed.Unlock();
  }
  if (DX_V::PCT* v = coloured.Lock()) {
    for (int k = 0; k < 4; ++k) v[k] = {kCorner[k][0], kCorner[k][1], 0, 0xFFFFFFFF, 0, 0};
    coloured.Unlock();
  }
  auto indices = [](auto& m) {
    if (WORD* i = m.LockIndices()) {
      const WORD strip[6] = {0, 1, 2, 2, 1, 3};
      for (int k = 0; k < 6; ++k) i[k] = strip[k];
      m.UnlockIndices();
    }
  };
  indices(indexed);
  indices(coloured);

  struct Case {
    const char* name;
    const char* technique;
    std::function<void()> draw;
    DWORD inside;
  };
  const std::vector<Case> cases = {
      {"strip, one pass", "Yellow", [&] { light_->RenderVertexMeshFx(quad, fx); }, 0xFFFF00},
      {"strip, two passes", "Twice", [&] { light_->RenderVertexMeshFx(quad, fx); }, 0x0000FF},
      {"indexed", "Yellow", [&] { light_->RenderMeshFx(indexed, fx); }, 0xFFFF00},
      {"indexed coloured", "Twice", [&] { light_->RenderIndexedMeshFx(coloured, fx); }, 0x0000FF},
  };
  for (const Case& c : cases) {
    light_->Activate();
    DrawBackground();  // leaves WORLD on the picture, which the indexed draw keeps
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    fx->SetTechnique(c.technique);
    dev_->BeginScene();
    c.draw();
    dev_->EndScene();
    const auto px = Read();
    EXPECT_TRUE(Near(Rgb(At(px, 24, 24)), c.inside, 3)) << c.name << ": " << std::hex << At(px, 24, 24);
    EXPECT_TRUE(Near(Rgb(At(px, 50, 24)), 0x000000, 3)) << c.name;
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE)) << c.name;
  }
  light_->RenderVertexMeshFx(quad, nullptr);  // no effect: nothing
  fx->Release();
}

}  // namespace
}  // namespace lighttest
