// The renderer interface of a slide's 2D light. A render object does not draw itself: its
// Render hands its geometry to the operation of this interface that fits it (double
// dispatch), and the light draws it on the current device. Each operation sets the device
// state it needs and restores only part of it; what it leaves behind is documented with
// the light's implementation, and later drawing in the same frame relies on it.
#pragma once

#include "document/DS_IOF_Item.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "platform/d3dx9/d3dx9math.h"
#include "render/ColourQuad.h"
#include "render/DS_IndexedMesh.h"
#include "render/DS_SimpleMesh.h"
#include "render/DS_SpriteArrayT.h"
#include "render/MeshInstance.h"
#include "render/TextureRows.h"
#include "render/TexturedQuad.h"

class ImageQuad;

// What a sprite render object hands to RenderSpriteArray: its sprite geometry, the texture
// of its current frame, its optional second texture and its description's blend mode
// (0 normal, any other value additive). The object keeps the references.
struct SpriteArrayDraw {
  const DS_SpriteArrayT<DX_V::PCT>* sprites = nullptr;
  IDirect3DTexture9* frameTexture = nullptr;
  IDirect3DTexture9* secondTexture = nullptr;
  int blendMode = 0;
};

class DS_ABRender : public DS_IOF_Item {
 public:
  // Selection handles of an object (handle quad of four corners).
  virtual void RenderHandles(const DS_SimpleMesh<DX_V::PC>& quad, int selected, bool highlighted) = 0;
  // Effect-driven drawing: the caller has chosen the technique and set the parameters;
  // the operation runs every pass of the technique around one draw.
  virtual void RenderMeshFx(const DS_IndexedMesh<DX_V::PT>& mesh, ID3DXEffect* effect) = 0;
  // rows, when given: the draw changes only pixels where the mesh's v lies in that span
  // (the renderer may leave the others out).
  virtual void RenderVertexMeshFx(const DS_SimpleMesh<DX_V::PT>& mesh, ID3DXEffect* effect,
                                  const TextureRowSpan* rows = nullptr) = 0;
  virtual void RenderIndexedMeshFx(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect) = 0;
  // A 3D model: every model frame of the instance, opaque or blended on both faces.
  virtual void Render3DObjArray(const MeshInstance& instance) = 0;
  // Particle and picture sprites.
  virtual void RenderSpriteArray(const SpriteArrayDraw& object) = 0;
  // Falling leaves: the array's mesh once per child frame and winding.
  virtual void Render3DIn2DArray(const TexturedIndexedMesh& array) = 0;
  // A highlighted picture quad under parentWorld.
  virtual void RenderMarkedMesh(ImageQuad& quad, const D3DXMATRIX& parentWorld, bool highlighted) = 0;
  // Flat-colour pre-transformed quads (the fade overlay).
  virtual void RenderScreenQuads(const ColourQuad& quad) = 0;
  // An alpha-blended textured pre-transformed quad.
  virtual void RenderTexturedQuads(const TexturedQuad& quad) = 0;
};

// Draws a handle quad's four corners as a diffuse-coloured blended strip; stage 0 takes
// colour and alpha from the diffuse colour for the draw and from the texture afterwards.
void DrawHandleQuad(const DS_SimpleMesh<DX_V::PC>& quad);
