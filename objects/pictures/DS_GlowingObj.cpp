#include "objects/pictures/DS_GlowingObj.h"

#include "objects/pictures/DS_GlowEffectCtrl.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "render/CurrentDevice.h"
#include "slides/DS_2D_Light.h"

DS_GlowingObj::DS_GlowingObj(DS_GlowEffectCtrl* clone) : DS_ABObj(clone) {
  AttachOwner(clone);
  if (!clone) return;
  clone->LoadEffect();
  // An effect without the glow's techniques draws the sprites alone: no map for it.
  if (DrawsGlow()) glowTarget.Create(kGlowMapSize, kGlowMapSize);
}

DS_GlowEffectCtrl* DS_GlowingObj::GlowOwner() const { return static_cast<DS_GlowEffectCtrl*>(owner); }

// The glow map goes first, then the geometry with its count listener, and last the
// DS_ABObj part deletes the description clone the listener was attached to.
DS_GlowingObj::~DS_GlowingObj() { glowTarget.ReleaseTargets(); }

void DS_GlowingObj::OnDeviceLost() { glowTarget.ReleaseTargets(); }

void DS_GlowingObj::Update(float t) {
  DS_GlowEffectCtrl* glowOwner = GlowOwner();
  if (!glowOwner) return;
  glowOwner->OnFrame();
  ParticleGeomArray::Update(t);
  RebuildVertices();
}

void DS_GlowingObj::Render(DS_2D_Light& light) {
  IDirect3DDevice9* d = CurrentDevice;
  DS_GlowEffectCtrl* glowOwner = GlowOwner();
  ID3DXEffect* e = glowOwner ? glowOwner->effect.Get() : nullptr;
  // Without an effect there is nothing to draw the particles with.
  if (!d || !e) return;

  // An effect file lacking a technique leaves out the passes that need it rather than
  // drawing them with whichever technique was set last. The glow needs its map too (a
  // target the device may fail to make): without either, nothing draws the picture back,
  // the object did not ask for it (NeedsSceneTexture), and the picture stays as the light
  // drew it, with the sprites on top.
  if (DrawsGlow() && HasGlowMap()) {
    IDirect3DTexture9* map = glowTarget.GetCurrent();
    const std::array<float, 4> blend = glowOwner->BlendColorValue();
    e->SetTexture("Texture1", glowOwner->glowTexture.Get());
    e->SetTechnique(kGatherTechnique);
    glowTarget.SaveTarget(map);
    light.PushViewSize(glowTarget, 3);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    light.RenderIndexedMeshFx(*this, e);
    glowTarget.RestoreTarget();
    light.PopViewSize();

    e->SetTechnique(CompositeTechnique());
    e->SetFloatArray("BlendColor", blend.data(), 4);
    e->SetTexture("Texture1", *light.GetSceneTexture());
    e->SetTexture("Texture2", map);
    light.RenderVertexMeshFx(*light.GetImageQuad(), e);
    // The effect is shared and would keep the map alive past a device reset.
    e->SetTexture("Texture2", nullptr);
  }

  if (FAILED(e->SetTechnique(kSpriteTechnique))) return;
  e->SetTexture("Texture1", glowOwner->spriteTexture.Get());
  light.RenderIndexedMeshFx(*this, e);
}

bool DS_GlowingObj::NeedsSceneTexture() { return DrawsGlow() && HasGlowMap(); }

const char* DS_GlowingObj::CompositeTechnique() const {
  const DS_GlowEffectCtrl* glowOwner = GlowOwner();
  return glowOwner && glowOwner->blendMode.Get() == 1 ? "Blend_Screen" : "Blend_Normal";
}

bool DS_GlowingObj::DrawsGlow() const {
  const DS_GlowEffectCtrl* glowOwner = GlowOwner();
  ID3DXEffect* e = glowOwner ? glowOwner->effect.Get() : nullptr;
  return e && e->GetTechniqueByName(kGatherTechnique) && e->GetTechniqueByName(CompositeTechnique());
}

bool DS_GlowingObj::HasGlowMap() {
  if (!glowTarget.GetCurrent()) glowTarget.Create(kGlowMapSize, kGlowMapSize);
  return glowTarget.GetCurrent() != nullptr;
}
