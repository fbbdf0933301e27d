// Screen effect that draws fire over a four-cornered area of the picture. Unlike the
// other screen effects it draws its flames on a grid, not on the picture quad: it
// builds an 8 x 8-cell grid between its four corners (picture pixels) and draws the grid
// with effect 92 of "common_res.dll", giving it the world-view-projection matrices, a
// pattern picture, a noise picture with three scroll offsets, a cool and a hot colour, a
// brightness and a density, the mask and the picture drawn so far. Speed raw 50 x 0.02 (the effect time
// runs in seconds). When it asks for the picture drawn so far (useSceneTexture), the
// slide keeps nothing else of that picture, so the effect first draws it back whole on
// the picture quad with technique "CopyBackground". The flame light embeds one in its
// own record.
//
// Record "DS_FireFX", version 2: 12 Floats of the corners, Int color1, Int color2, ULong
// spareInt1, String and Int64 of the pattern link, String and Int64 of the noise link,
// ULong spareInt2, UInt density raw, UInt brightness raw, UInt tiling raw, then the
// DS_FX_Constructor record. A version 1 record holds only the DS_FX_Constructor record.
#pragma once

#include <cstdint>
#include <memory>

#include "document/DS_ImageFileLink.h"
#include "document/MediaColor.h"
#include "document/MediaQuad.h"
#include "objects/screenfx/DS_FX_Constructor.h"
#include "render/GridMesh.h"

class DS_FireFX : public DS_FX_Constructor {
 public:
  static constexpr std::int32_t kVersion = 2;
  // The technique that draws the picture drawn so far back on the picture quad.
  static constexpr const char* kCopyTechnique = "CopyBackground";
  // The smallest tiling the grid is built with: a tiling of 0 would stretch the texture
  // coordinates to infinity.
  static constexpr float kMinTiling = 0.01f;

  DS_FireFX();
  // Every parameter and both links; the textures and the grid's buffers shared.
  DS_FireFX(const DS_FireFX& other) = default;
  ~DS_FireFX() override;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // The effect and the mask, then both pictures' first textures, then the grid made and
  // filled from the current corners.
  void Bind(const ComPtr<IDirect3DTexture9>& maskRef) override;
  // Sets every parameter of the fire; with useSceneTexture set has the light draw the
  // picture quad with "CopyBackground"; then the grid with technique "Main". Nothing
  // without an effect.
  void Apply(DS_2D_Light& renderer) override;
  // Only with an effect that has the technique to draw the picture back.
  bool DrawsWholePicture() const override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;

  // A fresh 8 x 8 grid: 81 vertices, 128 triangles (old buffers released).
  void CreateGridMesh();
  // Fills the grid between the corners; u runs from 0 to 1 / tiling, v from 0 to 1.
  void BuildGrid();

  void WriteRecord(DS_IOF_Virtual& stream) const;
  // The fields after the header as the version says, through the nested
  // DS_FX_Constructor record.
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
  // Reads a whole "DS_FireFX" record (class name not compared) into a new default effect.
  static std::unique_ptr<DS_FireFX> ReadNew(DS_IOF_Virtual& stream);
  // The base part's CopyFrom, then every own field (scaled ones with their scale and
  // offset, observers notified); textures and grid buffers shared.
  void CopyFrom(const DS_FireFX& source);

  MediaQuad quad;
  MediaColor color1{0x00FFFFu};
  MediaColor color2{0x0000FFu};
  MediaParamT<int> spareInt1{0};
  DS_ImageFileLink patternImage;
  DS_ImageFileLink noiseImage;
  MediaParamTB<int> spareInt2{0};
  UINTSclaleTo<float> density{0.01f, -1.0f, 100};
  UINTSclaleTo<float> brightness{0.02f, 0.0f, 15};
  UINTSclaleTo<float> tiling{0.01f, 0.0f, 100};
  ComPtr<IDirect3DTexture9> patternTexture;
  ComPtr<IDirect3DTexture9> noiseTexture;
  GridMesh grid;
};
