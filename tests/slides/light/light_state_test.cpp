// The device state that activation and each renderer operation leave behind: later
// drawing in the same frame relies on it.
#include <functional>
#include <string>
#include <vector>

#include "tests/slides/light/light_fixture.h"

namespace lighttest {
namespace {

// One expected device value: kind picks the table the state number indexes (render state, texture
// stage 0 or 1, or sampler 0), and value is what the device must report. State and value are kept
// as DWORD so one list can mix the different state enums; Check casts state back to the right
// enum.
struct Expect {
  enum Kind { kRender, kStage0, kStage1, kSampler0 } kind;
  DWORD state;
  DWORD value;
};

// Adds Check to LightTest; it reads the device through the fixture's RenderState, StageState and
// SamplerState helpers.
class LightState : public LightTest {
 protected:
  // Each entry is checked on its own with EXPECT rather than ASSERT, so one run reports every
  // wrong state and not just the first. The message carries the caller's label plus the raw kind
  // and state numbers; for example, a wrong stage-0 value under "Activate" prints "Activate: kind
  // 1 state …".
  void Check(const std::vector<Expect>& expected, const std::string& what) {
    for (const Expect& e : expected) {
      DWORD got = 0;
      switch (e.kind) {
        case Expect::kRender: got = RenderState(static_cast<D3DRENDERSTATETYPE>(e.state)); break;
        case Expect::kStage0: got = StageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(e.state)); break;
        case Expect::kStage1: got = StageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(e.state)); break;
        case Expect::kSampler0: got = SamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(e.state)); break;
      }
      EXPECT_EQ(got, e.value) << what << ": kind " << e.kind << " state " << e.state;
    }
  }
};

// Activation must overwrite every 2D state, so each one is first set to a value different from the
// one activation is expected to leave.
TEST_F(LightState, ActivateSetsThe2DState) {
  // Start from values that differ from every one activation sets.
  dev_->SetRenderState(D3DRS_ZENABLE, TRUE);
  dev_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  dev_->SetRenderState(D3DRS_LIGHTING, TRUE);
  dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  // Point filtering and clamp/wrap addressing are the opposites of the linear filtering and mirror
  // addressing that activation is expected to set.
  dev_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  dev_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  dev_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  // Stage 0 starts at coordinate index 3 and stage 1 at 0, so the expected 0 and 1 after
  // activation cannot be leftovers from these values.
  dev_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 3);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  dev_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  dev_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);

  // Activate is called on the poisoned device, and every value checked below must come from this
  // call.
  light_->Activate();
  Check({{Expect::kRender, D3DRS_ZENABLE, FALSE},
         {Expect::kRender, D3DRS_ZWRITEENABLE, FALSE},
         {Expect::kRender, D3DRS_LIGHTING, FALSE},
         {Expect::kRender, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
         {Expect::kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
         {Expect::kSampler0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
         {Expect::kSampler0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
         {Expect::kSampler0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR},
         {Expect::kSampler0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR},
         {Expect::kStage0, D3DTSS_TEXCOORDINDEX, 0},
         {Expect::kStage0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
         {Expect::kStage0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
         {Expect::kStage0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
         {Expect::kStage1, D3DTSS_TEXCOORDINDEX, 1},
         {Expect::kStage1, D3DTSS_COLORARG1, D3DTA_TEXTURE},
         {Expect::kStage1, D3DTSS_COLOROP, D3DTOP_DISABLE}},
        "Activate");

  // The scene targets are back-buffer sized; device loss lets them go and activation
  // makes them again.
  ASSERT_NE(light_->sceneTargets.current, nullptr);
  // The description is zeroed, so a failed GetLevelDesc shows up as a width or height mismatch
  // instead of garbage.
  D3DSURFACE_DESC desc{};
  light_->sceneTargets.current->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 48u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  // After device loss the light holds no scene target and no current pointer, and GetSceneTexture
  // yields null. The second Activate must rebuild them, so a lost-then-activate sequence is what
  // restores drawing.
  light_->OnDeviceLost();
  EXPECT_EQ(light_->sceneTargets.current, nullptr);
  EXPECT_EQ(light_->sceneTargets.targets[0], nullptr);
  EXPECT_EQ(light_->sceneTargets.targets[1], nullptr);
  // GetSceneTexture returns a pointer to the texture pointer, so it is dereferenced here.
  EXPECT_EQ(*light_->GetSceneTexture(), nullptr);
  light_->Activate();
  EXPECT_NE(light_->sceneTargets.current, nullptr);
}

// One callback and the state it leaves behind, starting from the activated light with
// values poisoned where the callback is expected to set them.
struct Case {
  // The label passed to Check, so a failure names the operation.
  const char* name;
  // The callback receives both the light and the device, so a case can poison extra state just
  // before the operation it tests.
  std::function<void(DS_2D_Light&, IDirect3DDevice9*)> run;
  // Only the states the operation is expected to set are listed; other states are not checked for
  // that case.
  std::vector<Expect> left;
};

// Runs every renderer operation from a freshly activated light on a poisoned device and checks the
// states it leaves behind.
TEST_F(LightState, EachRendererOperationLeavesItsDocumentedState) {
  SetSolidPicture(0xFF808080);
  Start();
  // A 4 x 4 opaque red texture shared by the sprite and textured-quad cases; it is released at the
  // end of the test.
  IDirect3DTexture9* tex = MakeTexture(4, 4, [](UINT, UINT) { return 0xFFFF0000u; });

  DS_SpriteArrayT<DX_V::PCT> sprites;
  sprites.CreateSprites(1);
  TexturedIndexedMesh leaves;
  leaves.CreateBuffers(3, 3);
  MeshInstance model;
  model.CreateBuffers(3, 3);
  DS_Frame frame;
  // The model holds a raw pointer to the local frame, so frame must stay alive for as long as the
  // cases run.
  model.modelFrames.push_back(&frame);
  ColourQuad overlay;
  // Half-transparent black over the whole 64 x 48 view.
  overlay.Set(0x80000000, ScreenQuad::Rect(0, 0, 64, 48));
  TexturedQuad textured;
  textured.SetTextureAndQuad(tex, ScreenQuad::Rect(0, 0, 8, 8));
  DS_SimpleMesh<DX_V::PC> handles;
  handles.SetQuad(0xFFFFFFFF, ScreenQuad::Rect(0, 0, 8, 8));
  ImageQuad picture;
  picture.Reset();
  picture.SetSize(8, 8);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);

  using E = Expect;
  // The cases run in this order, but each one restarts from Activate, so no case depends on the
  // one before it.
  const std::vector<Case> cases = {
      {"sprites, normal",
       [&](DS_2D_Light& l, IDirect3DDevice9*) { l.RenderSpriteArray({&sprites, tex, nullptr, 0}); },
       {{E::kStage0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {E::kStage0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        {E::kStage0, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {E::kStage0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
        {E::kRender, D3DRS_CULLMODE, D3DCULL_NONE}, {E::kRender, D3DRS_ALPHABLENDENABLE, FALSE},
        {E::kRender, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {E::kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}}},
      {"sprites, additive with a second texture",
       [&](DS_2D_Light& l, IDirect3DDevice9*) { l.RenderSpriteArray({&sprites, tex, tex, 1}); },
       {{E::kStage0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {E::kStage0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        {E::kRender, D3DRS_CULLMODE, D3DCULL_NONE}, {E::kRender, D3DRS_ALPHABLENDENABLE, FALSE},
        {E::kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}}},
      {"leaf array without leaves",
       [&](DS_2D_Light& l, IDirect3DDevice9* d) {
         // Clockwise culling is a second non-NONE start value besides the loop's CCW; the expected
         // NONE shows the leaf-array call sets culling itself.
         d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
         l.Render3DIn2DArray(leaves);
       },
       {{E::kStage0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {E::kStage0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {E::kRender, D3DRS_CULLMODE, D3DCULL_NONE}, {E::kRender, D3DRS_ALPHABLENDENABLE, FALSE}}},
      {"blended model",
       [&](DS_2D_Light& l, IDirect3DDevice9* d) {
         d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
         // With the flag set, the left state is still culling off and alpha blending off.
         model.flag = true;
         l.Render3DObjArray(model);
       },
       {{E::kRender, D3DRS_CULLMODE, D3DCULL_NONE}, {E::kRender, D3DRS_ALPHABLENDENABLE, FALSE}}},
      {"fade overlay",
       [&](DS_2D_Light& l, IDirect3DDevice9* d) {
         // COLORARG1 is poisoned to CURRENT, so reading TEXTURE afterwards shows the overlay call
         // wrote it.
         d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
         l.RenderScreenQuads(overlay);
       },
       {{E::kRender, D3DRS_ALPHABLENDENABLE, TRUE}, {E::kStage0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {E::kStage0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}}},
      {"fade overlay after sprites keeps the sprites' operations",
       [&](DS_2D_Light& l, IDirect3DDevice9*) {
         // The sprites run first and the overlay second, so the MODULATE operations checked at the
         // end were set by the sprites and not reset by the overlay.
         l.RenderSpriteArray({&sprites, tex, nullptr, 0});
         l.RenderScreenQuads(overlay);
       },
       {{E::kStage0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {E::kStage0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        {E::kRender, D3DRS_ALPHABLENDENABLE, TRUE}}},
      {"textured quad",
       [&](DS_2D_Light& l, IDirect3DDevice9* d) {
         // Depth testing is switched on here so the expected FALSE shows the textured-quad call
         // disables it.
         d->SetRenderState(D3DRS_ZENABLE, TRUE);
         l.RenderTexturedQuads(textured);
       },
       {{E::kRender, D3DRS_ALPHABLENDENABLE, TRUE}, {E::kRender, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {E::kRender, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {E::kRender, D3DRS_ZENABLE, FALSE},
        {E::kStage0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}}},
      {"handles of a selected object",
       [&](DS_2D_Light& l, IDirect3DDevice9*) { l.RenderHandles(handles, 1, true); },
       {{E::kRender, D3DRS_ALPHABLENDENABLE, FALSE}, {E::kRender, D3DRS_CULLMODE, D3DCULL_NONE},
        {E::kRender, D3DRS_ZENABLE, FALSE}, {E::kRender, D3DRS_POINTSPRITEENABLE, TRUE},
        {E::kRender, D3DRS_POINTSCALEENABLE, FALSE}, {E::kRender, D3DRS_POINTSIZE, 0x42700000},
        {E::kRender, D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {E::kStage0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
        {E::kStage0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {E::kStage0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {E::kStage0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {E::kStage0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
        {E::kStage0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}}},
      {"handles of an unselected object",
       [&](DS_2D_Light& l, IDirect3DDevice9*) { l.RenderHandles(handles, 0, false); },
       {{E::kRender, D3DRS_ALPHABLENDENABLE, FALSE}, {E::kStage0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {E::kStage0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {E::kStage0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}}},
      {"marked picture",
       [&](DS_2D_Light& l, IDirect3DDevice9*) { l.RenderMarkedMesh(picture, identity, false); },
       {{E::kRender, D3DRS_ALPHABLENDENABLE, FALSE}, {E::kRender, D3DRS_CULLMODE, D3DCULL_NONE},
        {E::kRender, D3DRS_ZENABLE, FALSE}, {E::kRender, D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {E::kStage0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {E::kStage0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        {E::kStage0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {E::kStage0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}}},
  };

  // Each case starts from Activate, then alpha blending, CCW culling and an ADD alpha operation
  // are poisoned. Where a case expects a different value, only the operation could have written
  // it. The call is bracketed by BeginScene and EndScene because Direct3D 9 requires drawing
  // inside a scene, and the state is read after EndScene because it persists.
  for (const Case& c : cases) {
    light_->Activate();
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_ADD);
    dev_->BeginScene();
    c.run(*light_, dev_);
    dev_->EndScene();
    Check(c.left, c.name);
  }
  // Releases the texture created by MakeTexture.
  tex->Release();
}

}  // namespace
}  // namespace lighttest
