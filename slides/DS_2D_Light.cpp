/*
 * Implements the 2D light's record reading and writing, the picture placement, the device setup
 * and the loop that draws a slide's render objects. Every view change calls
 * TheScreenViewMapping->Setup with the picture's texture info. SetViewSize also publishes the
 * placed quad and scale through SetViewScale into TheViewMetrics. OnDeviceLost drops the scene
 * targets, the scene texture and the resource manager's device objects, and Activate sets the
 * device state and makes the targets again. RenderObjectList hands the picture drawn so far to
 * objects that read it, switching scene targets as it goes.
 */
#include "slides/DS_2D_Light.h"

#include "platform/win32/crt.h"

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"
#include "document/TextureCache.h"
#include "render/CurrentDevice.h"
#include "render/D3DHelpers.h"
#include "render/DS_ABObj.h"
#include "render/ScreenQuad.h"
#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"
#include "document/RecordHeader.h"

DS_2D_Light::DS_2D_Light() {
  imageLink.SetKeyRaw(FileKey{u"common_res.dll", 5});
  imageObserver.SetOwner(this);
  // When the link announces a change, OnImageChanged reloads the picture and places it again.
  imageObserver.AttachFunCtrl2(imageLink, this, &DS_2D_Light::OnImageChanged);
}

DS_2D_Light::~DS_2D_Light() {
  if (sceneTexture) sceneTexture->Release();
}

// Reading and writing ---------------------------------------------------------------------

LightRegistry& DS_2D_Light::GetReaderRegistry() { return GetLightReaderRegistry(); }

std::unique_ptr<DS_2D_Light> DS_2D_Light::ReadByClassName(DS_IOF_Virtual& stream) {
  return GetReaderRegistry().ReadByClassName(stream);
}

std::unique_ptr<DS_2D_Light> DS_2D_Light::ReadNew(DS_IOF_Virtual& stream, std::int32_t version) {
  auto light = std::make_unique<DS_2D_Light>();
  light->ReadFields(stream, version);
  return light;
}

bool DS_2D_Light::ReadFields(DS_IOF_Virtual& stream, std::int32_t version) {
  // A version 1 record has neither field, so it keeps the default link and a camera at its initial
  // values.
  if (version >= 2) DS_FileLink3::Read(stream, imageLink);
  if (version >= 3) {
    std::unique_ptr<DSM_Camera> read = DSM_Camera::ReadNew(stream);
    // The camera that was read is copied into the member and then discarded; CopyFrom also takes
    // its state and move values.
    if (read) camera.CopyFrom(*read);
  }
  return true;
}

void DS_2D_Light::ReadRecord(DS_IOF_Virtual& stream, DS_2D_Light& light) {
  const std::int32_t version = ReadRecordHeader(stream);
  light.ReadFields(stream, version);
}

void DS_2D_Light::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_2D_Light", kVersion);
  if (CurrentResourceManager) CurrentResourceManager->RegisterImageForSave(imageLink);
  DS_FileLink3::Write(stream, imageLink);
  camera.WriteRecord(stream);
}

// View size ---------------------------------------------------------------------------------

void SetViewScale(const ScreenQuad& quad, int width, int height, int imageWidth, int imageHeight) {
  const D3DSURFACE_DESC back = GetBackBufferDesc();
  ViewMetrics& m = *TheViewMetrics;
  // A view side below 1 counts as 1, so the scale stays finite.
  m.scaleX = static_cast<float>(back.Width) / static_cast<float>(width < 1 ? 1 : width);
  m.scaleY = static_cast<float>(back.Height) / static_cast<float>(height < 1 ? 1 : height);
  m.viewQuad = quad;
  m.viewWidth = imageWidth;
  m.viewHeight = imageHeight;
}

void DS_2D_Light::SetViewSize(int width, int height) {
  viewWidth = width;
  viewHeight = height;
  const TextureInfo& info = imageQuad.textureInfo;
  // Setup gets the mapping's current mode, so only the size changes here.
  TheScreenViewMapping->Setup(width, height, info, TheScreenViewMapping->mode, false);
  const UINT w = width < 1 ? 1u : static_cast<UINT>(width);
  const UINT h = height < 1 ? 1u : static_cast<UINT>(height);
  // The picture is fitted to its aspect inside the w x h view and then scaled into back-buffer
  // pixels, with both sides clamped to at least 1, as in SetViewScale.
  const ScreenQuad q = ScreenQuad::ScaleToBackBuffer(
      ScreenQuad::FitAspect(info, static_cast<float>(w), static_cast<float>(h)), w, h);
  SetViewScale(q, width, height, static_cast<int>(info.width), static_cast<int>(info.height));
}

void DS_2D_Light::SetLayoutMode(int mode) {
  placementMode = mode;
  TheScreenViewMapping->Setup(viewWidth, viewHeight, imageQuad.textureInfo, mode, false);
  // SetViewSize runs Setup again with the mapping's mode and rewrites ViewMetrics for the new
  // placement.
  SetViewSize(viewWidth, viewHeight);
}

void DS_2D_Light::PushViewSize(const RenderTargetPair& pair, int mode) {
  // pushedMode holds a single mode, and each push overwrites it.
  pushedMode = TheScreenViewMapping->mode;
  viewSizeStack.emplace_back(viewWidth, viewHeight);
  viewWidth = static_cast<int>(pair.width);
  viewHeight = static_cast<int>(pair.height);
  TheScreenViewMapping->Setup(viewWidth, viewHeight, imageQuad.textureInfo, mode, true);
}

void DS_2D_Light::PopViewSize() {
  if (viewSizeStack.empty()) return;
  viewWidth = viewSizeStack.back().first;
  viewHeight = viewSizeStack.back().second;
  viewSizeStack.pop_back();
  // Setup is called with false and the mode saved by the last push.
  TheScreenViewMapping->Setup(viewWidth, viewHeight, imageQuad.textureInfo, pushedMode, false);
}

// Lifecycle -----------------------------------------------------------------------------------

void DS_2D_Light::LoadImageTexture(const DS_ImageFileLink& link, ImageQuad& quad) {
  if (!CurrentResourceManager) return;
  // Only the link's first texture is used. FromFirst fills the texture and size into textureInfo,
  // which SetViewSize and every Setup call read later.
  TextureInfo::FromFirst(CurrentResourceManager->GetImageTextures(link), quad.textureInfo);
  quad.SetTexture(quad.textureInfo);
}

void DS_2D_Light::LoadResources() {
  imageQuad.Reset();
  LoadImageTexture(imageLink, imageQuad);
  TheScreenViewMapping->InitBorders();
  if (CurrentTextureCache) {
    // Each of the five handle slots gets the cached texture of the id at the same index in
    // kHandleTextureIds.
    for (int i = 0; i < 5; ++i) handleTextures[i] = CurrentTextureCache->GetById(kHandleTextureIds[i]);
  }
}

void DS_2D_Light::Activate() {
  IDirect3DDevice9* d = CurrentDevice;
  if (d) {
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The blend factors give source x alpha plus target x (1 - alpha).
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Stage 0 outputs the texture colour alone, so the diffuse set as the second argument does not
    // reach the result; stage 1 is disabled.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  }
  // The resource manager's reset handler runs even without a device; the scene targets are made
  // only when one exists.
  if (CurrentResourceManager) CurrentResourceManager->OnResetDevice();
  if (d) CreateSceneTargets();
}

void DS_2D_Light::CreateSceneTargets() {
  const D3DSURFACE_DESC back = GetBackBufferDesc();
  if (!sceneTargets.HasTargets(back.Width, back.Height)) sceneTargets.Create(back.Width, back.Height);
}

void DS_2D_Light::TakeSceneTargets(DS_2D_Light& previous) {
  if (&previous == this) return;
  sceneTargets.TakeTargets(previous.sceneTargets);
}

void DS_2D_Light::OnDeviceLost() {
  sceneTargets.ReleaseTargets();
  if (sceneTexture) sceneTexture->Release();
  // The slot is cleared so that the destructor and the next swap do not release the texture a
  // second time.
  sceneTexture = nullptr;
  if (CurrentResourceManager) CurrentResourceManager->OnLostDevice();
}

void DS_2D_Light::PostProcess() { TheScreenViewMapping->DrawBorders(); }

void DS_2D_Light::RenderBackground(bool clearOnly) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  const ScreenViewMapping& m = *TheScreenViewMapping;
  d->SetTransform(D3DTS_WORLD, &m.world);
  d->SetTransform(D3DTS_VIEW, &m.view);
  d->SetTransform(D3DTS_PROJECTION, &m.projection);
  m.SetWorld(imageQuad.world);
  if (clearOnly) {
    // The target is cleared to white with alpha 0. The transforms and world set above stay on the
    // device for the draws that follow.
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0);
    return;
  }
  imageQuad.BindTextured();
  // Nothing is drawn until the picture quad has a vertex buffer.
  if (imageQuad.vertexBuffer) d->DrawPrimitive(imageQuad.primitiveType, 0, imageQuad.primitiveCount);
}

void DS_2D_Light::Animate(float t) { camera.Animate(t); }

bool DS_2D_Light::IsCameraAnimated() { return camera.state.Get() == 1; }

bool DS_2D_Light::StartCameraAnimation() {
  const bool wasRunning = camera.state.Get() == 1;
  camera.state.SetRaw(1);
  // With every move value at 0, endTime is 0, so the first Animate at camera time 0 or later picks
  // a target at once.
  camera.fromX = camera.toX = camera.fromY = camera.toY = 0;
  camera.startTime = camera.endTime = 0;
  return wasRunning;
}

void DS_2D_Light::BeginSceneTarget() {
  // The placement mode is saved so that EndSceneTarget can restore it after the off-screen
  // placement.
  placementMode = TheScreenViewMapping->mode;
  sceneTargets.SaveTarget(sceneTargets.current);
  TheScreenViewMapping->Setup(viewWidth, viewHeight, imageQuad.textureInfo, kPicOffscreen, false);
}

RenderTargetPair& DS_2D_Light::EndSceneTarget(bool clear) {
  TheScreenViewMapping->Setup(viewWidth, viewHeight, imageQuad.textureInfo, placementMode, false);
  sceneTargets.RestoreTarget();
  if (clear && CurrentDevice)
    CurrentDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  return sceneTargets;
}

void DS_2D_Light::ReloadImage() {
  LoadImageTexture(imageLink, imageQuad);
  SetViewSize(viewWidth, viewHeight);
}

// Render objects ----------------------------------------------------------------------------------

void DS_2D_Light::SetSceneTextureToBackground() {
  IDirect3DTexture9* t = imageQuad.textureInfo.texture.Get();
  // The reference is taken before the old one is released, so a texture that is already the scene
  // texture is not freed in between.
  if (t) t->AddRef();
  if (sceneTexture) sceneTexture->Release();
  sceneTexture = t;
}

template <class Get>
void DS_2D_Light::RenderObjectList(std::size_t count, Get get, int n) {
  SetSceneTextureToBackground();
  // The loop counts down, and i-- > 0 stops after index 0 without wrapping the unsigned index.
  for (std::size_t i = count; i-- > 0;) {
    DS_ABObj* object = get(i);
    if (!object) continue;
    if (object->NeedsSceneTexture()) {
      // n counts the readers still to come. While some remain after this one, Flip hands over the
      // picture drawn so far and drawing goes on in the other target. The last reader ends the
      // scene target, so it and every later object draw to the back buffer. With n 2, the first
      // reader gets Flip's texture and the second gets EndSceneTarget's.
      --n;
      IDirect3DTexture9* drawn = n > 0 ? sceneTargets.Flip() : EndSceneTarget(false).GetCurrent();
      if (drawn) drawn->AddRef();
      if (sceneTexture) sceneTexture->Release();
      sceneTexture = drawn;
    }
    object->Render(*this);
    // Objects after a reader see the background texture again.
    SetSceneTextureToBackground();
  }
}

void DS_2D_Light::RenderObjects(std::span<DS_ABObj* const> objects, int n) {
  RenderObjectList(objects.size(), [&](std::size_t i) { return objects[i]; }, n);
}

void DS_2D_Light::RenderObjects(std::span<const std::unique_ptr<DS_ABObj>> objects, int n) {
  RenderObjectList(objects.size(), [&](std::size_t i) { return objects[i].get(); }, n);
}

float RandomInRange(float a, float b) {
  // A draw of 0 gives a, and a draw of 32767 gives b.
  return a + static_cast<float>(ms_rand()) / 32767.0f * (b - a);
}
