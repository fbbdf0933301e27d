// The renderer operations of the 2D light. Each sets the device state it needs on
// CurrentDevice and restores only part of it; the state left behind is relied on by the
// drawing that follows in the same frame:
//   RenderSpriteArray   stage 0 COLOROP/ALPHAOP MODULATE, CULLMODE NONE, blending off
//   Render3DIn2DArray   stage 0 COLOROP/ALPHAOP SELECTARG1, CULLMODE NONE, blending off
//   Render3DObjArray    CULLMODE NONE, blending off
//   RenderScreenQuads   blending on, stage 0 arguments back on the texture
//   RenderTexturedQuads blending on, stage 0 ALPHAOP SELECTARG1, ZENABLE off
//   effect operations   nothing (the passes set and the effect restores)
#include <algorithm>
#include <chrono>
#include <cmath>

#include "render/CurrentDevice.h"
#include "render/ScissoredParts.h"
#include "render/ScreenViewMapping.h"
#include "slides/DS_2D_Light.h"

namespace {

void SetMappingTransforms(IDirect3DDevice9* d) {
  const ScreenViewMapping& m = *TheScreenViewMapping;
  d->SetTransform(D3DTS_WORLD, &m.world);
  d->SetTransform(D3DTS_VIEW, &m.view);
  d->SetTransform(D3DTS_PROJECTION, &m.projection);
}

void SetFrameWorld(const DS_Frame& frame) { TheScreenViewMapping->SetWorld(frame.world); }

template <class V>
void DrawIndexed(IDirect3DDevice9* d, const DS_IndexedMesh<V>& mesh) {
  if (!mesh.vertexBuffer || !mesh.indexBuffer || mesh.triangleCount == 0) return;
  d->DrawIndexedPrimitive(mesh.primitiveType, 0, 0, mesh.vertexCount, 0, mesh.triangleCount);
}

template <class V>
void DrawSimple(IDirect3DDevice9* d, const DS_SimpleMesh<V>& mesh) {
  if (!mesh.vertexBuffer || mesh.primitiveCount == 0) return;
  d->DrawPrimitive(mesh.primitiveType, 0, mesh.primitiveCount);
}

// Runs every pass of the effect's current technique around draw.
template <class Draw>
void RunPasses(ID3DXEffect* effect, Draw draw) {
  UINT passes = 0;
  if (FAILED(effect->Begin(&passes, 0))) return;
  for (UINT i = 0; i < passes; ++i) {
    effect->BeginPass(i);
    draw();
    effect->EndPass();
  }
  effect->End();
}

// The time of day in seconds, wrapped at 1000 s, with milliseconds.
float HandleClock() {
  using namespace std::chrono;
  const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<float>((now / 1000) % 1000) + static_cast<float>(now % 1000) / 1000.0f;
}

int PulseAlpha(float s, float rate) {
  const float x = std::sin(rate * s);
  return static_cast<int>(48.0f + 207.0f * x * x);
}

void SetHandleStage(IDirect3DDevice9* d) {
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
}

void ResetHandleStage(IDirect3DDevice9* d) {
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

DWORD RenderState(IDirect3DDevice9* d, D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  d->GetRenderState(state, &value);
  return value;
}

// Whether stage 1 leaves stage 0's colour and alpha as they are: it is off, or it only
// selects its texture while none is bound (a stage reading a missing texture passes its
// input on) and does not touch the alpha.
bool SecondStagePassesThrough(IDirect3DDevice9* d) {
  DWORD colourOp = D3DTOP_DISABLE, colourArg = D3DTA_TEXTURE, alphaOp = D3DTOP_DISABLE;
  d->GetTextureStageState(1, D3DTSS_COLOROP, &colourOp);
  if (colourOp == D3DTOP_DISABLE) return true;
  d->GetTextureStageState(1, D3DTSS_COLORARG1, &colourArg);
  d->GetTextureStageState(1, D3DTSS_ALPHAOP, &alphaOp);
  if (colourOp != D3DTOP_SELECTARG1 || (colourArg & D3DTA_SELECTMASK) != D3DTA_TEXTURE ||
      alphaOp != D3DTOP_DISABLE)
    return false;
  IDirect3DBaseTexture9* texture = nullptr;
  if (FAILED(d->GetTexture(1, &texture))) return false;
  if (!texture) return true;
  texture->Release();
  return false;
}

}  // namespace

bool TransparentDrawKeepsTarget(IDirect3DDevice9* d) {
  if (!d) return false;
  if (!RenderState(d, D3DRS_ALPHABLENDENABLE) || RenderState(d, D3DRS_SRCBLEND) != D3DBLEND_SRCALPHA ||
      RenderState(d, D3DRS_DESTBLEND) != D3DBLEND_INVSRCALPHA ||
      RenderState(d, D3DRS_BLENDOP) != D3DBLENDOP_ADD ||
      RenderState(d, D3DRS_SEPARATEALPHABLENDENABLE) || RenderState(d, D3DRS_STENCILENABLE))
    return false;
  if (RenderState(d, D3DRS_ZENABLE) != D3DZB_FALSE && RenderState(d, D3DRS_ZWRITEENABLE)) return false;
  return SecondStagePassesThrough(d);
}

namespace {

// Whether drawing the quad would leave the target exactly as it is: every corner fully
// transparent, source-alpha blending, the alpha from stage 0 alone, and no depth or
// stencil writes. A fade overlay spends most of its life like this, and a full-screen
// blend costs as much as drawing the picture.
bool QuadLeavesTargetUnchanged(IDirect3DDevice9* d, const ColourQuad& quad) {
  if (!quad.vertexBuffer || quad.vertexCount < 4) return false;
  if (!TransparentDrawKeepsTarget(d)) return false;
  void* data = nullptr;
  if (FAILED(quad.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data) return false;
  bool transparent = true;
  for (UINT i = 0; i < quad.vertexCount && transparent; ++i)
    transparent = (static_cast<const DX_V::PRC*>(data)[i].colour >> 24) == 0;
  quad.vertexBuffer->Unlock();
  return transparent;
}

// Whether every corner of the quad is black (its alpha aside) and the target keeps no
// alpha: source-alpha blending then adds nothing from the source (0 * alpha), so a source
// factor of zero gives the same pixels and spares the rasteriser the source's colour. A
// fade overlay is such a quad.
bool BlackOverTargetWithoutAlpha(IDirect3DDevice9* d, const ColourQuad& quad) {
  if (!quad.vertexBuffer || quad.vertexCount < 4) return false;
  IDirect3DSurface9* target = nullptr;
  if (FAILED(d->GetRenderTarget(0, &target)) || !target) return false;
  D3DSURFACE_DESC desc{};
  const HRESULT described = target->GetDesc(&desc);
  target->Release();
  if (FAILED(described)) return false;
  if (desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_R5G6B5 && desc.Format != D3DFMT_X1R5G5B5)
    return false;
  void* data = nullptr;
  if (FAILED(quad.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data) return false;
  bool black = true;
  for (UINT i = 0; i < quad.vertexCount && black; ++i)
    black = (static_cast<const DX_V::PRC*>(data)[i].colour & 0x00FFFFFF) == 0;
  quad.vertexBuffer->Unlock();
  return black;
}

DWORD FloatBits(float f) {
  DWORD bits;
  static_assert(sizeof bits == sizeof f);
  __builtin_memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

void DrawHandleQuad(const DS_SimpleMesh<DX_V::PC>& quad) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  quad.BindVertices();
  DrawSimple(d, quad);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

void DS_2D_Light::RenderSpriteArray(const SpriteArrayDraw& object) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  SetMappingTransforms(d);
  if (object.sprites) SetFrameWorld(*object.sprites);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  const bool additive = !object.secondTexture && object.blendMode != 0;
  d->SetRenderState(D3DRS_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
  d->SetTexture(0, object.frameTexture);
  if (object.sprites) {
    object.sprites->Bind();
    DrawIndexed(d, *object.sprites);
  }
  if (object.secondTexture) {
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTexture(0, object.secondTexture);
    if (object.blendMode == 1) d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    if (object.sprites) DrawIndexed(d, *object.sprites);
  }
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
}

void DS_2D_Light::Render3DIn2DArray(const TexturedIndexedMesh& array) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  SetMappingTransforms(d);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTexture(0, array.texture);
  array.Bind();
  for (const DS_Frame* child : array.children) {
    if (!child) continue;
    SetFrameWorld(*child);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    DrawIndexed(d, array);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    DrawIndexed(d, array);
  }
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_2D_Light::Render3DObjArray(const MeshInstance& instance) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  SetMappingTransforms(d);
  if (instance.flag) d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetTexture(0, instance.texture);
  instance.Bind();
  const int passes = instance.flag ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (const DS_Frame* frame : instance.modelFrames) {
      if (!frame) continue;
      SetFrameWorld(*frame);
      // The first pass draws the frame's first winding, the second the other one.
      const bool ccw = frame->frontFirst == (pass == 0);
      d->SetRenderState(D3DRS_CULLMODE, ccw ? D3DCULL_CCW : D3DCULL_CW);
      DrawIndexed(d, instance);
    }
  }
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_2D_Light::RenderMeshFx(const DS_IndexedMesh<DX_V::PT>& mesh, ID3DXEffect* effect) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d || !effect) return;
  mesh.Bind();
  RunPasses(effect, [&] { DrawIndexed(d, mesh); });
}

void DS_2D_Light::RenderVertexMeshFx(const DS_SimpleMesh<DX_V::PT>& mesh, ID3DXEffect* effect,
                                     const TextureRowSpan* rows) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d || !effect) return;
  SetFrameWorld(mesh);
  mesh.BindVertices();
  // Pixels outside the rows the span reaches stay as they are: the rasteriser need not
  // shade them.
  const auto draw = [&] { RunPasses(effect, [&] { DrawSimple(d, mesh); }); };
  RECT rect{};
  if (rows && TargetRectOfRowSpan(d, mesh, *rows, &rect))
    DrawInRects(d, {&rect, 1}, draw);
  else
    draw();
}

void DS_2D_Light::RenderIndexedMeshFx(const DS_IndexedMesh<DX_V::PCT>& mesh, ID3DXEffect* effect) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d || !effect) return;
  SetFrameWorld(mesh);
  mesh.Bind();
  RunPasses(effect, [&] { DrawIndexed(d, mesh); });
}

void DS_2D_Light::RenderScreenQuads(const ColourQuad& quad) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  // The quad shows exactly its own colour and alpha, whatever operations the objects
  // drawn before left on stage 0 (a sprite leaves MODULATE with the diffuse colour as the
  // second argument, which would square the overlay's alpha); the operations are put
  // back afterwards.
  DWORD colourOp = D3DTOP_SELECTARG1, alphaOp = D3DTOP_SELECTARG1;
  d->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
  d->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  if (!QuadLeavesTargetUnchanged(d, quad)) {
    quad.Bind();
    const bool sourceAddsNothing =
        TransparentDrawKeepsTarget(d) && BlackOverTargetWithoutAlpha(d, quad);
    if (sourceAddsNothing) d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    DrawSimple(d, quad);
    if (sourceAddsNothing) d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  }
  d->SetTextureStageState(0, D3DTSS_COLOROP, colourOp);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

void DS_2D_Light::RenderTexturedQuads(const TexturedQuad& quad) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  quad.Bind();
  DrawSimple(d, quad);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

void DS_2D_Light::RenderHandles(const DS_SimpleMesh<DX_V::PC>& quad, int selected, bool highlighted) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  SetFrameWorld(quad);
  if (selected == 0) DrawHandleQuad(quad);
  quad.BindVertices();
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  SetHandleStage(d);
  d->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  d->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  d->SetRenderState(D3DRS_POINTSIZE, FloatBits(60.0f));
  const float s = HandleClock();
  int alpha;
  if (selected != 0) alpha = highlighted ? 255 : PulseAlpha(s, 2.5f);
  else alpha = PulseAlpha(s, 5.0f) / 3 + 80;
  d->SetRenderState(D3DRS_TEXTUREFACTOR, (static_cast<DWORD>(alpha & 0xFF) << 24) | 0x00FFFFFF);
  if (quad.vertexBuffer && quad.vertexCount >= 4) {
    if (selected != 0) {
      static constexpr int kCorner[4] = {1, 3, 2, 0};  // vertex of handle texture 54..57
      for (int i = 0; i < 4; ++i) {
        d->SetTexture(0, handleTextures[i].Get());
        d->DrawPrimitive(D3DPT_POINTLIST, kCorner[i], 1);
      }
    } else {
      d->SetTexture(0, handleTextures[4].Get());
      d->DrawPrimitive(D3DPT_POINTLIST, 0, 4);
    }
  }
  ResetHandleStage(d);
}

void DS_2D_Light::RenderMarkedMesh(ImageQuad& quad, const D3DXMATRIX& parentWorld, bool highlighted) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  quad.UpdateWorld(&parentWorld);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  const float r = TheScreenViewMapping->pictureRatio;
  D3DXMATRIX scale, world;
  D3DXMatrixScaling(&scale, r, r, 1);
  D3DXMatrixMultiply(&world, &scale, &quad.world);
  TheScreenViewMapping->SetWorld(world);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  SetHandleStage(d);
  const int alpha = highlighted ? PulseAlpha(HandleClock(), 2.5f) : 255;
  d->SetRenderState(D3DRS_TEXTUREFACTOR, (static_cast<DWORD>(alpha & 0xFF) << 24) | 0x00FFFFFF);
  quad.BindTextured();
  DrawSimple(d, quad);
  ResetHandleStage(d);
}
