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
  LoadedScene scene;
  const RenderUnitContext before = RenderUnitContext::Current();
  try {
    // Whatever reading switches (a new manager makes its cache current) is put back.
    RenderUnitScope reading(before);
    ResourceBuffer buffer(data, size);
    scene = ReadDocument(buffer);
  } catch (const DocumentError& error) {
    throw SceneLoadError(std::string("the scene document is damaged: ") + error.what());
  } catch (const std::bad_alloc&) {
    throw SceneLoadError("the scene document does not fit in memory");
  } catch (const std::exception& error) {
    throw SceneLoadError(std::string("the scene document cannot be read: ") + error.what());
  }
  UseRenderUnitContext(before.WithManager(scene.manager.get()));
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
