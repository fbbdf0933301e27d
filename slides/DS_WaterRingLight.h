// The water-ring light: the slide under moving water. Random drops fall on a ripple
// surface that fills the picture's area; the surface, lit by one directional light with a
// specular highlight, refracts either the slide picture or the whole scene drawn so far
// (background and objects). It draws with fixed-function lighting on, so the renderer
// operations its slide's objects use switch lighting off around themselves.
#pragma once

#include "document/MediaParamT.h"
#include "document/UINTSclaleTo.h"
#include "platform/d3dx9/d3dx9math.h"
#include "slides/DS_2D_Light.h"
#include "slides/RippleSurface.h"

class DS_WaterRingLight : public DS_2D_Light {
 public:
  static constexpr std::int32_t kVersion = 2;
  // The surface is this many world units high and as wide as the picture's proportions.
  static constexpr float kSurfaceHeight = 30.0f;
  // The eye hangs this far above the surface, looking down.
  static constexpr float kEyeHeight = 120.0f;

  DS_WaterRingLight();
  ~DS_WaterRingLight() override;

  // The record body: the surface settings (version 2 on) and the mode, then the base part.
  bool ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  // Objects draw unlit.
  void RenderHandles(const DS_SimpleMesh<DX_V::PC>& quad, int selected, bool highlighted) override;
  void Render3DObjArray(const MeshInstance& instance) override;
  void RenderSpriteArray(const SpriteArrayDraw& object) override;
  void Render3DIn2DArray(const TexturedIndexedMesh& array) override;
  void RenderScreenQuads(const ColourQuad& quad) override;
  void RenderTexturedQuads(const TexturedQuad& quad) override;

  void LoadResources() override;
  // Sets the water's own device state (not the plain light's); the resource manager's
  // effects are left as they are, as by the flame and lake lights.
  void Activate() override;
  void OnDeviceLost() override;
  void PostProcess() override;
  void RenderBackground(bool clearOnly) override;
  void Animate(float t) override;
  void SetViewSize(int width, int height) override;
  void SetLayoutMode(int mode) override;
  // Mode 1 refracts the finished scene.
  bool NeedsSceneTexture() override { return surfaceMode.Get() == 1; }

  // Velocity kept per substep: 0.9 .. 0.9882 below 50, 0.99 .. 0.999 from 50 to 100.
  static float DampingForPercent(unsigned int v);
  void ApplyDampingPercent(unsigned int v) { surface.damping = DampingForPercent(v); }
  // A fresh calm surface over the picture's proportions, with one drop.
  void ResizeSurface();
  // Black diffuse, no ambient, the specular level and power of the parameters.
  void ApplyMaterial();
  // The surface with texture on stage 0, placed over the picture by the mapping.
  void DrawSurface(IDirect3DTexture9* texture);

  MediaParamT<int> surfaceMode{0};
  MediaParamT<unsigned int> waveSpeed{0};
  MediaParamT<unsigned int> gridRowScale{0};
  MediaParamT<unsigned int> gridDetail{0};
  MediaParamT<unsigned int> dropDepth{50};
  MediaParamT<unsigned int> waveDamping{50};
  MediaParamT<unsigned int> refraction{20};
  UINTSclaleTo<float> dropRate{1.0f / 60.0f, 0.0f, 30};      // drops per second
  UINTSclaleTo<float> specularLevel{0.01f, 0.0f, 90};
  UINTSclaleTo<float> specularPower{0.8f, 0.0f, 50};

  RippleSurface surface;
  D3DXVECTOR3 lightDirection{0.5f, -1.0f, 1.0f};
  D3DCOLORVALUE lightColour{1, 1, 1, 1};
  D3DXMATRIX surfaceWorld;
  D3DXMATRIX surfaceView;
  D3DXMATRIX eyeMatrix;
  D3DXMATRIX surfaceProjection;
  float lastDropTime = 0;
  int savedViewWidth = 0;
  int savedViewHeight = 0;

 private:
  float PictureAspect() const;
};
