// The glass-ball light: the slide's picture, with every object of the slide drawn over
// it, seen through a glass ball that stands in front of a colour gradient or a picture.
// The finished scene is refracted by the bump map of a hemisphere; two pictures (a
// highlight and a shade) are laid over the ball, a third stands on a quad below it, and
// the scene inside the ball can stand still, scroll sideways either way or sway.
#pragma once

#include <cstdint>

#include "document/DS_ImageFileLink.h"
#include "document/MediaColor.h"
#include "document/MediaParamT.h"
#include "document/UINTSclaleTo.h"
#include "platform/d3dx9/d3dx9math.h"
#include "render/ColourQuad.h"
#include "render/DS_SimpleMesh.h"
#include "render/ScreenQuad.h"
#include "render/ScissoredParts.h"
#include "render/ScreenViewMapping.h"
#include "render/TextureClearSpans.h"
#include "render/TextureInfo.h"
#include "render/TexturedQuad.h"
#include "slides/DS_2D_Light.h"

// A vertex of the ball and stand quads: position, then two texture-coordinate pairs (the
// second is generated from the camera-space position and never written).
struct BallVertex {
  float x, y, z;
  float u0, v0;
  float u1, v1;
  static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_TEX2;
};
static_assert(sizeof(BallVertex) == 28);

class DS_GlassBallLight : public DS_2D_Light {
 public:
  static constexpr std::int32_t kVersion = 1;
  // Motion modes.
  static constexpr int kStill = 0, kScrollLeft = 1, kScrollRight = 2, kSway = 3;

  DS_GlassBallLight();
  ~DS_GlassBallLight() override;

  // The own fields, then the base part; the version is not looked at.
  bool ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
  void WriteRecord(DS_IOF_Virtual& stream) const;
  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }

  void PushViewSize(const RenderTargetPair& pair, int mode) override;
  void PopViewSize() override;
  void LoadResources() override;
  void Activate() override;
  void OnDeviceLost() override;
  void PostProcess() override;
  // The base background, never only cleared.
  void RenderBackground(bool clearOnly) override;
  void Animate(float t) override;
  void SetViewSize(int width, int height) override;
  void SetLayoutMode(int mode) override;
  bool NeedsSceneTexture() override { return effectOff.Get() == 0; }

  // The hemisphere's refraction map, the circular cut-out and the gradient; E_FAIL when
  // the texture cannot be made (it then stays empty).
  HRESULT BuildBumpTexture();
  HRESULT BuildMaskTexture();
  HRESULT BuildGradientTexture();
  // The gradient again, shown by the background quad.
  void RebuildGradient();
  // The background quad shows the picture (mode 1, Fit) or the gradient (Fill).
  void ApplyBackgroundMode();
  // The background picture's first frame and size.
  void LoadBackgroundTexture();
  // Eye distance, lens depth and sway amplitude from size, lens strength and the view.
  void ComputeBallParameters();
  // World, view and projection of the ball and the stage-1 texture transform, for the
  // refraction pass (bumpPass) or the passes drawn over it.
  void SetBallTransforms(bool bumpPass);

  // Persistent parameters.
  DS_ImageFileLink overlayImage1;
  DS_ImageFileLink overlayImage2;
  DS_ImageFileLink standImage;
  DS_ImageFileLink backgroundImage;
  UINTSclaleTo<float> speed{0.02f, 1.0f, 0};
  MediaParamTB<POINT> ballPosition{POINT{0, 0}};
  MediaParamT<unsigned int> ballSize{100u};
  MediaParamT<unsigned int> lensStrength{0u};
  MediaParamT<int> effectOff{0};  // not in the record
  MediaParamT<int> showOverlay1{1};
  MediaParamT<int> showOverlay2{1};
  MediaParamT<int> showStand{0};
  MediaParamT<int> backgroundMode{0};
  MediaParamT<int> motionMode{kSway};
  MediaColor gradientColour1{0u};
  MediaColor gradientColour2{0u};

  // Device objects.
  ComPtr<IDirect3DTexture9> bumpTexture;      // 256 x 256 V16U16
  ComPtr<IDirect3DTexture9> maskTexture;      // 1024 x 1024 A8
  ComPtr<IDirect3DTexture9> gradientTexture;  // 256 x 256 A8R8G8B8, every level written
  TextureInfo backgroundTexture;
  ComPtr<IDirect3DTexture9> overlayTexture1;
  ComPtr<IDirect3DTexture9> overlayTexture2;
  ComPtr<IDirect3DTexture9> standTexture;
  DS_SimpleMesh<BallVertex> ballVertices;
  DS_SimpleMesh<BallVertex> standVertices;
  // The ball quad without a polygon inside the mask's clear circle, as a triangle list
  // in the quad's own coordinates and texture coordinates: where the mask pass can
  // change anything.
  DS_SimpleMesh<BallVertex> ballMaskRing;
  // The background around the ball, in four bands; the middle of the ball quad, which the
  // refraction draws over opaquely, is left out.
  TexturedQuad backgroundBands[4];
  ColourQuad borderQuads[4];  // left, right, top, bottom
  TexturedQuad backgroundQuad;
  TexturedQuad scrollQuadA;
  TexturedQuad scrollQuadB;

  // Derived values.
  float eyeZ = -600.0f;
  float lensDepth = 1.0f;
  float swayAmplitude = 0.0f;
  float sway = 0.0f;
  float pictureFractionX = 1.0f, pictureFractionY = 1.0f;
  float viewScaleX = 1.0f, viewScaleY = 1.0f;
  float viewOffsetX = 0.0f, viewOffsetY = 0.0f;
  int layoutMode = kPicFit;
  int savedLayoutMode = kPicFit;
  bool viewPushed = false;
  int savedViewWidth = 0, savedViewHeight = 0;
  // The placement in force when the view was pushed, put back by the pop.
  struct MappingState {
    int mode = kPicFit;
    UINT pictureWidth = 1, pictureHeight = 1;
  } entryMapping;
  D3DXMATRIX textureMatrix;
  // The rectangle that backgroundQuad covers (its texture coordinates run 0 to 1 over it).
  ScreenQuad backgroundRect;
  // Pixel columns and rows (inclusive) that the ball quad surely covers in the frame being
  // drawn; empty (first > last) when there are none.
  int ballInnerLeft = 0, ballInnerTop = 0, ballInnerRight = -1, ballInnerBottom = -1;
  // Where the ball quad lies on the target in the frame being drawn, its texture
  // coordinates running straight along the rows and columns; unknown (false) otherwise.
  QuadOnTarget ballOnTarget;
  bool ballOnTargetKnown = false;
  // Where an overlay picture is clear, read from the texture it holds and the levels read.
  struct ClearParts {
    TextureClearMap map;
    ComPtr<IDirect3DTexture9> from;
    unsigned levels = 0;
  };
  ClearParts overlayClear1, overlayClear2;

  // One phase for every glass ball of the process (every render unit advances it).
  static inline float ballPhase = 0.0f;
  static inline float ballPreviousTime = 0.0f;
  static inline bool ballTimeStarted = false;

 private:
  // The layout mode a request gives: the request with a background picture, else Fill.
  int EffectiveLayout(int requested) const;
  // The width and height that the ball's offsets are measured in.
  void BallFrame(float* width, float* height) const;
  // The pixels that the ball quad covers whole under the transforms just set.
  void FindBallInterior(const D3DXMATRIX& worldViewProjection);
  // Whether the mask pass may draw the ring alone (the mask and the ring exist).
  bool BallInParts() const;
  // backgroundQuad, leaving out the middle of the ball quad.
  void DrawBackground(IDirect3DDevice9* d);
  // An overlay picture over the ball quad, blended by its alpha: only around the parts
  // where it is clear when the quad stands square on the target.
  void DrawOverlay(IDirect3DDevice9* d, IDirect3DTexture9* texture, ClearParts& clear);
};
