#include "slides/SceneLoader.h"

#include <new>
#include <string>

#include "document/DS_IOF_R.h"
#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"
#include "document/TextureCache.h"
#include "platform/win32/resource.h"
#include "document/RecordHeader.h"

namespace {

constexpr WORD kSceneResourceId = 107;
const char16_t kHeader[] = u"KVQ v 4.0.0";

// Puts the process-wide pointers back unless the load completes.
class CurrentPointersGuard {
 public:
  CurrentPointersGuard() : manager_(CurrentResourceManager), cache_(CurrentTextureCache) {}
  ~CurrentPointersGuard() {
    if (armed_) {
      CurrentResourceManager = manager_;
      CurrentTextureCache = cache_;
    }
  }
  void Commit() { armed_ = false; }

 private:
  DS_DocResManager* manager_;
  TextureCache* cache_;
  bool armed_ = true;
};

LoadedScene ReadDocument(ResourceBuffer& buffer) {
  std::u16string header;
  ReadArchiveStringFromMemory(buffer, header);  // any text is accepted
  DS_IOF_R<ResourceBuffer> stream(&buffer);
  LoadedScene scene;
  scene.slideShow = ReadSlideShowObject(stream);
  scene.manager = ReadDocResManagerObject(stream);
  return scene;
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
  CurrentPointersGuard guard;
  LoadedScene scene;
  try {
    ResourceBuffer buffer(data, size);
    scene = ReadDocument(buffer);
  } catch (const DocumentError& error) {
    throw SceneLoadError(std::string("the scene document is damaged: ") + error.what());
  } catch (const std::bad_alloc&) {
    throw SceneLoadError("the scene document does not fit in memory");
  } catch (const std::exception& error) {
    throw SceneLoadError(std::string("the scene document cannot be read: ") + error.what());
  }
  CurrentResourceManager = scene.manager.get();
  CurrentTextureCache = &scene.manager->GetTextureCache();
  guard.Commit();
  return scene;
}

LoadedScene LoadSceneDocument() {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kSceneResourceId), u"DDS");
  const void* data = nullptr;
  const DWORD size = found ? SizeofResource(nullptr, found) : 0;
  if (size > 0)
    if (HGLOBAL handle = LoadResource(nullptr, found)) data = LockResource(handle);
  if (!data) throw SceneLoadError("the scene document resource is missing");
  return LoadSceneDocumentFrom(data, size);
}

void WriteSceneDocument(DS_IOF_Virtual& stream, const DS_SlideShow_Light& show, DS_DocResManager& manager) {
  stream.WriteString(kHeader);
  show.WriteRecord(stream);
  manager.WriteRecord(stream);
}
