// A slide on a real 64 x 48 device (offscreen driver): its light shows an embedded
// picture, and the shipped effect files are embedded in the resource manager under the
// links the screen effects use by default, so effects draw as they do in a scene.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/DS_DocResManager.h"
#include "objects/screenfx/DS_FX_Constructor.h"
#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"
#include "slides/DS_2D_Light.h"
#include "slides/DS_SlideContainer.h"
#include "tests/render/render_fixture.h"
#include "tests/slides/slideshow/scene_driver.h"
#include "tests/support/scene_device_fixture.h"

namespace fxpixels {

using render_test::Near;
using render_test::Rgb;

inline std::string ShippedEffect(const std::string& file) {
  std::ifstream in(std::string(SW_SOURCE_DIR) + "/assets/common_res/effects/" + file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An effect file with one technique taken out, as a document's own file may be.
inline std::string WithoutTechnique(std::string text, const std::string& technique) {
  const std::string end = "endtechnique\n";
  const std::size_t from = text.find("technique " + technique + "\n");
  const std::size_t to = text.find(end, from);
  if (from != std::string::npos && to != std::string::npos) text.erase(from, to + end.size() - from);
  return text;
}

// Four vertical bands of 16 pixels: c0, c1, c2, c3 from the left.
struct Bands {
  std::uint32_t c[4];
  std::uint32_t operator()(int x, int) const { return c[x / 16]; }
};

// Red, green, blue and white bands, and those colours as a band row shows them.
constexpr Bands kBands{{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}};
inline const std::vector<DWORD> kPlain = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// The colour at the middle of each band on row y.
inline std::vector<DWORD> BandRow(const std::vector<DWORD>& px, UINT y, UINT width) {
  std::vector<DWORD> row;
  for (UINT x = 8; x < 64; x += 16) row.push_back(Rgb(px[y * width + x]));
  return row;
}

// A slide's drawing list of one or two descriptions.
inline std::vector<std::unique_ptr<DS_ABObj_Constructor>> List(std::unique_ptr<DS_ABObj_Constructor> a,
                                                               std::unique_ptr<DS_ABObj_Constructor> b = nullptr) {
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> v;
  v.push_back(std::move(a));
  if (b) v.push_back(std::move(b));
  return v;
}

class EffectSlideTest : public sw_test::SceneDeviceFixture<64, 48> {
 protected:
  void SetUp() override {
    SceneDeviceFixture::SetUp();
    if (!Opened()) return;
    const std::pair<int, const char*> shipped[] = {
        {75, "background_copy.fx"}, {76, "light.fx"}, {77, "waves.fx"}, {88, "underwater.fx"}, {91, "move.fx"}};
    for (const auto& [id, file] : shipped) Embed(FileKey{u"common_res.dll", id}, ShippedEffect(file));
  }
  void TearDown() override {
    slide_.reset();
    SceneDeviceFixture::TearDown();
  }

  // Puts bytes into the manager as the embedded file of key.
  void Embed(const FileKey& key, const std::string& bytes) {
    auto& records = manager_->maps().allRecords[key];
    records.clear();
    records.emplace_back(static_cast<std::uint32_t>(key.stamp), key.path);
    records.back().SetData(bytes.size(), bytes.data());
  }

  // Puts a document's own effect file into the manager under a key of its own (the
  // manager keeps what it made of each key); the key.
  FileKey EmbedOwnEffect(const std::string& bytes) {
    const FileKey key{u"own.fx", ++ownEffects_};
    Embed(key, bytes);
    return key;
  }

  // A slide whose light shows the 64 x 48 picture colour(x, y) (0xAARRGGBB), a light made
  // by makeLight (a plain one when null), and the descriptions in drawing list order (the
  // last one is drawn first); objects built, view set to the back buffer, activated.
  template <class Colour>
  void MakeSlide(Colour colour, std::vector<std::unique_ptr<DS_ABObj_Constructor>> descriptions,
                 DS_2D_Light* light = nullptr) {
    slide_ = std::make_unique<DS_SlideContainer>();
    if (!light) light = new DS_2D_Light;
    const scene_test::Bytes tga = scene_test::Tga(64, 48, colour);
    DocResource record(u"picture.tga");
    record.SetData(tga.size(), tga.data());
    light->imageLink = manager_->AddImageResource(record);
    slide_->light = SharedRef<DS_2D_Light>(light);
    for (auto& d : descriptions) slide_->descriptions.push_back(std::move(d));
    slide_->InstantiateObjects();
    slide_->SetViewSize(64, 48);
    slide_->SetLayoutMode(kPicStretch);
    slide_->Activate();
  }

  // Gives the effect a mask that hides the upper half of the view and shows the lower.
  void MaskLowerHalf(DS_FX_Constructor& fx) {
    IDirect3DTexture9* m = MakeTexture(8, 8, [](UINT, UINT y) { return y < 4 ? 0x00000000u : 0xFF000000u; });
    manager_->GuidTexture(fx.maskKey) = ComPtr<IDirect3DTexture9>(m);
  }

  // One frame at time t over a magenta back buffer, read back.
  std::vector<DWORD> Frame(float t) {
    slide_->Animate(t);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FF, 1.0f, 0);
    dev_->BeginScene();
    slide_->Render();
    slide_->PostProcess();
    dev_->EndScene();
    return Read();
  }

  std::unique_ptr<DS_SlideContainer> slide_;

 private:
  std::int64_t ownEffects_ = 0;
};

}  // namespace fxpixels
