/*
 * Reads the embedded scene document (a header string, then the slide-show record, then the manager
 * record) and writes one in the same order. Each entry point reads inside AsSceneLoad, so any
 * failure surfaces as SceneLoadError, and inside a RenderUnitScope that puts back the context
 * captured before reading. The one-step load and FinishSceneDocument then make the new manager
 * current with UseRenderUnitContext, a step an exception skips. ReadSceneDocument and
 * FinishSceneDocument split that load, so FinishSceneDocument needs a scene whose manager
 * ReadSceneDocument set.
 */
#include "slides/SceneLoader.h"

#include <new>
#include <string>

#include "document/DS_IOF_R.h"
#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"
#include "document/RecordHeader.h"
#include "platform/win32/resource.h"
#include "render/RenderUnitContext.h"

namespace {

constexpr WORD kSceneResourceId = 107;
const char16_t kHeader[] = u"KVQ v 4.0.0";

// texturesNow: the manager makes its textures while it is read (else it reads only, and
// starts decoding its pictures ahead).
LoadedScene ReadDocument(ResourceBuffer& buffer, bool texturesNow) {
  // The header text is read and dropped; the slide-show record starts right after it.
  std::u16string header;
  ReadArchiveStringFromMemory(buffer, header);  // any text is accepted
  DS_IOF_R<ResourceBuffer> stream(&buffer);
  LoadedScene scene;
  scene.slideShow = ReadSlideShowObject(stream);
  if (texturesNow) {
    scene.manager = ReadDocResManagerObject(stream);
  } else {
    // This repeats ReadDocResManagerObject's header read, but then calls ReadFieldsOnly with true
    // instead of ReadFields.
    const std::int32_t version = ReadRecordHeader(stream);
    scene.manager = std::make_unique<DS_DocResManager>();
    scene.manager->ReadFieldsOnly(stream, version, true);
  }
  return scene;
}

// Runs work, raising what it raises as SceneLoadError.
template <class Work>
void AsSceneLoad(Work work) {
  // The clauses are tried in order: DocumentError and bad_alloc get their own messages, and any
  // other std::exception gets the generic one.
  try {
    work();
  } catch (const DocumentError& error) {
    throw SceneLoadError(std::string("the scene document is damaged: ") + error.what());
  } catch (const std::bad_alloc&) {
    throw SceneLoadError("the scene document does not fit in memory");
  } catch (const std::exception& error) {
    throw SceneLoadError(std::string("the scene document cannot be read: ") + error.what());
  }
}

// The program's scene document resource; null when there is none.
const void* SceneResource(std::size_t* size) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kSceneResourceId), u"DDS");
  const void* data = nullptr;
  *size = found ? SizeofResource(nullptr, found) : 0;
  if (*size > 0)
    if (HGLOBAL handle = LoadResource(nullptr, found)) data = LockResource(handle);
  return data;
}

}  // namespace

std::unique_ptr<DS_SlideShow_Light> ReadSlideShowObject(DS_IOF_Virtual& stream) {
  ReadRecordHeader(stream);  // the version changes nothing here
  auto show = std::make_unique<DS_SlideShow_Light>();
  show->ReadSlides(stream);
  show->ReadAudioFiles(stream);
  return show;
}

std::unique_ptr<DS_DocResManager> ReadDocResManagerObject(DS_IOF_Virtual& stream) {
  const std::int32_t version = ReadRecordHeader(stream);
  auto manager = std::make_unique<DS_DocResManager>();
  manager->ReadFields(stream, version);
  return manager;
}

LoadedScene LoadSceneDocumentFrom(const void* data, std::size_t size) {
  if (!data || size == 0) throw SceneLoadError("the scene document is empty");
  LoadedScene scene;
  // Captured before reading so that the scope and the final switch both start from the caller's
  // context.
  const RenderUnitContext before = RenderUnitContext::Current();
  AsSceneLoad([&] {
    // Whatever reading switches (a new manager makes its cache current) is put back.
    RenderUnitScope reading(before);
    ResourceBuffer buffer(data, size);
    scene = ReadDocument(buffer, true);
  });
  // Reached only when reading succeeded, so scene.manager is set; the new manager becomes current
  // on top of the caller's context.
  UseRenderUnitContext(before.WithManager(scene.manager.get()));
  return scene;
}

LoadedScene LoadSceneDocument() {
  std::size_t size = 0;
  const void* data = SceneResource(&size);
  if (!data) throw SceneLoadError("the scene document resource is missing");
  return LoadSceneDocumentFrom(data, size);
}

LoadedScene ReadSceneDocument() {
  std::size_t size = 0;
  const void* data = SceneResource(&size);
  if (!data) throw SceneLoadError("the scene document resource is missing");
  LoadedScene scene;
  AsSceneLoad([&] {
    // No UseRenderUnitContext follows, so the context ends exactly as the caller had it.
    RenderUnitScope reading(RenderUnitContext::Current());
    ResourceBuffer buffer(data, size);
    scene = ReadDocument(buffer, false);
  });
  return scene;
}

void FinishSceneDocument(LoadedScene& scene) {
  const RenderUnitContext before = RenderUnitContext::Current();
  AsSceneLoad([&] {
    // As while a document is read: its manager's cache is current.
    RenderUnitContext making = before;
    // Dereferences scene.manager, which must be non-null, as ReadSceneDocument leaves it.
    making.textureCache = &scene.manager->GetTextureCache();
    RenderUnitScope scope(making);
    scene.manager->MakeTextures();
  });
  UseRenderUnitContext(before.WithManager(scene.manager.get()));
}

void WriteSceneDocument(DS_IOF_Virtual& stream, const DS_SlideShow_Light& show, DS_DocResManager& manager) {
  stream.WriteString(kHeader);
  show.WriteRecord(stream);
  manager.WriteRecord(stream);
}
