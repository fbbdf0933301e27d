// Picture placement: maps a picture of a given pixel size onto a target by the picture
// position mode, sets the device transforms for drawing in target units, keeps the
// matrices from picture pixels to the target (with the mode's zoom about the picture's
// centre and the camera's pan and zoom) and four opaque black bars for Fit.
#pragma once

#include "platform/d3dx9/d3dx9math.h"
#include "render/ColourQuad.h"

// Picture position modes.
enum PicturePosition : int {
  kPicStretch = 0,
  kPicFit = 1,       // opaque black bars
  kPicFill = 2,
  kPicOffscreen = 3  // stretch into an off-screen target, camera kept out of the world
};

class ScreenViewMapping {
 public:
  ScreenViewMapping();
  ScreenViewMapping(const ScreenViewMapping&) = delete;
  ScreenViewMapping& operator=(const ScreenViewMapping&) = delete;

  // Each bar becomes an opaque black quad over the back buffer (needs the device).
  void InitBorders();
  // Lets go of the bars' buffers (when the device goes away).
  void ReleaseBorders();
  // Places a pictureWidth x pictureHeight picture on a targetWidth x targetHeight
  // target. targetIsDrawing false: the target's units are scaled to the back buffer.
  // A missing picture dimension (0) counts as the target's own, and a target side
  // below 1 as 1, so every matrix stays finite.
  void Setup(int targetWidth, int targetHeight, UINT pictureWidth, UINT pictureHeight, int mode,
             bool targetIsDrawing);
  template <class Picture>
  void Setup(int targetWidth, int targetHeight, const Picture& picture, int mode,
             bool targetIsDrawing) {
    Setup(targetWidth, targetHeight, picture.width, picture.height, mode, targetIsDrawing);
  }
  // In Fit mode draws the four bars (diffuse colour); other modes draw nothing.
  void DrawBorders() const;
  // Device world = objectWorld x panZoom x zoomOffset x zoomScale x pictureMatrix
  // (panZoom left out in the off-screen mode).
  void SetWorld(const D3DXMATRIX& objectWorld) const;
  void GetWorldViewProjection(D3DXMATRIX* out, const D3DXMATRIX& objectWorld) const;
  // pictureMatrix x view x projection; the off-screen mode adds the mode's zoom first.
  void GetViewProjection(D3DXMATRIX* out) const;
  // The camera: zoom a about the anchor (b, c), each from -1 (left/top edge) to 1.
  void SetZoom(float a, float b, float c);
  // The combined offset of pan and zoom in picture pixels before scaling.
  float GetRatioX() const;
  float GetRatioY() const;

  D3DXMATRIX pictureMatrix;
  D3DXMATRIX world;
  D3DXMATRIX view;
  D3DXMATRIX projection;
  D3DXMATRIX zoomScale;
  D3DXMATRIX zoomOffset;
  float invZoomX = 1, invZoomY = 1;
  float zoomOffsetX = 0, zoomOffsetY = 0;
  D3DXMATRIX panZoom;
  ColourQuad borders[4];  // left, right, top, bottom
  int mode = kPicFit;
  UINT pictureWidth = 1, pictureHeight = 1;
  float drawScaleX = 1, drawScaleY = 1;
  float pictureRatio = 1;

 private:
  D3DXMATRIX ZoomChain(bool withPan) const;
};

// The mapping in use. It starts as a process-wide default instance; a render unit may
// point it at its own mapping while it is processed (null switches back to the default).
extern ScreenViewMapping* TheScreenViewMapping;
ScreenViewMapping* DefaultScreenViewMapping();
void UseScreenViewMapping(ScreenViewMapping* mapping);
