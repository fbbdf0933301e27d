// The 2D light: a slide's full-screen layer. It holds the slide's background picture (an
// image link), the slide's camera and a back-buffer-size pair of render targets; it sets
// the device up for 2D drawing, draws the background through the picture placement,
// publishes the current view in ViewMetrics and is the renderer that every render object
// of the slide calls back. Light classes with picture effects derive from it, override its
// virtual operations and read its record as their base part.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "document/ControlHolder.h"
#include "document/DS_ImageFileLink.h"
#include "document/ObjectRegistries.h"
#include "platform/win32/com.h"
#include "render/RenderTargetPair.h"
#include "slides/DSM_Camera.h"
#include "slides/DS_ABRender.h"
#include "slides/ImageQuad.h"

class DS_ABObj;
class DS_IOF_Virtual;
struct ScreenQuad;

class DS_2D_Light : public DS_ABRender {
 public:
  // The record version written.
  static constexpr std::int32_t kVersion = 3;
  // Resource ids of the selection-handle textures.
  static constexpr int kHandleTextureIds[5] = {54, 55, 56, 57, 61};

  // Default picture: resource 5 of "common_res.dll"; no device object is made.
  DS_2D_Light();
  DS_2D_Light(const DS_2D_Light&) = delete;
  DS_2D_Light& operator=(const DS_2D_Light&) = delete;
  ~DS_2D_Light() override;

  // Reading and writing ---------------------------------------------------------------

  // The 2D-light registry.
  static LightRegistry& GetReaderRegistry();
  // Reads a class name and version and the light of that class; null for a name that is
  // not registered (the stream then stands after the version).
  static std::unique_ptr<DS_2D_Light> ReadByClassName(DS_IOF_Virtual& stream);
  // A new plain light reading the body of a record of the given version.
  static std::unique_ptr<DS_2D_Light> ReadNew(DS_IOF_Virtual& stream, std::int32_t version);
  // The body of a record: version 2 on the image link, version 3 on a camera record.
  // Nothing is announced to the link's observers.
  bool ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
  // The nested base part of a derived light's record into an existing light (its class
  // name and version are read and not compared).
  static void ReadRecord(DS_IOF_Virtual& stream, DS_2D_Light& light);
  // The whole record; the picture is registered with the current resource manager first.
  void WriteRecord(DS_IOF_Virtual& stream) const;
  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }

  // View size ---------------------------------------------------------------------------

  // Places the picture into a view of the pair's size (off-screen placement) with mode,
  // saving the current view; ViewMetrics is not touched.
  virtual void PushViewSize(const RenderTargetPair& pair, int mode);
  // Back to the view saved by the last push (with the mode saved by it). An empty stack
  // keeps the current view.
  virtual void PopViewSize();

  // Renderer operations (see DS_ABRender) --------------------------------------------
  void RenderHandles(const DS_SimpleMesh<DX_V::PC>& quad, int selected, bool highlighted) override;
  void RenderMeshFx(const DS_IndexedMesh<DX_V::PT>& mesh, ID3DXEffect* effect) override;
  // With rows, the draw is scissored to the target rows that v inside rows reaches (see
  // TargetRectOfRowSpan), where the mapping allows.
  void RenderVertexMeshFx(const DS_SimpleMesh<DX_V::PT>& mesh, ID3DXEffect* effect,
                          const TextureRowSpan* rows = nullptr) override;
  void RenderIndexedMeshFx(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect) override;
  void Render3DObjArray(const MeshInstance& instance) override;
  void RenderSpriteArray(const SpriteArrayDraw& object) override;
  void Render3DIn2DArray(const TexturedIndexedMesh& array) override;
  void RenderMarkedMesh(ImageQuad& quad, const D3DXMATRIX& parentWorld, bool highlighted) override;
  void RenderScreenQuads(const ColourQuad& quad) override;
  void RenderTexturedQuads(const TexturedQuad& quad) override;

  // The slot of the texture handed to render objects (no reference added).
  virtual IDirect3DTexture9* const* GetSceneTexture() { return &sceneTexture; }
  virtual ImageQuad* GetImageQuad() { return &imageQuad; }
  virtual UINT GetImageWidth() { return imageQuad.textureInfo.width; }
  virtual UINT GetImageHeight() { return imageQuad.textureInfo.height; }

  // Lifecycle -----------------------------------------------------------------------------

  // Picture quad, picture texture, placement bars and handle textures (once, when the
  // slide builds its objects).
  virtual void LoadResources();
  // The 2D device state, the resource manager's device objects and the scene targets at
  // the back-buffer size (when the slide becomes current, and after a device reset).
  virtual void Activate();
  // Lets go of the scene targets and scene texture and the resource manager's device
  // objects (before a device reset).
  virtual void OnDeviceLost();
  // After the objects: the placement's black bars.
  virtual void PostProcess();
  // The background picture through the placement; clearOnly clears the target instead.
  virtual void RenderBackground(bool clearOnly);
  // Moves the camera to application time t.
  virtual void Animate(float t);
  // Places the picture into a width x height view and writes ViewMetrics.
  virtual void SetViewSize(int width, int height);
  // Sets the placement mode and places the picture again.
  virtual void SetLayoutMode(int mode);
  virtual int Hook1(int, int, int) { return 0; }
  virtual int Hook2(int) { return 0; }
  virtual bool Hook3() { return false; }
  virtual bool Hook4() { return true; }
  // Whether the camera is running.
  virtual bool IsCameraAnimated();
  // From now on drawing goes into the scene targets (placed without the camera).
  virtual void BeginSceneTarget();
  // Back to the back buffer (cleared to opaque black when clear); the pair's current
  // texture holds what was drawn since BeginSceneTarget.
  virtual RenderTargetPair& EndSceneTarget(bool clear);
  // Whether PostProcess reads the finished picture; false here.
  virtual bool NeedsSceneTexture() { return false; }
  // Takes the linked picture again (when the image link announces a change).
  virtual void ReloadImage();

  // Draws a slide's render objects from the last to the first; n of them (plus the light
  // when it counts itself) need the picture drawn so far and get it as the scene texture.
  void RenderObjects(std::span<DS_ABObj* const> objects, int n);
  void RenderObjects(std::span<const std::unique_ptr<DS_ABObj>> objects, int n);
  // Takes the scene targets of the light shown before this one: one screen-size pair
  // passes from slide to slide, so only the light that draws holds one.
  void TakeSceneTargets(DS_2D_Light& previous);
  // The scene targets at the back-buffer size; made only when they are missing or of
  // another size (a pair taken over from the previous slide is kept).
  void CreateSceneTargets();
  // Starts the camera (state 1, move values 0); true when it was already running.
  bool StartCameraAnimation();
  // The link's first texture into quad (texture record and size).
  static void LoadImageTexture(const DS_ImageFileLink& link, ImageQuad& quad);
  static void ReloadImageThunk(DS_2D_Light* light) { light->ReloadImage(); }

  DS_ImageFileLink imageLink;
  DSM_Camera camera;
  ImageQuad imageQuad;
  IDirect3DTexture9* sceneTexture = nullptr;  // one reference
  ComPtr<IDirect3DTexture9> handleTextures[5];
  int placementMode = 1;
  int pushedMode = 1;
  RenderTargetPair sceneTargets;
  ControlHolder imageObserver;
  int viewWidth = 0;
  int viewHeight = 0;
  std::vector<std::pair<int, int>> viewSizeStack;

 private:
  template <class Get>
  void RenderObjectList(std::size_t count, Get get, int n);
  void SetSceneTextureToBackground();
  void OnImageChanged() { ReloadImageThunk(this); }
};

// Writes ViewMetrics for a view of width x height showing an imageWidth x imageHeight
// picture whose quad in back-buffer pixels is quad.
void SetViewScale(const ScreenQuad& quad, int width, int height, int imageWidth, int imageHeight);

// a + rand() / 32767 x (b - a), in float.
float RandomInRange(float a, float b);

// Whether a draw whose fragments all leave stage 0 with alpha 0 keeps the render target
// exactly as it is under the device's states: source-alpha blending (source x alpha plus
// target x (1 - alpha)), a second stage that passes stage 0 on, and no depth or stencil
// writes.
bool TransparentDrawKeepsTarget(IDirect3DDevice9* d);
