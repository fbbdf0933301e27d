// Screen effect that lays a picture, the pattern, over the slide's picture: the effect
// gets the pattern texture, its aspect ratio, an offset and a 2 x 2 coordinate transform
// that scales the pattern to the picture, mirrors it on request and turns it by an angle.
// A pattern of several frames with frame times steps through them on the effect's clock.
// Speed raw 50 x 0.02 (the effect time runs in seconds); effect 78 of "common_res.dll".
//
// Record "DS_PatternBrush", version 1: String and Int64 of the pattern link, ULong flipY,
// ULong flipX, UInt angle, UInt zoom raw, UInt offsetX raw, UInt offsetY raw, then the
// DS_FX_Constructor record.
//
// DS_PatternBrushC is the same effect with a record of its own, "DS_PatternBrushC"
// version 1, that wraps the whole "DS_PatternBrush" record.
#pragma once

#include "document/DS_ImageFileLink.h"
#include "document/TextureSet.h"
#include "objects/screenfx/DS_FX_Constructor.h"

class DS_PatternBrush : public DS_FX_Constructor {
 public:
  DS_PatternBrush();
  // Every field, the pattern's textures shared, the current frame and its start included.
  DS_PatternBrush(const DS_PatternBrush& other) = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // The effect and the mask, then FetchPattern.
  void Bind(const ComPtr<IDirect3DTexture9>& maskRef) override;
  // Advances the effect time and steps to the next frame once the current one's time is
  // over (at most one frame a call).
  void Update(float t) override;
  // "Pattern", "scale", "offset", "coord_transf", then the common parameters and the
  // draw. A pattern of height 0 (nothing loaded) or a missing effect: nothing at all.
  void Apply(DS_2D_Light& renderer) override;
  // Only with an effect and a pattern: without either Apply draws nothing.
  bool DrawsWholePicture() const override;
  // A DS_PatternBrush copy, for DS_PatternBrushC too.
  std::unique_ptr<DS_FX_Constructor> Clone() const override;

  // Copies the pattern's texture set from the current resource manager (a ".dll" path is
  // a multi-frame module picture) and starts again at frame 0.
  void FetchPattern();

  void WriteRecord(DS_IOF_Virtual& stream) const;
  // The fields after the header through the nested DS_FX_Constructor record.
  void WriteFields(DS_IOF_Virtual& stream) const;
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  DS_ImageFileLink pattern;
  MediaParamT<int> flipY{0};
  MediaParamT<int> flipX{0};
  MediaParamT<unsigned int> angle{0u};
  UINTSclaleTo<float> zoom{0.01f, 0.0f, 100};
  UINTSclaleTo<float> offsetX{-0.01f, 0.0f, 0};
  UINTSclaleTo<float> offsetY{0.01f, 0.0f, 0};
  TextureSet patternFrames;
  unsigned int frameIndex = 0;
  float frameStart = 0.0f;
};

class DS_PatternBrushC : public DS_PatternBrush {
 public:
  void Write(DS_IOF_Virtual& stream) const override;
  // Reads the nested "DS_PatternBrush" class name and version (not compared), then the
  // pattern brush's fields.
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
};
