#include "tools/scenecomposer/compose.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "document/DS_IOF_W.h"
#include "document/TextureCache.h"
#include "platform/win32/text.h"
#include "render/RenderUnitContext.h"
#include "render/ViewMetrics.h"
#include "slides/DS_2D_Light.h"
#include "slides/SceneLoader.h"
#include "tools/scenecomposer/scene_classes.h"

namespace {

// A file the description names on a line of its own; a file that cannot be read is
// reported with that line.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path, int line, const char* keyword) {
  try {
    return ReadDescriptionFile(path);
  } catch (const DescriptionError& error) {
    throw DescriptionError("line " + std::to_string(line) + ": " + keyword + ": " + error.what());
  }
}

// The pixel size of a PNG from its header; 800 x 600 (the size of a missing picture)
// for anything else. Objects place themselves in the picture's pixels.
void PictureSize(const std::vector<std::uint8_t>& bytes, int& width, int& height) {
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  width = 800;
  height = 600;
  if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) return;
  const auto be = [&](std::size_t at) {
    return static_cast<int>((std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                            (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3]);
  };
  if (be(16) > 0 && be(20) > 0) {
    width = be(16);
    height = be(20);
  }
}

// Keeps an embedded picture in the manager (no device needed) and links to it.
DS_ImageFileLink EmbedPicture(DS_DocResManager& manager, const std::filesystem::path& path,
                              const std::vector<std::uint8_t>& bytes) {
  DocResource record(Utf8ToUtf16(path.filename().string()));
  record.SetData(bytes.size(), bytes.data());
  const DS_FileLink3 link(record);
  auto& records = manager.maps().allRecords[link.GetKey()];
  if (records.empty()) records.push_back(record);
  return DS_ImageFileLink(link);
}

}  // namespace

std::vector<std::uint8_t> ComposeScene(const SceneDescription& scene, const std::filesystem::path& baseDir) {
  std::vector<std::uint8_t> bytes;
  {
    DS_DocResManager manager;
    ViewMetrics metrics;
    // The objects are made for the composed document's manager and a view of each
    // slide's picture; the caller's context comes back however the composing ends.
    RenderUnitContext composing = RenderUnitContext::Current().WithManager(&manager);
    composing.viewMetrics = &metrics;
    RenderUnitScope unit(composing);
    BuildContext context{baseDir, manager};
    DS_SlideShow_Light show;
    for (const SlideDescription& s : scene.slides) {
      auto* slide = new DS_SlideContainer;
      show.slides.emplace_back(slide);
      slide->name.SetRaw(Utf8ToUtf16(s.name));
      slide->fadeIn.SetRaw(s.fadeIn);
      slide->hold.SetRaw(s.hold);
      slide->fadeOut.SetRaw(s.fadeOut);
      std::vector<std::uint8_t> picture;
      if (!s.picture.empty()) picture = ReadFile(baseDir / s.picture, s.pictureLine, "picture");
      PictureSize(picture, metrics.viewWidth, metrics.viewHeight);
      DS_2D_Light* light = s.light.className.empty() ? new DS_2D_Light : BuildLight(s.light, context).release();
      slide->light = SharedRef<DS_2D_Light>(light);
      if (!s.picture.empty()) light->imageLink = EmbedPicture(manager, baseDir / s.picture, picture);
      for (const ClassBlock& object : s.objects) slide->descriptions.push_back(BuildObject(object, context));
      for (const ClassBlock& sound : s.sounds) slide->soundDescriptions.push_back(BuildSound(sound, context));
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
      item->data.data = ReadFile(baseDir / m.path, m.line, "music");
    }
    DS_IOF_W writer;
    WriteSceneDocument(writer, show, manager);
    bytes = writer.TakeBytes();
  }
  return bytes;
}
