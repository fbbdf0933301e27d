/*
 * Drives the water-ring light's device state, settings and ripple surface. LoadResources turns the
 * stored percentages into surface constants, places the eye above the surface and sizes it to the
 * picture; Activate sets the light, material and texture stages, and Animate adds drops and steps
 * the surface each frame. In mode 1 RenderBackground draws the plain picture into the scene target
 * and PostProcess draws the surface textured with that target to the screen; in other modes
 * RenderBackground draws the surface over the picture texture directly. Four of the base's
 * renderer operations run inside an UnlitScope.
 */
#include "slides/DS_WaterRingLight.h"

#include <cmath>

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "render/CurrentDevice.h"
#include "render/D3DHelpers.h"
#include "render/ScreenViewMapping.h"
#include "document/RecordHeader.h"

namespace {

D3DXMATRIX IdentityMatrix() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// Lighting off for one renderer operation of the base.
class UnlitScope {
 public:
  UnlitScope() {
    if (CurrentDevice) CurrentDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  }
  // The destructor turns lighting on again, whatever it was before the scope; without a device
  // both do nothing.
  ~UnlitScope() {
    if (CurrentDevice) CurrentDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
  }
  UnlitScope(const UnlitScope&) = delete;
  UnlitScope& operator=(const UnlitScope&) = delete;
};

}  // namespace

// The matrices stay identity until LoadResources and SetViewSize fill them.
DS_WaterRingLight::DS_WaterRingLight()
    : surfaceWorld(IdentityMatrix()),
      surfaceView(IdentityMatrix()),
      eyeMatrix(IdentityMatrix()),
      surfaceProjection(IdentityMatrix()) {}

DS_WaterRingLight::~DS_WaterRingLight() = default;

// Record ---------------------------------------------------------------------------------------

bool DS_WaterRingLight::ReadFields(DS_IOF_Virtual& stream, std::int32_t version) {
  // Version 1 records hold only the mode before the base part; the field order must match Write.
  if (version > 1) {
    ReadParamRaw(stream, waveSpeed);
    ReadParamRaw(stream, gridRowScale);
    ReadParamRaw(stream, gridDetail);
    ReadParamRaw(stream, dropDepth);
    ReadParamRaw(stream, waveDamping);
    ReadParamRaw(stream, refraction);
    ReadParamNotify(stream, dropRate);
    ReadParamNotify(stream, specularLevel);
    ReadParamNotify(stream, specularPower);
  }
  ReadParamRaw(stream, surfaceMode);
  DS_2D_Light::ReadRecord(stream, *this);
  return true;
}

void DS_WaterRingLight::Write(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_WaterRingLight", kVersion);
  stream.WriteUInt(waveSpeed.Get());
  stream.WriteUInt(gridRowScale.Get());
  stream.WriteUInt(gridDetail.Get());
  stream.WriteUInt(dropDepth.Get());
  stream.WriteUInt(waveDamping.Get());
  stream.WriteUInt(refraction.Get());
  stream.WriteUInt(dropRate.Get());
  stream.WriteUInt(specularLevel.Get());
  stream.WriteUInt(specularPower.Get());
  // The mode goes out as an unsigned 32-bit value, which ReadFields reads as the field after the
  // nine settings.
  stream.WriteULong(static_cast<std::uint32_t>(surfaceMode.Get()));
  WriteRecord(stream);
}

// Renderer operations ----------------------------------------------------------------------------

void DS_WaterRingLight::RenderHandles(const DS_SimpleMesh<DX_V::PC>& quad, int selected, bool highlighted) {
  UnlitScope unlit;
  DS_2D_Light::RenderHandles(quad, selected, highlighted);
}

void DS_WaterRingLight::Render3DObjArray(const MeshInstance& instance) {
  UnlitScope unlit;
  DS_2D_Light::Render3DObjArray(instance);
}

void DS_WaterRingLight::RenderSpriteArray(const SpriteArrayDraw& object) {
  UnlitScope unlit;
  DS_2D_Light::RenderSpriteArray(object);
}

void DS_WaterRingLight::Render3DIn2DArray(const TexturedIndexedMesh& array) {
  UnlitScope unlit;
  DS_2D_Light::Render3DIn2DArray(array);
}

void DS_WaterRingLight::RenderScreenQuads(const ColourQuad& quad) {
  DS_2D_Light::RenderScreenQuads(quad);
  // Alpha blending is switched off after each screen quad, whatever the base left.
  if (CurrentDevice) CurrentDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_WaterRingLight::RenderTexturedQuads(const TexturedQuad& quad) {
  // Stage 0 is set to take the texture colour alone, as Activate leaves it disabled; depth and
  // blending are off afterwards.
  if (CurrentDevice) CurrentDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  DS_2D_Light::RenderTexturedQuads(quad);
  if (CurrentDevice) {
    CurrentDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    CurrentDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
}

// Resources and device state -----------------------------------------------------------------------

float DS_WaterRingLight::DampingForPercent(unsigned int v) {
  const float f = static_cast<float>(v);
  // Two linear pieces: for example 25 gives 25 × 0.0018 + 0.9 = 0.945, and 75 gives 25 × 0.00018 +
  // 0.99 = 0.9945.
  if (v < 50) return f * 0.09f * 0.02f + 0.9f;
  return (f - 50.0f) * 0.009f * 0.02f + 0.99f;
}

float DS_WaterRingLight::PictureAspect() const {
  // A picture without a usable aspect (no pixels) is taken as square.
  const float a = imageQuad.textureInfo.aspect;
  return (std::isfinite(a) && a > 0.0f) ? a : 1.0f;
}

void DS_WaterRingLight::LoadResources() {
  DS_2D_Light::LoadResources();
  surface.BuildRefractionTable();

  // The eye turns a quarter turn about X and sits kEyeHeight up the Y axis; surfaceView is its
  // inverse, taking world points into the eye's frame.
  D3DXMatrixRotationX(&eyeMatrix, -D3DX_PI / 2);
  eyeMatrix._41 = 0.0f;
  eyeMatrix._42 = kEyeHeight;
  eyeMatrix._43 = 0.0f;
  D3DXMatrixInverse(&surfaceView, nullptr, &eyeMatrix);

  // Percent settings to surface constants: waveSpeed 50 gives a velocity scale of 2, dropDepth 50
  // a drop strength of 0.5 × 0.7 + 0.1 = 0.45, refraction 20 a depth of 0.2.
  surface.velocityScale = static_cast<float>(waveSpeed.Get()) * 0.02f + 1.0f;
  surface.dropStrength = static_cast<float>(dropDepth.Get()) * 0.01f * 0.7f + 0.1f;
  ApplyDampingPercent(waveDamping.Get());
  surface.refractionDepth = static_cast<float>(refraction.Get()) * 0.01f;

  ResizeSurface();
  ApplyMaterial();
}

void DS_WaterRingLight::ResizeSurface() {
  const float a = PictureAspect();
  // The surface is kSurfaceHeight deep and kSurfaceHeight / aspect wide, e.g. 20 by 30 for an
  // aspect of 1.5; a gridRowScale or gridDetail of 50 gives a factor of 1.5.
  surface.Resize(kSurfaceHeight / a, kSurfaceHeight, 1.0f + 0.01f * static_cast<float>(gridRowScale.Get()),
                 1.0f + 0.01f * static_cast<float>(gridDetail.Get()));
  surface.AddRandomDrop();
}

void DS_WaterRingLight::ApplyMaterial() {
  if (!CurrentDevice) return;
  const float s = specularLevel.scaled();
  D3DMATERIAL9 m{};
  m.Diffuse = {0, 0, 0, 1};
  m.Specular = {s, s, s, 0};
  m.Power = specularPower.scaled();
  CurrentDevice->SetMaterial(&m);
}

void DS_WaterRingLight::Activate() {
  IDirect3DDevice9* d = CurrentDevice;
  if (d) {
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = lightColour;
    light.Specular = {1, 1, 1, 0};
    light.Direction = lightDirection;
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);

    ApplyMaterial();
    d->SetFVF(D3DFVF_XYZ);
    d->SetTransform(D3DTS_VIEW, &surfaceView);
    d->SetTransform(D3DTS_WORLD, &surfaceWorld);

    // Lighting and specular are off while the stages are reset and on again at the end, so the
    // surface draws lit. Both stages start disabled; DrawSurface and the renderer operations
    // enable stage 0 themselves.
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    for (DWORD stage = 0; stage < 2; ++stage) {
      d->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
      d->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      d->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
      d->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
      d->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    }
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);

    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // Coordinates beyond 0..1 sample a mirrored picture rather than a clamped or wrapped one.
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  }
  // These run without a device too, so the surface and the saved view size are restored; only the
  // scene targets need the device.
  ResizeSurface();
  SetViewSize(savedViewWidth, savedViewHeight);
  if (d) CreateSceneTargets();
}

void DS_WaterRingLight::OnDeviceLost() {
  DS_2D_Light::OnDeviceLost();
  surface.ReleaseBuffers();
}

void DS_WaterRingLight::SetViewSize(int width, int height) {
  // Saved before the zero check, so Activate reapplies the last size given, even a zero one.
  savedViewWidth = width;
  savedViewHeight = height;
  if (width == 0 || height == 0) return;
  DS_2D_Light::SetViewSize(width, height);
  const float c = PictureAspect();
  const float d = static_cast<float>(width) / static_cast<float>(height);
  float e, f;
  // Example: 1920 × 1080 (d ≈ 1.78) with c = 1 gives e = 15 and f ≈ 26.7, so the projection spans
  // about 53.3 by 30 units.
  if (c * d > 1.0f) {
    e = kSurfaceHeight * 0.5f;
    f = kSurfaceHeight * 0.5f * d;
  } else {
    f = kSurfaceHeight / c * 0.5f;
    e = f / d;
  }
  D3DXMatrixOrthoOffCenterRH(&surfaceProjection, -f, f, -e, e, -1.0f, 2000.0f);
  if (CurrentDevice) CurrentDevice->SetTransform(D3DTS_PROJECTION, &surfaceProjection);
}

void DS_WaterRingLight::SetLayoutMode(int mode) {
  placementMode = mode;
  // The mapping and the base are set for the new mode first; the water's own SetViewSize then
  // rebuilds the surface projection from the saved size.
  TheScreenViewMapping->Setup(viewWidth, viewHeight, imageQuad.textureInfo, mode, false);
  DS_2D_Light::SetViewSize(viewWidth, viewHeight);
  SetViewSize(savedViewWidth, savedViewHeight);
}

// Frame ------------------------------------------------------------------------------------------

void DS_WaterRingLight::Animate(float t) {
  camera.Animate(t);
  if (t < lastDropTime) lastDropTime = t;  // time went back
  // A rate of 0 drops nothing more.
  const float rate = dropRate.scaled();
  // A rate of 0.5 adds a drop once more than 2 seconds have passed since the last one; at most one
  // drop is added per frame.
  if (rate > 0.0f && t - lastDropTime > 1.0f / rate) {
    surface.AddRandomDrop();
    lastDropTime = t;
  }
  // After LoadResources the eye's position, taken from the translation row of eyeMatrix, is (0,
  // kEyeHeight, 0).
  surface.Step(D3DXVECTOR3(eyeMatrix._41, eyeMatrix._42, eyeMatrix._43));
}

void DS_WaterRingLight::RenderBackground(bool) {
  if (surfaceMode.Get() == 1) {
    // The picture goes into the scene target as it is: unlit, stage 0 on its texture
    // (right after Activate the stage is still disabled and would draw it black).
    if (CurrentDevice) {
      CurrentDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      CurrentDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    }
    UnlitScope unlit;
    DS_2D_Light::RenderBackground(false);
    return;
  }
  // Any mode other than 1 draws the surface straight over the picture's texture, with no separate
  // picture pass.
  imageQuad.BindTextured();
  DrawSurface(imageQuad.textureInfo.texture.Get());
}

void DS_WaterRingLight::PostProcess() {
  if (surfaceMode.Get() == 1) {
    // The mapping is set up again for this light's placement; the screen is then cleared to black
    // and depth, and the surface drawn with the finished scene.
    TheScreenViewMapping->Setup(viewWidth, viewHeight, imageQuad.textureInfo, placementMode, false);
    sceneTargets.RestoreTarget();
    if (CurrentDevice)
      CurrentDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawSurface(sceneTargets.GetCurrent());
  }
  // Borders are drawn in both modes.
  TheScreenViewMapping->DrawBorders();
}

void DS_WaterRingLight::DrawSurface(IDirect3DTexture9* texture) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  d->SetTransform(D3DTS_WORLD, &surfaceWorld);

  const ScreenViewMapping& map = *TheScreenViewMapping;
  // The mapping's pan and zoom keep their scale but lose their x and y translation; the offset
  // comes instead from t1, as fractions rx and ry of the surface.
  D3DXMATRIX p = map.panZoom * map.zoomOffset * map.zoomScale;
  // A picture size of 0 is taken as 1 so the ratios stay finite.
  const float imageW = static_cast<float>(GetImageWidth() > 0 ? GetImageWidth() : 1);
  const float imageH = static_cast<float>(GetImageHeight() > 0 ? GetImageHeight() : 1);
  const float rx = map.GetRatioX() / imageW;
  const float ry = map.GetRatioY() / imageH;
  const float W = surface.surfaceWidth, H = surface.surfaceHeight;

  D3DXMATRIX t1, t2;
  // With row vectors the surface is first shifted by t1, then seen by the eye, panned and zoomed,
  // and shifted back by t2. For W = 20, H = 30 and zero ratios, t1 moves it by (10, 0, 15) and t2
  // by (-10, 15, 0).
  D3DXMatrixTranslation(&t1, W * (0.5f + rx), 0.0f, H * (0.5f + ry));
  D3DXMatrixTranslation(&t2, -0.5f * W, 0.5f * H, 0.0f);
  p._41 = 0.0f;
  p._42 = 0.0f;
  const D3DXMATRIX view = t1 * surfaceView * p * t2;
  d->SetTransform(D3DTS_VIEW, &view);
  d->SetTransform(D3DTS_PROJECTION, &surfaceProjection);

  d->SetTexture(0, texture);
  surface.Draw();

  // The mapping's transforms are put back so drawing after the surface uses the picture's
  // placement again.
  d->SetTransform(D3DTS_WORLD, &map.world);
  d->SetTransform(D3DTS_VIEW, &map.view);
  d->SetTransform(D3DTS_PROJECTION, &map.projection);
}
