// Reading the scene document (resource "DDS" 107 of the program) into the slide show and
// the document resource manager. Every failure, a missing resource or damaged data alike,
// raises SceneLoadError with code 0x8200000B; nothing read so far is kept, and the
// current render-unit context stays as it was.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>

#include "document/DS_DocResManager.h"
#include "platform/win32/wintypes.h"
#include "slides/DS_SlideShow_Light.h"

class DS_IOF_Virtual;

// The code of a scene document that cannot be found or read.
inline constexpr HRESULT kSceneLoadFailed = static_cast<HRESULT>(0x8200000B);

class SceneLoadError : public std::runtime_error {
 public:
  explicit SceneLoadError(const std::string& what) : std::runtime_error(what) {}
  HRESULT code() const { return kSceneLoadFailed; }
};

// What a load hands over: the slide show and the manager of the document's files (which,
// with its texture cache, is current after the load).
struct LoadedScene {
  std::unique_ptr<DS_SlideShow_Light> slideShow;
  std::unique_ptr<DS_DocResManager> manager;
};

// The program's scene document, resource "DDS" 107.
LoadedScene LoadSceneDocument();
// A scene document held in memory (header String, slide-show record, manager record).
LoadedScene LoadSceneDocumentFrom(const void* data, std::size_t size);
// LoadSceneDocument in two steps, so that the reading needs no device and the decoding
// of the document's pictures can start early: ReadSceneDocument reads the slide show and
// the manager, starts decoding the manager's pictures on worker threads and leaves the
// render-unit context as it was; FinishSceneDocument makes the manager's textures with
// the current device, and leaves the context as LoadSceneDocument does. Both raise
// SceneLoadError as LoadSceneDocument does.
LoadedScene ReadSceneDocument();
void FinishSceneDocument(LoadedScene& scene);

// The slide-show record: class name and version (not examined), slides, playlist.
std::unique_ptr<DS_SlideShow_Light> ReadSlideShowObject(DS_IOF_Virtual& stream);
// The manager record: class name (not examined) and the version its fields follow.
std::unique_ptr<DS_DocResManager> ReadDocResManagerObject(DS_IOF_Virtual& stream);

// Writes a whole scene document: header, slide-show record, manager record.
void WriteSceneDocument(DS_IOF_Virtual& stream, const DS_SlideShow_Light& show, DS_DocResManager& manager);
