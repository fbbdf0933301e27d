/*
 * Draws a lake under the picture's horizon: a two-triangle mesh that samples a square copy of the
 * picture through a bump map, then a tinted lake quad and a haze band along the horizon blended
 * over it. LoadResources builds the mesh, quads and bump texture and loads the picture;
 * ReloadImage and UpdateGeometry refit the geometry to the picture. The bump map is made from a
 * noise texture, flattened by a colour gradient and turned into a normal map, and is kept in the
 * resource manager under bumpKey, which also carries it through saving. Animate turns the bump
 * matrix each frame, and SetBumpStages passes it to the device.
 */
#include "slides/FakeLake2D.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"
#include "document/DocStreamValues.h"
#include "document/MediaParamIO.h"
#include "document/TextureCache.h"
#include "platform/d3dx9/d3dx9math.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "render/ColourQuad.h"
#include "render/CurrentDevice.h"
#include "render/D3DHelpers.h"
#include "render/ResourceTextures.h"
#include "render/TexturedQuad.h"
#include "slides/WarpQuadToHorizon.h"
#include "document/RecordHeader.h"

// Each new light gets a fresh key; ReadFields replaces it with the stored one.
FakeLake2D::FakeLake2D() : bumpKey(GuidKey::MakeNew()) {}

FakeLake2D::~FakeLake2D() = default;

// Reading and writing ---------------------------------------------------------------------

std::unique_ptr<DS_2D_Light> FakeLake2D::ReadNew(DS_IOF_Virtual& stream, std::int32_t version) {
  auto light = std::make_unique<FakeLake2D>();
  light->ReadFields(stream, version);
  return light;
}

bool FakeLake2D::ReadFields(DS_IOF_Virtual& stream, std::int32_t version) {
  // Version 1 records hold only the bump key before the base part. The fields must stay in the
  // order WriteRecord uses.
  if (version >= 2) {
    ReadParamNotify(stream, tiling);
    ReadParamNotify(stream, speed);
    ReadParamNotify(stream, horizon);
    ReadParamNotify(stream, gradientAlpha);
    ReadParamNotify(stream, lakeOpacity);
    ReadParamNotify(stream, fade);
    ReadParamRaw(stream, normalStrength);
    ReadParamRaw(stream, hazeHeight);
    ReadParamRaw(stream, reflectionSizeExp);
    ReadParamRaw(stream, lakeColour);
  }
  ReadGuid(stream, bumpKey.id);
  stream.ReadString(bumpKey.name);
  stream.ReadBool(bumpKey.isNew);
  DS_2D_Light::ReadRecord(stream, *this);
  return true;
}

void FakeLake2D::WriteRecord(DS_IOF_Virtual& stream) const {
  if (DS_DocResManager* manager = CurrentResourceManager) {
    // A light whose resources were never loaded has no texture of its own: the one the
    // document already holds under the key is saved instead of being dropped.
    if (bumpTexture) manager->GuidTexture(bumpKey) = bumpTexture;
    // With no resource manager the key is still written, but no texture is stored.
    manager->StoreTextureBlob(bumpKey);
  }
  WriteRecordHeader(stream, u"FakeLake2D", kVersion);
  WriteParam(stream, tiling);
  WriteParam(stream, speed);
  WriteParam(stream, horizon);
  WriteParam(stream, gradientAlpha);
  WriteParam(stream, lakeOpacity);
  WriteParam(stream, fade);
  WriteParam(stream, normalStrength);
  WriteParam(stream, hazeHeight);
  WriteParam(stream, reflectionSizeExp);
  WriteParam(stream, lakeColour);
  WriteGuid(stream, bumpKey.id);
  stream.WriteString(bumpKey.name);
  stream.WriteBool(bumpKey.isNew);
  DS_2D_Light::WriteRecord(stream);
}

// Geometry --------------------------------------------------------------------------------

D3DCOLOR FakeLake2D::TintColour() const {
  const ULONG c = lakeColour.Get();
  // Swaps the lowest and third bytes and drops the top one: 0x00112233 becomes 0x00332211.
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

float FakeLake2D::HorizonFraction() const {
  // A raw value above 100 would put the lake below the picture's bottom edge.
  const float f = horizon.scaled();
  // Clamped to 0..0.5: a scaled 0.7 gives 0.5, a negative value 0.
  return f > 0.0f ? (f < 0.5f ? f : 0.5f) : 0.0f;
}

void FakeLake2D::UpdateGeometry() {
  const float w = static_cast<float>(imageQuad.textureInfo.width);
  const float h = static_cast<float>(imageQuad.textureInfo.height);
  // The quad has the picture's pixel size; the reflection mesh and both quads are rebuilt from its
  // warped corners.
  ScreenQuad q = ScreenQuad::Rect(0, 0, w, h);
  WarpQuadToHorizon(q, HorizonFraction());
  FillReflectionMesh(q);
  FillQuads(q);
}

void FakeLake2D::FillReflectionMesh(const ScreenQuad& q) {
  static constexpr int kCorner[6] = {1, 0, 2, 1, 2, 3};
  // Before CreateReflectionMesh the buffer has no room and nothing is written; a failed lock also
  // leaves it as it was. Corners 1, 0, 2 and 1, 2, 3 form the two triangles, and only positions
  // and the second texture coordinate set are filled here.
  if (reflectionMesh.vertexCount < 6) return;
  if (ReflectionVertex* v = reflectionMesh.Lock()) {
    for (int i = 0; i < 6; ++i) {
      const ScreenQuad::Corner& c = q.corners[kCorner[i]];
      v[i].x = c.x;
      v[i].y = c.y;
      v[i].z = 0;
      v[i].tu1 = c.u;
      v[i].tv1 = c.v;
    }
    reflectionMesh.Unlock();
  }
}

void FakeLake2D::SetMeshTiling(float a) {
  // Corner 1 (0.01, 0.01), corner 0 (0.01, a), corner 2 (a, a), corner 3 (a, 0.01), in
  // the order FillReflectionMesh lays the corners out.
  const float uv[6][2] = {{0.01f, 0.01f}, {0.01f, a}, {a, a}, {0.01f, 0.01f}, {a, a}, {a, 0.01f}};
  // For a = 2 the first coordinate set runs from 0.01 to 2 across the mesh; FillReflectionMesh
  // fills the second set.
  if (reflectionMesh.vertexCount < 6) return;
  if (ReflectionVertex* v = reflectionMesh.Lock()) {
    for (int i = 0; i < 6; ++i) {
      v[i].tu0 = uv[i][0];
      v[i].tv0 = uv[i][1];
    }
    reflectionMesh.Unlock();
  }
}

void FakeLake2D::FillQuads(const ScreenQuad& q) {
  const auto& c = q.corners;
  lakeQuad.CopyQuadPositions(q);
  const float pictureHeight = static_cast<float>(imageQuad.textureInfo.height);
  const float f = HorizonFraction();
  // Without a picture or a lake there is no band to put a haze over.
  float band = 0.0f;
  if (pictureHeight > 0.0f && f > 0.0f) {
    // Example: a picture 1000 high whose warped quad is 500 high gives d = 0.5; with f = 0.25 and
    // hazeHeight 20 the band is 40, so the haze spans y1 - 40 to y1.
    const float d = (c[2].y - c[1].y) / pictureHeight;
    band = static_cast<float>(hazeHeight.Get()) * d / f;
  }
  // Height and width are cut to whole pixels; h is negative or 0.
  const float h = -std::trunc(band);
  const float w = std::trunc(c[3].x - c[0].x);
  const float x0 = c[0].x, y1 = c[1].y;
  // h <= 0: corners 0 and 2 lie on the band's upper edge, 1 and 3 on the horizon.
  ScreenQuad haze;
  haze.corners[0].x = x0;
  haze.corners[0].y = y1 + h;
  haze.corners[1].x = x0;
  haze.corners[1].y = y1;
  haze.corners[2].x = x0 + w;
  haze.corners[2].y = y1 + h;
  haze.corners[3].x = x0 + w;
  haze.corners[3].y = y1;
  hazeQuad.CopyQuadPositions(haze);
}

void FakeLake2D::SetQuadAlphas() {
  // Example: opacity 0.8 and fade 0.25 give b = 0.6; the lake's corners 0 and 1 take 0.8 and
  // corners 2 and 3 take 0.6, while the haze's corners 0 and 1 take 0 and corners 2 and 3 take
  // 0.6.
  const float a = lakeOpacity.scaled();
  const float b = a * (1.0f - fade.scaled());
  lakeQuad.SetAlphas(a, a, b, b);
  hazeQuad.SetAlphas(0, 0, b, b);
}

void FakeLake2D::CreateReflectionMesh() {
  // Six vertices for two separate triangles; the managed pool keeps them across a device reset.
  reflectionMesh.CreateVertexBuffer(6, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
  reflectionMesh.primitiveType = D3DPT_TRIANGLELIST;
  reflectionMesh.primitiveCount = 2;
}

void FakeLake2D::CreateFlatBump() {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d || flatBump) return;
  // One texel with both signed offsets 0: bumping with it moves no texture coordinate, so the
  // reflection shows undisturbed when there is no bump map. It is made only once.
  d->CreateTexture(1, 1, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, flatBump.ReleaseAndGetAddressOf(), nullptr);
  D3DLOCKED_RECT lr{};
  if (flatBump && SUCCEEDED(flatBump->LockRect(0, &lr, nullptr, 0))) {
    std::memset(lr.pBits, 0, 2);
    flatBump->UnlockRect(0);
  }
}

// Bump map --------------------------------------------------------------------------------

void FakeLake2D::MakeBumpTexture() {
  // The first LoadResources skips this and takes the texture stored under the key instead; later
  // loads rebuild it from the noise and the current settings.
  if (firstLoad) return;
  IDirect3DDevice9* d = CurrentDevice;
  if (!d || !CurrentTextureCache) return;
  ComPtr<IDirect3DTexture9> noise = CurrentTextureCache->GetById(kNoiseResourceId);
  if (!noise) return;
  D3DSURFACE_DESC desc{};
  noise->GetLevelDesc(0, &desc);
  const UINT w = desc.Width, h = desc.Height;

  // The current target and depth surface are saved, each with a reference taken, then put back
  // after drawing and released.
  IDirect3DSurface9* savedTarget = nullptr;
  IDirect3DSurface9* savedDepth = nullptr;
  d->GetRenderTarget(0, &savedTarget);
  d->GetDepthStencilSurface(&savedDepth);
  ComPtr<IDirect3DTexture9> target;
  d->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                   target.ReleaseAndGetAddressOf(), nullptr);

  const ScreenQuad area = ScreenQuad::Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
  TexturedQuad picture;
  picture.SetTextureAndQuad(noise.Get(), area);
  ColourQuad flattening;
  flattening.Set(0x808080, area);
  const float ga = gradientAlpha.scaled();
  flattening.SetAlphas(0, 0, ga, ga);

  if (target) {
    IDirect3DSurface9* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    d->SetRenderTarget(0, level);
    // No depth surface is used while drawing into the noise-sized target, whose size can differ
    // from the depth buffer's.
    d->SetDepthStencilSurface(nullptr);
    if (level) level->Release();
    // The noise is drawn as it is, then the colour quad is blended over it with alphas from 0 to
    // gradientAlpha across its corners, pulling that part of the heights toward the quad's colour.
    if (SUCCEEDED(d->BeginScene())) {
      d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      picture.Bind();
      d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      flattening.Bind();
      d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      d->EndScene();
    }
  }
  d->SetRenderTarget(0, savedTarget);
  d->SetDepthStencilSurface(savedDepth);
  if (savedTarget) savedTarget->Release();
  if (savedDepth) savedDepth->Release();
  // On a failed target, or a failed heights or normals texture, the bump texture stays as it was.
  if (!target) return;

  ComPtr<IDirect3DTexture9> heights;
  CopyTexture(w, h, target.Get(), D3DFMT_A8R8G8B8, heights.ReleaseAndGetAddressOf());
  ComPtr<IDirect3DTexture9> normals;
  D3DXCreateTexture(d, w, h, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, normals.ReleaseAndGetAddressOf());
  if (!heights || !normals) return;
  // Normals come from the red channel of the heights, scaled by normalStrength, and are then
  // converted to the signed two-channel V8U8 format that bump mapping reads.
  D3DXComputeNormalMap(normals.Get(), heights.Get(), nullptr, 0, D3DX_CHANNEL_RED,
                       static_cast<float>(normalStrength.Get()));
  ComPtr<IDirect3DTexture9> bump;
  CopyTexture(w, h, normals.Get(), D3DFMT_V8U8, bump.ReleaseAndGetAddressOf());
  bumpTexture = bump;
  // Kept under the light's key as well: loading picks the bump map up from there, and
  // a saved document carries it.
  if (bump && CurrentResourceManager) CurrentResourceManager->GuidTexture(bumpKey) = bump;
}

// Lifecycle -------------------------------------------------------------------------------

void FakeLake2D::LoadResources() {
  // The quads first get a full-screen warped shape; ReloadImage then loads the picture and
  // UpdateGeometry fits them to its size, after which the tint is set again.
  DS_2D_Light::LoadResources();
  ScreenQuad q = ScreenQuad::FullScreen();
  WarpQuadToHorizon(q, HorizonFraction());
  CreateReflectionMesh();
  CreateFlatBump();
  lakeQuad.SetQuad(TintColour(), q);
  hazeQuad.SetQuad(TintColour(), q);
  SetQuadAlphas();
  MakeBumpTexture();
  // Qualified, so this class's own ReloadImage is the one that runs.
  FakeLake2D::ReloadImage();
  UpdateGeometry();
  SetMeshTiling(tiling.scaled());
  lakeQuad.SetRGB(TintColour());
  hazeQuad.SetRGB(TintColour());
  // The square reflection copy was made by ReloadImage from the picture just loaded.
  if (CurrentResourceManager) bumpTexture = CurrentResourceManager->GuidTexture(bumpKey);
  // From here on MakeBumpTexture builds the bump map itself.
  firstLoad = false;
}

void FakeLake2D::ReloadImage() {
  LoadImageTexture(imageLink, imageQuad);
  SetViewSize(viewWidth, viewHeight);
  // reflectionSource gets a square copy of the loaded picture, made with the raw reflectionSizeExp
  // value; stage 1 samples it.
  CopyToSquareTexture(reflectionSizeExp.Get(), reflectionSource, imageQuad.textureInfo.texture.Get());
  SetViewSize(viewWidth, viewHeight);
  UpdateGeometry();
}

void FakeLake2D::SetBumpStages() {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  // Stage 0's bump offsets, turned by the 2×2 bump matrix, shift the coordinates stage 1 uses to
  // sample the square picture copy; the flat bump stands in when no bump map exists.
  d->SetTexture(0, bumpTexture ? bumpTexture.Get() : flatBump.Get());
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  const D3DTEXTURESTAGESTATETYPE matrix[4] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01,
                                              D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11};
  // The stage states take the matrix floats as their raw bits.
  for (int i = 0; i < 4; ++i) d->SetTextureStageState(0, matrix[i], std::bit_cast<DWORD>(bumpMatrix[i]));
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTexture(1, reflectionSource.picture.texture.Get());
  d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
}

void FakeLake2D::Activate() {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  d->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  d->SetTransform(D3DTS_WORLD, &identity);
  for (DWORD s = 0; s < 2; ++s) {
    d->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  }
  d->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  d->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  SetBumpStages();
  // After SetBumpStages, stage 0 is set back to modulate texture by diffuse; RenderBackground sets
  // up the bump stages again before drawing the mesh.
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  CreateSceneTargets();
}

void FakeLake2D::RenderBackground(bool) {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  // Only depth is cleared; the colour is left for the picture.
  d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // The picture is drawn with stage 0 alone; the reflection's second stage may still be
  // set up from Activate.
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  DS_2D_Light::RenderBackground(false);

  d->SetStreamSource(0, reflectionMesh.vertexBuffer, 0, sizeof(ReflectionVertex));
  SetBumpStages();
  d->SetVertexShader(nullptr);
  d->SetFVF(ReflectionVertex::FVF);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  if (reflectionMesh.vertexBuffer) d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);

  // Stage 1 is unbound and stage 0 set to its texture alone before the tint and haze quads are
  // drawn over the reflection.
  d->SetTexture(1, nullptr);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  DrawHandleQuad(lakeQuad);
  DrawHandleQuad(hazeQuad);
}

void FakeLake2D::Animate(float t) {
  camera.Animate(t);
  speed.Advance(t);
  // The angle is 4.5 times the speed position, and the matrix is a rotation by that angle scaled
  // by 0.04: at 0 it is (0.04, 0, 0, 0.04), at a quarter turn (0, -0.04, 0.04, 0).
  const float a = static_cast<float>(speed.position() * 0.5f) * 9.0f;
  const float c = std::cos(a) * 0.04f;
  const float s = std::sin(a);
  bumpMatrix[0] = c;
  bumpMatrix[1] = -0.04f * s;
  bumpMatrix[2] = 0.04f * s;
  bumpMatrix[3] = c;
}
