// The scene test driver: a real device on an offscreen window, a scene document loaded as
// the host loads it (slide show, manager, render objects, picture position), and frames
// updated and drawn at chosen times and read back. With SW_FRAMES_DIR set, every frame
// read is also written there as frame_<n>.png.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/DS_IOF_W.h"
#include "document/TextureCache.h"
#include "platform/d3d9/png_writer.h"
#include "slides/DS_2D_Light.h"
#include "slides/SceneLoader.h"
#include "tests/render/render_fixture.h"

namespace scene_test {

using Bytes = std::vector<std::uint8_t>;

// A w x h 32-bit TGA picture of one colour (0xAARRGGBB).
inline Bytes SolidTga(int w, int h, std::uint32_t colour) {
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
             std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8), 32, 0x28};
  for (int i = 0; i < w * h; ++i)
    for (int s = 0; s < 32; s += 8) b.push_back(std::uint8_t(colour >> s));
  return b;
}

// A w x h 32-bit TGA picture whose colour(x, y) gives 0xAARRGGBB.
template <class Colour>
Bytes Tga(int w, int h, Colour colour) {
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
             std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8), 32, 0x28};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int s = 0; s < 32; s += 8) b.push_back(std::uint8_t(colour(x, y) >> s));
  return b;
}

struct SlidePlan {
  std::u16string pictureName;
  Bytes picture;
  unsigned fadeIn = 1, hold = 10, fadeOut = 1;
  bool camera = false;  // a wandering camera at zoom 120, speed 50
};

template <UINT W, UINT H>
class SceneDriver : public render_test::DeviceFixture<W, H> {
 protected:
  void TearDown() override {
    scene_ = {};
    CurrentResourceManager = nullptr;
    render_test::DeviceFixture<W, H>::TearDown();
  }

  // A document of plain-light slides with their pictures embedded (needs the device).
  Bytes Compose(const std::vector<SlidePlan>& plans) {
    DS_DocResManager* previous = CurrentResourceManager;
    DS_DocResManager manager;
    CurrentResourceManager = &manager;
    DS_SlideShow_Light show;
    for (const SlidePlan& plan : plans) {
      DocResource record(plan.pictureName);
      record.SetData(plan.picture.size(), plan.picture.data());
      auto* slide = new DS_SlideContainer;
      slide->fadeIn.SetRaw(plan.fadeIn);
      slide->hold.SetRaw(plan.hold);
      slide->fadeOut.SetRaw(plan.fadeOut);
      auto* light = new DS_2D_Light;
      light->imageLink = manager.AddImageResource(record);
      if (plan.camera) {
        light->camera.enabled.SetRaw(1);
        light->camera.zoom.Set(120);
        light->camera.speed.Set(50);
      }
      slide->light = SharedRef<DS_2D_Light>(light);
      show.slides.emplace_back(slide);
    }
    DS_IOF_W writer;
    WriteSceneDocument(writer, show, manager);
    CurrentResourceManager = previous;
    return writer.TakeBytes();
  }

  // Loads a document as the host does after its loading frame.
  void Load(const Bytes& document, int picturePosition) {
    scene_ = LoadSceneDocumentFrom(document.data(), document.size());
    scene_.slideShow->InstantiateObjects();
    scene_.slideShow->SetPicturePosition(picturePosition);
  }

  // Loads a document file; false when it cannot be read.
  bool LoadFile(const std::string& path, int picturePosition) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Load(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), picturePosition);
    return true;
  }

  // Updates the show to time t, draws it over a black back buffer and reads it back.
  std::vector<DWORD> Frame(float t) {
    auto* dev = this->dev_;
    scene_.slideShow->Update(t);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev->BeginScene();
    scene_.slideShow->Draw();
    dev->EndScene();
    auto pixels = this->Read();
    if (const char* dir = std::getenv("SW_FRAMES_DIR"))
      sw::d3d9::WritePngRgb(std::string(dir) + "/frame_" + std::to_string(frame_++) + ".png", pixels, W, H);
    return pixels;
  }

  LoadedScene scene_;
  int frame_ = 0;
};

}  // namespace scene_test
