// Scenes of one lake slide on a real 64 x 64 device: a picture, a lake light set up by the
// test, loaded and drawn as the host does.
#pragma once

#include <functional>
#include <vector>

#include "slides/FakeLake2D.h"
#include "tests/slides/slideshow/scene_driver.h"

namespace laketest {

using render_test::Channel;
using render_test::Near;
using render_test::Rgb;
using scene_test::Bytes;

class LakeScene : public scene_test::SceneDriver<64, 64> {
 protected:
  using Configure = std::function<void(FakeLake2D&)>;

  // A document of one slide (held 100 s) whose lake light shows picture and is set up by
  // configure; written as a document saves it (the bump texture under the light's key).
  Bytes ComposeLake(const Bytes& picture, const Configure& configure) {
    DS_DocResManager* previous = CurrentResourceManager;
    DS_DocResManager manager;
    CurrentResourceManager = &manager;
    DS_SlideShow_Light show;
    DocResource record(u"picture.tga");
    record.SetData(picture.size(), picture.data());
    auto* slide = new DS_SlideContainer;
    slide->fadeIn.SetRaw(1);
    slide->hold.SetRaw(100);
    slide->fadeOut.SetRaw(1);
    auto* lake = new FakeLake2D;
    lake->imageLink = manager.AddImageResource(record);
    if (configure) configure(*lake);
    slide->light = SharedRef<DS_2D_Light>(lake);
    show.slides.emplace_back(slide);
    DS_IOF_W writer;
    WriteSceneDocument(writer, show, manager);
    CurrentResourceManager = previous;
    return writer.TakeBytes();
  }

  // Composes and loads (Stretch: the 64 x 64 picture covers the back buffer).
  void LoadLake(const Bytes& picture, const Configure& configure = {}) {
    Load(ComposeLake(picture, configure), /*Stretch*/ 0);
  }

  FakeLake2D& Lake() { return dynamic_cast<FakeLake2D&>(*scene_.slideShow->slides.at(0)->light); }

  // Pixels of rows [y0, y1) that differ between two frames by more than tolerance.
  int Differences(const std::vector<DWORD>& a, const std::vector<DWORD>& b, UINT y0, UINT y1,
                  int tolerance = 8) const {
    int n = 0;
    for (UINT y = y0; y < y1; ++y)
      for (UINT x = 0; x < kW; ++x)
        if (!Near(Rgb(At(a, x, y)), Rgb(At(b, x, y)), tolerance)) ++n;
    return n;
  }
};

// A 64 x 64 picture whose red channel tells its row: 4 x row + 2.
inline Bytes RowRamp() {
  return scene_test::Tga(64, 64, [](int, int y) { return 0xFF000040u | (std::uint32_t(4 * y + 2) << 16); });
}

// A 64 x 64 checker of 4-pixel red and blue cells.
inline Bytes Checker() {
  return scene_test::Tga(64, 64, [](int x, int y) { return ((x / 4 + y / 4) % 2) ? 0xFFFF0000u : 0xFF0000FFu; });
}

// A w x h texture of the given format filled byte by byte from a small hash.
inline IDirect3DTexture9* NoiseTexture(IDirect3DDevice9* dev, UINT w, UINT h, D3DFORMAT format,
                                       UINT bytesPerTexel) {
  IDirect3DTexture9* t = nullptr;
  if (FAILED(dev->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr)) || !t) return nullptr;
  D3DLOCKED_RECT lr{};
  t->LockRect(0, &lr, nullptr, 0);
  std::uint32_t s = 12345;
  for (UINT y = 0; y < h; ++y)
    for (UINT i = 0; i < w * bytesPerTexel; ++i) {
      s = s * 1103515245u + 12345u;
      static_cast<BYTE*>(lr.pBits)[y * lr.Pitch + i] = static_cast<BYTE>(s >> 16);
    }
  t->UnlockRect(0);
  return t;
}

}  // namespace laketest
