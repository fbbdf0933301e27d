// The glyph-rain light: columns of glyphs rain over the slide. The picture is divided into
// square cells; the rain (GlyphRain) writes random glyphs of a glyph strip into them, and
// every frame each cell with a glyph becomes one sprite of a single pre-transformed batch
// (GlyphBatch) drawn over the slide picture, or over black with each glyph as bright as
// the picture is under it.
#pragma once

#include <memory>
#include <vector>

#include "document/DS_ImageFileLink.h"
#include "document/MediaColor.h"
#include "document/MediaParamT.h"
#include "document/UINTSclaleTo.h"
#include "slides/DS_2D_Light.h"
#include "slides/GlyphBatch.h"
#include "slides/GlyphRain.h"

class DS_MatrixCodeLight : public DS_2D_Light {
 public:
  static constexpr std::int32_t kVersion = 2;
  // Glyph strip: resource 40 of "common_res.dll".
  static constexpr std::int64_t kGlyphImageId = 40;
  // The luminance map is a 256 x 256 copy of the picture.
  static constexpr int kLuminanceSize = 256;

  DS_MatrixCodeLight();
  ~DS_MatrixCodeLight() override;

  // The record body: own fields (the glyph strip from version 2 on), then the base part.
  bool ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  void LoadResources() override;
  void Activate() override;
  void RenderBackground(bool clearOnly) override;
  void Animate(float t) override;
  void SetLayoutMode(int mode) override;
  void RenderTexturedQuads(const TexturedQuad& quad) override;
  void ReloadImage() override;

  // A new rain from the settings for the current view.
  void RecreateRain();
  // One sprite per cell of the current view.
  void ResizeBatch();
  // The picture's luminance (background mode 1), freed in mode 0.
  void BuildLuminanceMap();
  // Moves the camera, steps the rain and rewrites every sprite.
  void UpdateCode(float t);

  MediaParamT<unsigned int> cellSize{16};
  MediaParamT<unsigned int> density{20};
  MediaParamT<unsigned int> shuffleCount{50};
  MediaParamT<int> flicker{0};
  MediaParamT<int> backgroundMode{0};
  MediaParamT<int> columnStyle{2};
  MediaColor glyphColour{0};
  MediaColor headColour{0};
  UINTSclaleTo<float> glyphTransparency{-0.01f, 1.0f, 0};
  DS_ImageFileLink glyphImage;

  // Run-time state.
  struct RainState {
    std::unique_ptr<GlyphRain> rain;
    GlyphCursor cursor;  // next row and column, sprites drawn this frame
    int drawnLastFrame = 0;
    // Sprites that show a glyph this frame; they come first, and every later sprite is
    // fully transparent.
    UINT glyphSprites = 0;
  };
  GlyphBatch glyphBatch;
  RainState rainState;
  GlyphRainSettings rainSettings;
  std::vector<float> luminanceMap;  // empty: none
  float currentTime = 0;
};
