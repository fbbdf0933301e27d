/*
 * Implements the pattern brush, which tiles a picture, possibly an animated one, across the
 * slide's picture. Bind loads the pattern's frames. Update steps through them by their durations.
 * Apply sets the frame, the aspect, the offset and a 2 x 2 transform from zoom, flips and angle,
 * then does the common draw. DS_PatternBrushC wraps the same record in a header of its own.
 */
#include "objects/screenfx/DS_PatternBrush.h"

#include <numbers>

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "document/RecordHeader.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "platform/d3dx9/d3dx9math.h"
#include "slides/DS_2D_Light.h"

DS_PatternBrush::DS_PatternBrush() {
  speed.SetScale(0.02f, 0.0f);
  speed.SetRaw(50);
  effectFile.SetKeyRaw(FileKey{u"common_res.dll", 78});
}

void DS_PatternBrush::Bind(const ComPtr<IDirect3DTexture9>& maskRef) {
  DS_FX_Constructor::Bind(maskRef);
  FetchPattern();
}

void DS_PatternBrush::FetchPattern() {
  if (CurrentResourceManager) {
    patternFrames = pattern.GetExtension() == u".dll" ? CurrentResourceManager->LoadDllImage(pattern)
                                                       : CurrentResourceManager->GetImageTextures(pattern);
  } else {
    patternFrames = TextureSet();
  }
  // Starts again from the first frame of the newly fetched set.
  frameIndex = 0;
}

void DS_PatternBrush::Update(float t) {
  DS_FX_Constructor::Update(t);
  const float p = EffectTime();
  // When the effect time has gone backwards, the frame timer restarts at the current time.
  if (p - frameStart < 0.0f) frameStart = p;
  const std::vector<float>& durations = patternFrames.durations;
  if (durations.empty()) return;
  // The set may now have fewer frames than the index that was kept.
  if (frameIndex >= durations.size()) frameIndex = 0;
  // For example, with durations {0.1, 0.2}, frameStart 1.0 and p 1.15, 0.15 is more than 0.1, so
  // frame 1 starts at 1.15. At most one frame is stepped per Update.
  if (durations[frameIndex] < p - frameStart) {
    frameStart = p;
    frameIndex = static_cast<unsigned int>((frameIndex + 1) % durations.size());
  }
}

void DS_PatternBrush::Apply(DS_2D_Light& renderer) {
  const float ph = static_cast<float>(static_cast<unsigned int>(patternFrames.height));
  // A height of 0 would divide by zero in the aspect and in ky below.
  if (ph == 0.0f || !effect) return;
  ID3DXEffect* e = effect.Get();
  const float pw = static_cast<float>(static_cast<unsigned int>(patternFrames.width));
  // The frame index counts over the frame times; it picks among the textures there are.
  if (patternFrames.HasFrames())
    e->SetTexture("Pattern", patternFrames.frames[frameIndex % patternFrames.frames.size()].Get());
  // For example, a 200 x 100 pattern gives (2, 1).
  const float aspect[2] = {pw / ph, 1.0f};
  e->SetFloatArray("scale", aspect, 2);
  const float offset[2] = {offsetX.scaled(), offsetY.scaled()};
  e->SetFloatArray("offset", offset, 2);
  const float a = zoom.scaled();
  // The number of repeats across the picture. For example, a 1920-wide picture with a 200-wide
  // pattern at zoom 1 gives 9.6.
  float kx = static_cast<float>(renderer.GetImageWidth()) / (pw * a);
  float ky = static_cast<float>(renderer.GetImageHeight()) / (ph * a);
  if (flipX.Get() != 0) kx = -kx;
  if (flipY.Get() != 0) ky = -ky;
  const float theta = static_cast<float>(static_cast<int>(angle.Get()) * std::numbers::pi / 180.0);
  D3DXMATRIX scaling, rotation, m;
  D3DXMatrixScaling(&scaling, kx, ky, 1.0f);
  D3DXMatrixRotationZ(&rotation, theta);
  // With row vectors, scaling is applied first and rotation second.
  D3DXMatrixMultiply(&m, &scaling, &rotation);
  // Only the upper-left 2 x 2 is passed, as the z scale is 1 and there is no translation.
  const float transform[4] = {m._11, m._12, m._21, m._22};
  e->SetFloatArray("coord_transf", transform, 4);
  ApplyCommon(renderer);
}

bool DS_PatternBrush::DrawsWholePicture() const {
  // Without a pattern height Apply returns before drawing anything.
  return DS_FX_Constructor::DrawsWholePicture() && patternFrames.height != 0;
}

std::unique_ptr<DS_FX_Constructor> DS_PatternBrush::Clone() const { return std::make_unique<DS_PatternBrush>(*this); }

void DS_PatternBrush::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_PatternBrush", 1);
  WriteFields(stream);
}

void DS_PatternBrush::WriteFields(DS_IOF_Virtual& stream) const {
  if (CurrentResourceManager) CurrentResourceManager->RegisterImageForSave(pattern);
  DS_FileLink3::Write(stream, pattern);
  // flipY comes before flipX, the same order ReadFields uses.
  stream.WriteULong(static_cast<std::uint32_t>(flipY.Get()));
  stream.WriteULong(static_cast<std::uint32_t>(flipX.Get()));
  WriteParam(stream, angle);
  WriteParam(stream, zoom);
  WriteParam(stream, offsetX);
  WriteParam(stream, offsetY);
  DS_FX_Constructor::WriteRecord(stream);
}

void DS_PatternBrush::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  DS_FileLink3::Read(stream, pattern);
  ReadParamRaw(stream, flipY);
  ReadParamRaw(stream, flipX);
  ReadParamRaw(stream, angle);
  ReadParamNotify(stream, zoom);
  ReadParamNotify(stream, offsetX);
  ReadParamNotify(stream, offsetY);
  DS_FX_Constructor::ReadRecord(stream);
}

// Its own header, then a whole DS_PatternBrush record with that record's header.
void DS_PatternBrushC::Write(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_PatternBrushC", 1);
  WriteRecord(stream);
}

void DS_PatternBrushC::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  // The inner DS_PatternBrush header supplies the version used; the outer version is not used.
  DS_PatternBrush::ReadFields(stream, ReadRecordHeader(stream));
}
