/*
 * Draws the slide through an under-water screen effect. LoadResources binds the effect without a
 * mask. Each PostProcess ends the scene target and keeps its picture in sceneTexture, holding a
 * reference of its own. It then draws that picture through the effect, or unchanged when the
 * effect has none, before the placement's borders. ReadFields and WriteRecord handle the record
 * body in the same order: the effect, then the base light.
 */
#include "slides/FakeUndervater.h"

#include "document/DS_IOF_Virtual.h"
#include "render/CurrentDevice.h"
#include "render/RenderTargetPair.h"
#include "render/ScreenViewMapping.h"
#include "document/RecordHeader.h"

void FakeUndervater::LoadResources() {
  DS_2D_Light::LoadResources();
  ComPtr<IDirect3DTexture9> noMask;
  underwater.Bind(noMask);
}

void FakeUndervater::PostProcess() {
  RenderTargetPair& pair = EndSceneTarget(false);
  IDirect3DTexture9* picture = pair.GetCurrent();
  // The new picture gains its reference before the old one loses its own, so a target that hands
  // back the same texture is never freed in between.
  if (picture) picture->AddRef();
  if (sceneTexture) sceneTexture->Release();
  sceneTexture = picture;
  if (underwater.effect)
    underwater.Apply(*this);
  else
    DrawPictureUnchanged();
  TheScreenViewMapping->DrawBorders();
}

void FakeUndervater::DrawPictureUnchanged() {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d || !sceneTexture || !imageQuad.vertexBuffer) return;
  const ScreenViewMapping& m = *TheScreenViewMapping;
  d->SetTransform(D3DTS_WORLD, &m.world);
  d->SetTransform(D3DTS_VIEW, &m.view);
  d->SetTransform(D3DTS_PROJECTION, &m.projection);
  m.SetWorld(imageQuad.world);
  imageQuad.BindTextured();
  // Set after the quad's bind, so stage 0 holds the scene picture at the draw.
  d->SetTexture(0, sceneTexture);
  d->DrawPrimitive(imageQuad.primitiveType, 0, imageQuad.primitiveCount);
}

void FakeUndervater::RenderBackground(bool) { DS_2D_Light::RenderBackground(false); }

void FakeUndervater::Animate(float t) {
  camera.Animate(t);
  underwater.Update(t);
}

bool FakeUndervater::ReadFields(DS_IOF_Virtual& stream, std::int32_t version) {
  if (version == 1) {
    std::uint32_t raw = 0;
    stream.ReadUInt(raw);
    underwater.speed.Set(raw);
    underwater.speed.Set(underwater.speed.Get() >> 1);
  } else {
    std::unique_ptr<DS_UnderwaterFX> read = DS_UnderwaterFX::ReadRecord(stream);
    underwater.CopyFrom(*read);
  }
  DS_2D_Light::ReadRecord(stream, *this);
  return true;
}

void FakeUndervater::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"FakeUndervater", kVersion);
  underwater.WriteRecord(stream);
  DS_2D_Light::WriteRecord(stream);
}
