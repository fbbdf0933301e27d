/*
 * Implements the fire effect, which draws on its own grid rather than on the picture quad. Bind
 * loads the effect, the mask and both pictures, then makes the grid and fills it from the corners
 * as they are at that moment. In this file only Bind builds the grid, so corners changed
 * afterwards show once BuildGrid runs again. Apply sets every fire parameter, can draw the saved
 * picture back first, then draws the grid. The record writes the fire fields before the nested
 * DS_FX_Constructor record and reads them in the same order.
 */
#include "objects/screenfx/DS_FireFX.h"

#include <cmath>

#include "document/DS_DocResManager.h"
#include "document/FirstImageTexture.h"
#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "document/RecordHeader.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "render/ScreenViewMapping.h"
#include "slides/DS_2D_Light.h"
#include "slides/ImageQuad.h"

namespace {

// A grid vertex at the corner parameter's position, with texture coordinates (u, v).
DX_V::PT Corner(const MediaParamTB<D3DXVECTOR3>& corner, float u, float v) {
  const D3DXVECTOR3& p = corner.Get();
  return {p.x, p.y, p.z, u, v};
}

}  // namespace

DS_FireFX::DS_FireFX() {
  // 50 x 0.02 gives speed 1.0.
  speed.SetScale(0.02f, 0.0f);
  speed.SetRaw(50);
  effectFile.SetKeyRaw(FileKey{u"common_res.dll", 92});
  patternImage.SetKeyRaw(FileKey{u"common_res.dll", 93});
  noiseImage.SetKeyRaw(FileKey{u"common_res.dll", 8});
}

DS_FireFX::~DS_FireFX() = default;

void DS_FireFX::Bind(const ComPtr<IDirect3DTexture9>& maskRef) {
  DS_FX_Constructor::Bind(maskRef);
  patternTexture = FirstImageTexture(patternImage);
  noiseTexture = FirstImageTexture(noiseImage);
  // The mesh is made before it is filled, and remaking it on each Bind releases the buffers of an
  // earlier Bind.
  CreateGridMesh();
  BuildGrid();
}

void DS_FireFX::CreateGridMesh() { grid.CreateGrid(); }

void DS_FireFX::BuildGrid() {
  float k = tiling.scaled();
  // Written as a negated comparison so that a NaN tiling also falls back to kMinTiling.
  if (!(k >= kMinTiling)) k = kMinTiling;
  // For example, tiling raw 100 (1.0) gives uEnd 1, raw 50 (0.5) gives 2 so the pattern repeats
  // twice, and raw 0 gives 100.
  const float uEnd = 1.0f / k;
  // corner1 is the v = 1 side and corner2 the u = uEnd side.
  grid.FillFromQuad(Corner(quad.corner0, 0.0f, 0.0f), Corner(quad.corner1, 0.0f, 1.0f),
                    Corner(quad.corner2, uEnd, 0.0f), Corner(quad.corner3, uEnd, 1.0f));
}

void DS_FireFX::Apply(DS_2D_Light& renderer) {
  ID3DXEffect* e = effect.Get();
  if (!e) return;
  const ScreenViewMapping& mapping = *TheScreenViewMapping;
  D3DXMATRIX wvp, vp;
  // The grid's own world matrix goes into WorldViewProj; ViewProj is set without it.
  mapping.GetWorldViewProjection(&wvp, grid.world);
  mapping.GetViewProjection(&vp);
  e->SetMatrix("WorldViewProj", &wvp);
  e->SetMatrix("ViewProj", &vp);
  e->SetTexture("Noise", noiseTexture.Get());
  e->SetTexture("Pattern", patternTexture.Get());
  const float t = EffectTime();
  // The three offsets scroll at different rates; at t = 10 they are 13, 21 and 23.
  const float c11[2] = {0.0f, 1.3f * t};
  const float c12[2] = {0.0f, 2.1f * t};
  const float c13[2] = {0.0f, 2.3f * t};
  e->SetFloatArray("c11", c11, 2);
  e->SetFloatArray("c12", c12, 2);
  e->SetFloatArray("c13", c13, 2);
  // Offscreen drawing uses a factor of 1; otherwise the mapping's draw scale is used.
  const float bg[2] = {mapping.mode == kPicOffscreen ? 1.0f : mapping.drawScaleX,
                       mapping.mode == kPicOffscreen ? 1.0f : mapping.drawScaleY};
  float hot[3], cool[3];
  ColorComponents(color1.Get(), hot);
  ColorComponents(color2.Get(), cool);
  // ColorK1 is the cool colour and ColorK2 the step to the hot one. With the defaults, hot (1, 1,
  // 0) and cool (1, 0, 0) give ColorK2 (0, 1, 0).
  const float k2[3] = {hot[0] - cool[0], hot[1] - cool[1], hot[2] - cool[2]};
  e->SetFloatArray("ColorK1", cool, 3);
  e->SetFloatArray("ColorK2", k2, 3);
  e->SetFloatArray("bg_scale_factor", bg, 2);
  e->SetTexture("Mask", GetMask().Get());
  e->SetTexture("Background", *renderer.GetSceneTexture());
  // The default brightness raw 15 gives 0.3.
  e->SetFloat("Brightness", brightness.scaled());
  e->SetFloat("Density", density.scaled());
  // The slide drew its picture so far only into the scene texture: it goes back whole
  // before the flames are added over it.
  if (useSceneTexture.Get() != 0 && SUCCEEDED(e->SetTechnique(kCopyTechnique)))
    renderer.RenderVertexMeshFx(*renderer.GetImageQuad(), e);
  // Without its flames technique the grid would be drawn with the copy left set above.
  if (SUCCEEDED(e->SetTechnique("Main"))) renderer.RenderMeshFx(grid, e);
  // The effect keeps a reference to what it was given; a scene render target held past
  // the frame would outlive the next device reset.
  e->SetTexture("Background", nullptr);
}

bool DS_FireFX::DrawsWholePicture() const {
  return effect && effect.Get()->GetTechniqueByName(kCopyTechnique) != nullptr;
}

// The defaulted copy constructor shares the textures and the grid buffers.
std::unique_ptr<DS_FX_Constructor> DS_FireFX::Clone() const { return std::make_unique<DS_FireFX>(*this); }

void DS_FireFX::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_FireFX", kVersion);
  quad.Write(stream);
  WriteParam(stream, color1);
  WriteParam(stream, color2);
  stream.WriteULong(static_cast<std::uint32_t>(spareInt1.Get()));
  // Each picture is registered with the manager before its link is written.
  if (CurrentResourceManager) CurrentResourceManager->RegisterImageForSave(patternImage);
  DS_FileLink3::Write(stream, patternImage);
  if (CurrentResourceManager) CurrentResourceManager->RegisterImageForSave(noiseImage);
  DS_FileLink3::Write(stream, noiseImage);
  stream.WriteULong(static_cast<std::uint32_t>(spareInt2.Get()));
  WriteParam(stream, density);
  WriteParam(stream, brightness);
  WriteParam(stream, tiling);
  DS_FX_Constructor::WriteRecord(stream);
}

void DS_FireFX::ReadFields(DS_IOF_Virtual& stream, std::int32_t version) {
  // A version 1 record holds no fire fields, so they keep their values from construction.
  if (version >= 2) {
    quad.Read(stream);
    ReadParamRaw(stream, color1);
    ReadParamRaw(stream, color2);
    ReadParamRaw(stream, spareInt1);
    DS_FileLink3::Read(stream, patternImage);
    DS_FileLink3::Read(stream, noiseImage);
    ReadParamRaw(stream, spareInt2);
    ReadParamNotify(stream, density);
    ReadParamNotify(stream, brightness);
    ReadParamNotify(stream, tiling);
  }
  // The nested record carries its own header, so it is read whole through ReadRecord.
  DS_FX_Constructor::ReadRecord(stream);
}

std::unique_ptr<DS_FireFX> DS_FireFX::ReadNew(DS_IOF_Virtual& stream) {
  auto fx = std::make_unique<DS_FireFX>();
  // The header is read here because ReadFields needs the version it holds.
  fx->ReadFields(stream, ReadRecordHeader(stream));
  return fx;
}

void DS_FireFX::CopyFrom(const DS_FireFX& source) {
  DS_FX_Constructor::CopyFrom(source);
  quad.corner0.SetRaw(source.quad.corner0.Get());
  quad.corner1.SetRaw(source.quad.corner1.Get());
  quad.corner2.SetRaw(source.quad.corner2.Get());
  quad.corner3.SetRaw(source.quad.corner3.Get());
  color1.Set(source.color1.Get());
  color2.Set(source.color2.Get());
  spareInt1.Set(source.spareInt1.Get());
  patternImage.SetKeyRaw(source.patternImage.GetKey());
  noiseImage.SetKeyRaw(source.noiseImage.GetKey());
  spareInt2.Set(source.spareInt2.Get());
  density.CopyFrom(source.density);
  brightness.CopyFrom(source.brightness);
  tiling.CopyFrom(source.tiling);
  // The grid is taken as it is, so the copy draws the source's grid without a BuildGrid.
  patternTexture = source.patternTexture;
  noiseTexture = source.noiseTexture;
  grid = source.grid;
}
