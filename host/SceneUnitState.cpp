#include "host/SceneUnitState.h"

#include <utility>

#include "host/AppSettings.h"
#include "platform/win32/resource_table.h"
#include "render/CurrentDevice.h"
#include "slides/SceneLoader.h"
#include "sound/ExtractAudioToTemp.h"
#include "sound/InitDirectSound.h"
#include "sound/SoundSettings.h"

void ApplyPrimaryVolumeFromSettings() {
  if (!PrimarySoundBuffer) return;
  PrimarySoundBuffer->SetVolume(PrimaryVolumeFor(ReadSoundVolume(), ReadMuteSound() != 0));
}

SceneUnitState::SceneUnitState() : playlist(ReadSoundSettings) {}

SceneUnitState::~SceneUnitState() {
  {
    // Render objects may reach the manager while they go.
    RenderUnitScope unit(Context(CurrentDevice));
    scene.reset();
    // A scene read ahead and never loaded goes the same way, its slide show first.
    ahead_.slideShow.reset();
    ahead_.manager.reset();
  }
  // Nothing may be left pointing into this unit.
  if (RenderUnitContext::Current().viewMapping == &viewMapping) UseRenderUnitContext({});
}

RenderUnitContext SceneUnitState::Context(IDirect3DDevice9* device) {
  return RenderUnitContext{device, &viewMapping, &viewMetrics}.WithManager(resourceManager.get());
}

void SceneUnitState::MakeCurrent(IDirect3DDevice9* device) { UseRenderUnitContext(Context(device)); }

void SceneUnitState::ShowSplash() {
  IDirect3DDevice9* device = CurrentDevice;
  if (!device) return;
  splashQuad.SetResourceCentred(kSplashResourceId);
  splashQuad.SetAlpha(255, 1.0f);
  if (FAILED(device->BeginScene())) return;
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  splashQuad.Bind();
  // The picture lies flat on a cleared screen: drawn without the depth test, which would
  // pass everywhere, so that the depth buffer is not needed for it.
  DWORD zEnable = D3DZB_TRUE;
  const bool zKnown = SUCCEEDED(device->GetRenderState(D3DRS_ZENABLE, &zEnable));
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->DrawPrimitive(splashQuad.primitiveType, 0, splashQuad.primitiveCount);
  if (zKnown) device->SetRenderState(D3DRS_ZENABLE, zEnable);
  device->EndScene();
  splashShown = true;
}

void SceneUnitState::ReadSceneAhead() {
  if (loaded || readAhead_) return;
  readAhead_ = true;
  try {
    // Read in this unit's own context, as LoadScene reads, without a device.
    RenderUnitScope reading(Context(nullptr));
    ahead_ = ReadSceneDocument();
    // The document's records hold their own copies of its bytes now: the pages the
    // reading brought in from the executable need not stay resident while the pictures
    // load.
    ReleaseEmbeddedResourcePages();
  } catch (...) {
    aheadError_ = std::current_exception();
  }
}

void SceneUnitState::LoadScene() {
  loaded = true;
  LoadedScene loadedScene;
  if (readAhead_) {
    readAhead_ = false;
    if (aheadError_) std::rethrow_exception(std::exchange(aheadError_, nullptr));
    loadedScene = std::move(ahead_);
    FinishSceneDocument(loadedScene);
  } else {
    loadedScene = LoadSceneDocument();
  }
  resourceManager = std::move(loadedScene.manager);
  scene = std::move(loadedScene.slideShow);
  MakeCurrent(CurrentDevice);
  // The document's pictures are textures now, which keep their pixels: their files'
  // bytes go before the objects are made, rather than after, so that the two do not
  // add up.
  resourceManager->ReleaseFileBytes();

  scene->InstantiateObjects();
  ExtractAudioToTemp(scene->audioFiles);
  scene->SetPicturePosition(GetPicturePosition());
  playlist.Start(&scene->audioFiles);
  ApplyPrimaryVolumeFromSettings();
  // Every object of the scene is made now: the bytes of files made into textures while
  // they were made, and those of the sounds now in their buffers, need not stay either.
  resourceManager->ReleaseFileBytes();
  // What the load read of the embedded scene and pictures need not stay resident.
  ReleaseEmbeddedResourcePages();
}

void SceneUnitState::Update(float t) {
  if (scene) scene->Update(t);
}

void SceneUnitState::Render() {
  IDirect3DDevice9* device = CurrentDevice;
  if (!device || !scene || FAILED(device->BeginScene())) return;
  scene->Draw();
  device->EndScene();
}

void SceneUnitState::OnMediaEvent(int code) { playlist.OnMediaEvent(code); }
