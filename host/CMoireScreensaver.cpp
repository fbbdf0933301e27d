#include "host/CMoireScreensaver.h"

#include <cstdio>
#include <exception>
#include <new>

#include "host/AppSettings.h"
#include "render/CurrentDevice.h"
#include "sound/InitDirectSound.h"
#include "sound/MusicPlayer.h"
#include "platform/log.h"

CMoireScreensaver* TheApplication = nullptr;

CMoireScreensaver::CMoireScreensaver() {
  TheApplication = this;
  registryKey = kAppRegistryKey;
  appRegistryKey = kAppRegistryKey;
  LoadStringW(nullptr, 1000, windowTitle, 200);
  useDepthBuffer = true;
}

CMoireScreensaver::~CMoireScreensaver() {
  if (TheApplication == this) TheApplication = nullptr;
}

HRESULT CMoireScreensaver::CheckDeviceSupport(const D3DCAPS9& caps, DWORD, D3DFORMAT format) {
  if (!(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP)) return E_FAIL;
  if (!d3d || FAILED(d3d->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType, format, 0, D3DRTYPE_TEXTURE,
                                            D3DFMT_V8U8)))
    return E_FAIL;
  return S_OK;
}

HRESULT CMoireScreensaver::SelectRenderUnit(UINT unit) {
  currentState = &states[unit < states.size() ? unit : 0];
  currentState->MakeCurrent(device);
  return S_OK;
}

HRESULT CMoireScreensaver::RenderFrame() {
  SceneUnitState& state = *currentState;
  try {
    if (state.loaded) {
      state.Update(time);
      state.Render();
    } else if (state.splashShown) {
      try {
        state.LoadScene();
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const std::exception& e) {
        sw::Log(sw::LogLevel::kError, "The scene could not be loaded: %s", e.what());
        SetError(D3DAPPERR_MEDIANOTFOUND);
      } catch (...) {
        SetError(D3DAPPERR_MEDIANOTFOUND);
      }
    } else {
      state.ShowSplash();
    }
  } catch (const std::bad_alloc&) {
    SetError(E_OUTOFMEMORY);
  } catch (...) {
    SetError(E_FAIL);
  }
  return S_OK;
}

HRESULT CMoireScreensaver::RestoreDeviceResources() {
  try {
    if (soundWanted_) InitDirectSound(mainWindow);
    if (soundStopped_) {
      // The user's volume holds again after a reset; the primary buffer's default would
      // be full loudness.
      ApplyPrimaryVolumeFromSettings();
      soundStopped_ = false;
    }
    // The current slide gets its device objects back at once, not only at the next slide.
    if (currentState->scene) currentState->scene->RestoreDeviceResources();
  } catch (...) {
    SetError(D3DAPPERR_MEDIANOTFOUND);
  }
  return S_OK;
}

HRESULT CMoireScreensaver::InvalidateDeviceResources() {
  if (PrimarySoundBuffer) {
    // Stopping the primary buffer leaves the sound effects playing (they are mixed in
    // software, and the mixer runs on its own thread until their buffers go with the
    // scene): silence is what stops them, up to the end of the run or until a reset puts
    // the user's volume back. Full loudness here would be heard, muted or not.
    PrimarySoundBuffer->SetVolume(DSBVOLUME_MIN);
    PrimarySoundBuffer->Stop();
    soundStopped_ = true;
  }
  // The music does not depend on the device: a reset leaves it playing. It ends with the
  // run, or when the error display takes over.
  if (ended || errorMode) StopMusicPlayer();
  if (currentState->scene) currentState->scene->InvalidateDeviceResources();
  return S_OK;
}

void CMoireScreensaver::ShowSettingsDialog() {
  // A dialog that could not be shown (no display) or settings that could not be saved
  // make the run a failed one.
  if (settings.ShowSettingsDialog() == -1 || settings.saveFailed()) settingsFailed = true;
}

HRESULT CMoireScreensaver::InitScene() {
  // The first unit's document is read now, and its pictures decode on worker threads
  // while the devices are made and the splash is shown; what the reading raises is raised
  // where the scene is loaded.
  states[0].ReadSceneAhead();
  return S_OK;
}

void CMoireScreensaver::OnFirstFramePresented() {
  soundWanted_ = true;
  InitDirectSound(mainWindow);
}

void CMoireScreensaver::OnMediaEvent(int code) { currentState->OnMediaEvent(code); }

void CMoireScreensaver::InitMusicPlayer(HWND window) { ::InitMusicPlayer(window); }

long CMoireScreensaver::GetMusicEvent() { return ::GetMusicEvent(); }

void CMoireScreensaver::StopMusicPlayer() {
  StopMusic();
  ReleaseMusicPlayer();
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  CMoireScreensaver app;
  if (FAILED(app.Create(instance))) {
    app.ShowError(app.errorCode);
    return 1;
  }
  return app.Run();
}
