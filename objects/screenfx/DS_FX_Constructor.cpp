/*
 * Implements the parts every screen effect shares. Bind loads the effect from the current resource
 * manager and takes the mask. Update moves the effect time forward. A concrete Apply sets its own
 * parameters and then calls ApplyCommon, which picks the technique, sets the shared parameters and
 * draws the picture quad. The mask's visible rows are cached against the mask texture they were
 * found for. The record carries the mask key, while the mask itself goes to the resource manager
 * under that key.
 */
#include "objects/screenfx/DS_FX_Constructor.h"

#include <cstring>

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"
#include "document/DocStreamValues.h"
#include "document/MediaParamIO.h"
#include "objects/screenfx/DS_BrushObj.h"
#include "document/RecordHeader.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "render/ResourceTextures.h"
#include "slides/DS_2D_Light.h"
#include "slides/ImageQuad.h"

namespace {

// The mask as the document keeps it: a 512 x 512 alpha-only copy.
constexpr UINT kMaskSize = 512;

}  // namespace

DS_FX_Constructor::DS_FX_Constructor() : maskKey(GuidKey::MakeNew()) {}

// The mask-row cache is not copied, so the copy finds its rows again on first use.
DS_FX_Constructor::DS_FX_Constructor(const DS_FX_Constructor& other)
    : DS_ABObj_Constructor(other),
      speed(other.speed),
      useSceneTexture(other.useSceneTexture),
      effectFile(other.effectFile),
      scale(other.scale),
      maskKey(other.maskKey),
      mask(other.mask),
      effect(other.effect) {}

DS_FX_Constructor::~DS_FX_Constructor() {
  effect.Reset();
  mask.Reset();
}

std::unique_ptr<DS_ABObj> DS_FX_Constructor::CreateABObj() { return std::make_unique<DS_BrushObj>(Clone()); }

// Without the reset, the next WriteRecord would store the old mask under the new key.
void DS_FX_Constructor::RenewIdentity() {
  mask.Reset();
  maskKey = GuidKey::MakeNew();
}

void DS_FX_Constructor::Bind(const ComPtr<IDirect3DTexture9>& maskRef) {
  // With no current manager the effect is emptied, so every Apply returns without drawing.
  effect = CurrentResourceManager ? CurrentResourceManager->GetEffect(effectFile) : EffectRef();
  SetMask(maskRef);
}

void DS_FX_Constructor::Update(float t) { speed.Advance(t); }

bool DS_FX_Constructor::DrawsWholePicture() const {
  return effect && effect.Get()->GetTechniqueByName(SelectedTechnique()) != nullptr;
}

const char* DS_FX_Constructor::SelectedTechnique() const {
  // An effect may offer the pixels of both techniques for the case without a mask, where
  // the mask would let everything through, more cheaply.
  if (!mask && effect && effect.Get()->GetTechniqueByName("Unmasked")) return "Unmasked";
  // For example, with a mask and useSceneTexture 1 this gives "MainFX", even when the effect has
  // "Unmasked".
  return useSceneTexture.Get() != 0 ? "MainFX" : "Main";
}

void DS_FX_Constructor::ApplyCommon(DS_2D_Light& renderer) {
  ID3DXEffect* e = effect.Get();
  if (!e) return;
  const float a = PictureRatio(renderer);
  const float s = scale.scaled();
  const char* technique = SelectedTechnique();
  if (FAILED(e->SetTechnique(technique))) return;
  // For example, a 1920 x 1080 picture with scale raw 50 (1.0) gives Scale (1.778, 1); scale raw
  // 100 gives (0.889, 0.5).
  const float scaleValue[2] = {a / s, 1.0f / s};
  e->SetFloatArray("Scale", scaleValue, 2);
  e->SetTexture("Mask", GetMask().Get());
  e->SetTexture("Background", *renderer.GetSceneTexture());
  // Comparing by text works because SelectedTechnique returns one of three literals. Only "Main"
  // is limited; "MainFX" and "Unmasked" draw the whole quad.
  const bool limited =
      std::strcmp(technique, "Main") == 0 && GetMask() && MainDrawsOnlyWhereTheMaskShows();
  renderer.RenderVertexMeshFx(*renderer.GetImageQuad(), e, limited ? MaskRows() : nullptr);
}

const TextureRowSpan* DS_FX_Constructor::MaskRows() {
  IDirect3DTexture9* m = GetMask().Get();
  // The cache keeps a reference to the mask it was built for, so that address cannot be reused by
  // another texture while it is cached. A changed mask, including one set by CopyFrom, is
  // therefore found by comparing pointers.
  if (maskRowsOf_.Get() != m) {
    maskRows_ = VisibleRowSpan(m);
    maskRowsOf_ = GetMask();
  }
  // When VisibleRowSpan finds no span, nullptr is passed on and the draw is not limited.
  return maskRows_ ? &*maskRows_ : nullptr;
}

float DS_FX_Constructor::PictureRatio(DS_2D_Light& renderer) {
  const UINT w = renderer.GetImageWidth();
  const UINT h = renderer.GetImageHeight();
  if (w == 0 || h == 0) return 1.0f;
  return static_cast<float>(static_cast<double>(w) / static_cast<double>(h));
}

void DS_FX_Constructor::ColorComponents(ULONG value, float out[3]) {
  // For example, 0x00FFFF gives (1, 1, 0) and 0x0000FF gives (1, 0, 0).
  out[0] = static_cast<float>(value & 0xFFu) / 255.0f;
  out[1] = static_cast<float>((value >> 8) & 0xFFu) / 255.0f;
  out[2] = static_cast<float>((value >> 16) & 0xFFu) / 255.0f;
}

void DS_FX_Constructor::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_FX_Constructor", kVersion);
  DS_DocResManager* manager = CurrentResourceManager;
  if (manager) {
    ComPtr<IDirect3DTexture9> stored;
    if (mask) CopyTexture(kMaskSize, kMaskSize, mask.Get(), D3DFMT_A8, stored.ReleaseAndGetAddressOf());
    manager->GuidTexture(maskKey) = stored;
  }
  WriteParam(stream, speed);
  stream.WriteULong(static_cast<std::uint32_t>(useSceneTexture.Get()));
  // This runs after the entry was set above, so the bytes kept are those of the current mask.
  if (manager) manager->StoreTextureBlob(maskKey);
  // These fields must stay in the order ReadFields reads them.
  WriteGuid(stream, maskKey.id);
  stream.WriteString(maskKey.name);
  stream.WriteBool(maskKey.isNew);
  DS_FileLink3::Write(stream, effectFile);
  WriteParam(stream, scale);
  DS_ABObj_Constructor::WriteRecord(stream);
}

void DS_FX_Constructor::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

void DS_FX_Constructor::ReadFields(DS_IOF_Virtual& stream, std::int32_t version) {
  ReadParamNotify(stream, speed);
  ReadParamRaw(stream, useSceneTexture);
  ReadGuid(stream, maskKey.id);
  stream.ReadString(maskKey.name);
  stream.ReadBool(maskKey.isNew);
  DS_FileLink3::Read(stream, effectFile);
  // A version 1 record has no scale, so scale keeps the value it had (raw 50 on a new object).
  if (version >= 2) ReadParamNotify(stream, scale);
  DS_ABObj_Constructor::ReadRecord(stream);
}

void DS_FX_Constructor::CopyFrom(const DS_FX_Constructor& source) {
  flag = source.flag;
  name = source.name;
  speed.CopyFrom(source.speed);
  useSceneTexture.SetRaw(source.useSceneTexture.Get());
  effectFile.SetKeyRaw(source.effectFile.GetKey());
  scale.CopyFrom(source.scale);
  maskKey = source.maskKey;
  mask = source.mask;
  effect = source.effect;
}
