// What one render unit goes through: the splash picture on its first frame, the loading
// of its own copy of the scene document on its second, then the slide show's update and
// draw every frame. It also walks the scene's music playlist.
#pragma once

#include <exception>
#include <memory>

#include "document/DS_DocResManager.h"
#include "render/RenderUnitContext.h"
#include "render/ScreenViewMapping.h"
#include "render/TexturedQuad.h"
#include "render/ViewMetrics.h"
#include "slides/DS_SlideShow_Light.h"
#include "slides/SceneLoader.h"
#include "sound/MusicPlaylist.h"

// The splash picture, the program's own "DDS" resource.
inline constexpr int kSplashResourceId = 5;

class SceneUnitState {
 public:
  SceneUnitState();
  SceneUnitState(const SceneUnitState&) = delete;
  SceneUnitState& operator=(const SceneUnitState&) = delete;
  ~SceneUnitState();

  // Draws the splash centred on black; splash shown once a scene could be begun.
  void ShowSplash();
  // Reads the scene document ahead of LoadScene, before this unit has a device, and
  // starts decoding its pictures; what reading raises is raised by LoadScene.
  void ReadSceneAhead();
  // Reads the scene document (or takes the one read ahead) and starts it: render
  // objects, music files, the picture position, the playlist and the primary volume.
  // Throws what the loader throws (SceneLoadError for a missing or unreadable document);
  // loaded is set either way.
  void LoadScene();
  void Update(float t);
  void Render();
  // Steps the playlist when a music file has ended (EC_COMPLETE); other codes are ignored.
  void OnMediaEvent(int code);

  // This unit's context on its device: its placement and view record, and its resource
  // manager and texture cache once its scene is loaded (none before that, and none when
  // the scene could not be loaded).
  RenderUnitContext Context(IDirect3DDevice9* device);
  // Makes the whole of Context(device) the one in use.
  void MakeCurrent(IDirect3DDevice9* device);

  TexturedQuad splashQuad;
  // The manager outlives the scene that draws with its files.
  std::unique_ptr<DS_DocResManager> resourceManager;
  std::unique_ptr<DS_SlideShow_Light> scene;
  MusicPlaylist playlist;
  bool loaded = false;
  bool splashShown = false;

  // This unit's own picture placement and view record.
  ScreenViewMapping viewMapping;
  ViewMetrics viewMetrics;

 private:
  // The scene read ahead (or why it could not be) until LoadScene takes it.
  bool readAhead_ = false;
  LoadedScene ahead_;
  std::exception_ptr aheadError_;
};

// The primary buffer's volume from the user's settings, when the buffer exists.
void ApplyPrimaryVolumeFromSettings();
