// The lake light: a 2D light that turns the bottom of its slide's picture into a lake.
// Below a horizon line it draws the picture above the line upside down, rippled by a
// bump map whose distortion matrix turns slowly with time, tints the lake with a colour
// that fades towards the horizon and lays a thin haze band just above the line. All of it
// belongs to the background, so the slide's objects appear over the lake.
//
// The bump map is a texture the document stores under the light's GUID key; the light
// can also make one from the program's grey noise picture (resource 2) when its
// resources are loaded a second time.
#pragma once

#include <cstdint>
#include <memory>

#include "document/GuidKey.h"
#include "document/MediaColor.h"
#include "document/MediaParamT.h"
#include "document/MediaSpeedParam.h"
#include "document/UINTSclaleTo.h"
#include "platform/win32/com.h"
#include "render/DS_SimpleMesh.h"
#include "render/ImageQuad2D.h"
#include "slides/DS_2D_Light.h"

// A reflection vertex: position, bump-map coordinates, picture coordinates (28 bytes).
struct ReflectionVertex {
  float x, y, z;
  float tu0, tv0;
  float tu1, tv1;
  static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_TEX2;
};
static_assert(sizeof(ReflectionVertex) == 28 && ReflectionVertex::FVF == 0x202);

class FakeLake2D : public DS_2D_Light {
 public:
  // The record version written.
  static constexpr std::int32_t kVersion = 2;
  // The program's grey noise picture, from which a bump map is made.
  static constexpr int kNoiseResourceId = 2;

  // Default parameters, a fresh GUID key; no device object is made.
  FakeLake2D();
  ~FakeLake2D() override;

  // Reading and writing ---------------------------------------------------------------

  static std::unique_ptr<DS_2D_Light> ReadNew(DS_IOF_Virtual& stream, std::int32_t version);
  // Version 2 and later carry the parameters; every version the GUID key and the nested
  // base record.
  bool ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
  // The whole record; the bump texture is handed to the current resource manager first,
  // so the document saves it under the key.
  void WriteRecord(DS_IOF_Virtual& stream) const;
  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }

  // Lifecycle -----------------------------------------------------------------------------

  void LoadResources() override;
  // Sets the lake's own device state (not the plain light's) and makes the scene targets;
  // the resource manager's effects are left as they are.
  void Activate() override;
  // The picture, the reflection below the horizon, then the tint and the haze.
  void RenderBackground(bool clearOnly) override;
  // The camera, then the turn of the bump matrix.
  void Animate(float t) override;
  void ReloadImage() override;

  // Geometry ------------------------------------------------------------------------------

  // The tint colour for the quads: lakeColour with red and blue swapped, alpha 0.
  D3DCOLOR TintColour() const;
  // The horizon fraction used for the geometry, held to 0..0.5.
  float HorizonFraction() const;
  // The lake quad in picture pixels from the picture's size and the horizon.
  void UpdateGeometry();
  void FillQuads(const ScreenQuad& q);
  void FillReflectionMesh(const ScreenQuad& q);
  void SetMeshTiling(float a);
  void SetQuadAlphas();
  void MakeBumpTexture();
  void SetBumpStages();
  void CreateReflectionMesh();
  void CreateFlatBump();

  MediaSpeedParam speed{0.02f, 0.0f, 50};
  UINTSclaleTo<float> tiling{0.01f, 0.0f, 100};
  UINTSclaleTo<float> horizon{-0.005f, 0.5f, 25};
  UINTSclaleTo<float> gradientAlpha{0.01f, 0.0f, 100};
  UINTSclaleTo<float> lakeOpacity{0.008f, 0.0f, 31};
  UINTSclaleTo<float> fade{0.01f, 0.0f, 58};
  MediaParamT<unsigned int> normalStrength{25};
  MediaParamT<unsigned int> hazeHeight{7};
  MediaParamT<int> reflectionSizeExp{1};
  MediaColor lakeColour{0x408000};

  ImageQuad2D reflectionSource;
  DS_SimpleMesh<DX_V::PC> lakeQuad;
  DS_SimpleMesh<DX_V::PC> hazeQuad;
  float bumpMatrix[4] = {0, 0, 0, 0};  // m00, m01, m10, m11
  DS_SimpleMesh<ReflectionVertex> reflectionMesh;
  GuidKey bumpKey;
  ComPtr<IDirect3DTexture9> bumpTexture;
  // A one-texel bump map without offsets, bound in place of a missing bump texture so
  // that the reflection is still drawn, unrippled.
  ComPtr<IDirect3DTexture9> flatBump;
  bool firstLoad = true;
};
