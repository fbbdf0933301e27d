#include "tools/scenecomposer/compose.h"

#include <fstream>
#include <iterator>

#include "document/DS_IOF_W.h"
#include "document/TextureCache.h"
#include "platform/win32/text.h"
#include "slides/DS_2D_Light.h"
#include "slides/SceneLoader.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DescriptionError("cannot read " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) throw DescriptionError(path.string() + " is empty");
  return bytes;
}

// Keeps an embedded picture in the manager (no device needed) and links to it.
DS_ImageFileLink EmbedPicture(DS_DocResManager& manager, const std::filesystem::path& path) {
  const auto bytes = ReadFile(path);
  DocResource record(Utf8ToUtf16(path.filename().string()));
  record.SetData(bytes.size(), bytes.data());
  const DS_FileLink3 link(record);
  auto& records = manager.maps().allRecords[link.GetKey()];
  if (records.empty()) records.push_back(record);
  return DS_ImageFileLink(link);
}

}  // namespace

std::vector<std::uint8_t> ComposeScene(const SceneDescription& scene, const std::filesystem::path& baseDir) {
  DS_DocResManager* previousManager = CurrentResourceManager;
  TextureCache* previousCache = CurrentTextureCache;
  std::vector<std::uint8_t> bytes;
  {
    DS_DocResManager manager;
    CurrentResourceManager = &manager;
    DS_SlideShow_Light show;
    for (const SlideDescription& s : scene.slides) {
      auto* slide = new DS_SlideContainer;
      show.slides.emplace_back(slide);
      slide->name.SetRaw(Utf8ToUtf16(s.name));
      slide->fadeIn.SetRaw(s.fadeIn);
      slide->hold.SetRaw(s.hold);
      slide->fadeOut.SetRaw(s.fadeOut);
      auto* light = new DS_2D_Light;
      slide->light = SharedRef<DS_2D_Light>(light);
      if (!s.picture.empty()) light->imageLink = EmbedPicture(manager, baseDir / s.picture);
      if (s.camera) {
        light->camera.enabled.SetRaw(1);
        light->camera.zoom.Set(s.zoom);
        light->camera.speed.Set(s.speed);
      }
    }
    for (const MusicDescription& m : scene.music) {
      auto* item = new DS_AudioFile;
      show.audioFiles.emplace_back(item);
      item->name = Utf8ToUtf16(m.name);
      item->data.name = Utf8ToUtf16(m.path);
      item->data.data = ReadFile(baseDir / m.path);
    }
    DS_IOF_W writer;
    WriteSceneDocument(writer, show, manager);
    bytes = writer.TakeBytes();
    CurrentResourceManager = previousManager;
    CurrentTextureCache = previousCache;
  }
  return bytes;
}
