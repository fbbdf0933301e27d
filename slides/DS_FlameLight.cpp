/*
 * Loads, animates, draws, reads and writes the flame light and its distortion pass. FlameEffect
 * owns a four-vertex quad: LoadResources creates it with texture coordinates and a default 800 x
 * 600 size, fetches the bump texture and the effect, and SetSize later moves only its corners to
 * the picture's size. Animate pushes the scroll position, strength and bump scale into the effect
 * each frame, and Draw runs the effect's passes over the scene texture. DS_FlameLight switches the
 * distortion off when the effect cannot be loaded, sizes the quad whenever the picture reloads,
 * and in PostProcess draws the scene target through the quad before the borders.
 */
#include "slides/DS_FlameLight.h"

#include "document/DS_DocResManager.h"
#include "document/FirstImageTexture.h"
#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "platform/d3dx9/d3dx9math.h"
#include "render/CurrentDevice.h"
#include "render/D3DHelpers.h"
#include "render/ScreenViewMapping.h"
#include "document/RecordHeader.h"

// FlameEffect ------------------------------------------------------------------------------

FlameEffect::FlameEffect() {
  bumpImage.SetKeyRaw(FileKey{u"common_res.dll", 62});
  effectFile.SetKeyRaw(FileKey{u"common_res.dll", 63});
}

// Rewrites only x, y and z, so the texture coordinates set by LoadResources stay. For width 1024
// and height 768, vertex 2 lands at (1024, 768) and keeps u = 1, v = 1.
void FlameEffect::WritePositions(float width, float height) {
  if (vertexCount < 4) return;
  DX_V::PT* v = Lock();
  if (!v) return;
  const float x[4] = {0.0f, 0.0f, width, width};
  const float y[4] = {height, 0.0f, height, 0.0f};
  for (int k = 0; k < 4; ++k) {
    v[k].x = x[k];
    v[k].y = y[k];
    v[k].z = 0.0f;
  }
  Unlock();
}

bool FlameEffect::LoadResources() {
  CreateQuad();
  // If the lock fails, the quad keeps whatever CreateQuad left in it, and the load still goes on
  // to fetch the effect.
  if (DX_V::PT* v = Lock()) {
    const DX_V::PT corners[4] = {{0.0f, kDefaultHeight, 0.0f, 0.0f, 1.0f},
                                 {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                 {kDefaultWidth, kDefaultHeight, 0.0f, 1.0f, 1.0f},
                                 {kDefaultWidth, 0.0f, 0.0f, 1.0f, 0.0f}};
    for (int k = 0; k < 4; ++k) v[k] = corners[k];
    Unlock();
  }
  // Dropping the old effect first means a failed fetch returns false, not a stale effect.
  effect.Reset();
  bumpTexture = FirstImageTexture(bumpImage);
  if (CurrentResourceManager) effect = CurrentResourceManager->GetEffect(effectFile);
  return effect && effect.Get()->GetTechniqueByName(kTechnique) != nullptr;
}

void FlameEffect::SetSize(float width, float height) {
  WritePositions(width, height);
  // A 1024 x 768 picture gives aspect 0.75, so Animate sets the bump map's vertical scale to 0.75
  // times the horizontal one.
  aspect = width != 0.0f ? height / width : 1.0f;
}

void FlameEffect::Animate(float t) {
  ID3DXEffect* e = effect.Get();
  if (!e) return;
  scroll.Advance(t);
  const float p = scroll.position();
  e->SetFloat("stenght", strength.scaled() * 0.05f);
  // The x offset runs forward with the scroll position and the y offset runs backward by the same
  // amount.
  const float offset[2] = {p, -p};
  e->SetFloatArray("Offset", offset, 2);
  const float b = bumpScale.scaled();
  const float scale[2] = {b, aspect * b};
  e->SetFloatArray("bump_scale", scale, 2);
}

void FlameEffect::Draw(IDirect3DTexture9* sceneTexture) {
  ID3DXEffect* e = effect.Get();
  IDirect3DDevice9* d = CurrentDevice;
  // The technique is set on every draw, so a missing technique makes Draw do nothing, as
  // LoadResources' check predicts.
  if (!e || !d || FAILED(e->SetTechnique(kTechnique))) return;
  e->SetTexture("SceneTex", sceneTexture);
  e->SetTexture("Bumpmap", bumpTexture.Get());
  UINT passes = 0;
  e->Begin(&passes, 0);
  for (UINT i = 0; i < passes; ++i) {
    e->BeginPass(i);
    // These are set after BeginPass, so they take precedence over anything the pass applied to the
    // vertex shader, format or stream.
    d->SetVertexShader(nullptr);
    d->SetFVF(DX_V::PT::FVF);
    d->SetStreamSource(0, vertexBuffer, 0, sizeof(DX_V::PT));
    if (vertexBuffer) d->DrawPrimitive(primitiveType, 0, primitiveCount);
    e->EndPass();
  }
  e->End();
  // The effect keeps a reference to what it was given; a render target held past the
  // frame would outlive the next device reset.
  e->SetTexture("SceneTex", nullptr);
}

// DS_FlameLight ----------------------------------------------------------------------------

DS_FlameLight::DS_FlameLight() {
  fireFX.patternImage.SetKeyRaw(FileKey{u"common_res.dll", 7});
  fireFX.noiseImage.SetKeyRaw(FileKey{u"common_res.dll", 8});
}

void DS_FlameLight::LoadResources() {
  DS_2D_Light::LoadResources();
  // With the distortion switched off, NeedsSceneTexture reports false and PostProcess skips the
  // effect.
  if (!flameEffect.LoadResources()) distortionOn.Set(0);
  ReloadImage();
  // An empty pointer binds the fire with no mask texture.
  ComPtr<IDirect3DTexture9> noMask;
  fireFX.Bind(noMask);
}

void DS_FlameLight::ReloadImage() {
  LoadImageTexture(imageLink, imageQuad);
  // The quad is sized after the picture is loaded, because it reads the loaded texture's width and
  // height.
  SetViewSize(viewWidth, viewHeight);
  flameEffect.SetSize(static_cast<float>(imageQuad.textureInfo.width),
                      static_cast<float>(imageQuad.textureInfo.height));
}

void DS_FlameLight::Activate() {
  IDirect3DDevice9* d = CurrentDevice;
  if (d) {
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    for (DWORD s = 0; s < 4; ++s) {
      d->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
      d->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
  }
  DS_2D_Light::SetViewSize(viewWidth, viewHeight);
  // Unlike the plain light's activation this hands the resource manager's effects no
  // device restore: they keep nothing across a reset that needs one (a device loss only
  // makes them let go of the render targets bound to them, and every draw binds its
  // textures again), so the distortion draws as before.
  if (d) CreateSceneTargets();
}

void DS_FlameLight::PostProcess() {
  ScreenViewMapping& mapping = *TheScreenViewMapping;
  // The mapping is rebuilt for the picture before the target is restored, so the quad's world
  // matrix is set against the picture's placement.
  if (DistortionOn()) {
    mapping.Setup(viewWidth, viewHeight, imageQuad.textureInfo, placementMode, false);
    sceneTargets.RestoreTarget();
    mapping.SetWorld(flameEffect.world);
    flameEffect.Draw(sceneTargets.GetCurrent());
  }
  if (IDirect3DDevice9* d = CurrentDevice) d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  mapping.DrawBorders();
  // Alpha blending is left on for whatever is drawn after the post-process.
  if (IDirect3DDevice9* d = CurrentDevice) d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

void DS_FlameLight::Animate(float t) {
  fireFX.Update(t);
  camera.Animate(t);
  flameEffect.Animate(t);
}

// The fields are read in the same order that WriteRecord writes them. Version 1 data still carries
// the fire's speed and two picture links, which are consumed so the later fields line up.
bool DS_FlameLight::ReadFields(DS_IOF_Virtual& stream, std::int32_t version) {
  ReadParamRaw(stream, storedSwitch);
  ReadParamRaw(stream, distortionOn);
  ReadParamRaw(stream, storedValue);
  if (version < 2) ReadParamNotify(stream, fireFX.speed);
  DS_FileLink3::Read(stream, flameEffect.bumpImage);
  DS_FileLink3::Read(stream, flameEffect.effectFile);
  ReadParamNotify(stream, flameEffect.scroll);
  ReadParamNotify(stream, flameEffect.strength);
  ReadParamNotify(stream, flameEffect.bumpScale);
  if (version < 2) {
    DS_FileLink3 dropped;
    DS_FileLink3::Read(stream, dropped);
    DS_FileLink3::Read(stream, dropped);
  } else {
    std::unique_ptr<DS_FireFX> read = DS_FireFX::ReadNew(stream);
    // The fire record is read into a new object and copied, so fireFX keeps its own identity and
    // image keys.
    fireFX.CopyFrom(*read);
  }
  DS_2D_Light::ReadRecord(stream, *this);
  return true;
}

void DS_FlameLight::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_FlameLight", kVersion);
  // The switches are written as unsigned longs, to match the ReadParamRaw reads.
  stream.WriteULong(static_cast<std::uint32_t>(storedSwitch.Get()));
  stream.WriteULong(static_cast<std::uint32_t>(distortionOn.Get()));
  WriteParam(stream, storedValue);
  // The bump picture is registered for saving before its link is written.
  if (CurrentResourceManager) CurrentResourceManager->RegisterImageForSave(flameEffect.bumpImage);
  DS_FileLink3::Write(stream, flameEffect.bumpImage);
  DS_FileLink3::Write(stream, flameEffect.effectFile);
  WriteParam(stream, flameEffect.scroll);
  WriteParam(stream, flameEffect.strength);
  WriteParam(stream, flameEffect.bumpScale);
  fireFX.WriteRecord(stream);
  DS_2D_Light::WriteRecord(stream);
}
