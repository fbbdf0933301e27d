/*
 * Reads, writes and runs one slide: the record holds timing, name, the light and one or two lists
 * of object descriptions. InstantiateObjects turns the descriptions into render objects and
 * empties the lists; writing merges the built objects' descriptions with any not yet built. Frame
 * and lifecycle calls forward to the light and the objects, each checking for null first.
 */
#include "slides/DS_SlideContainer.h"

#include "document/DS_IOF_Virtual.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "slides/DS_2D_Light.h"
#include "document/RecordHeader.h"

namespace {

// The smallest object record: an empty class name (4 bytes) and the version.
constexpr std::size_t kMinRecordBytes = 8;

void ReadDescriptions(DS_IOF_Virtual& stream, std::list<std::unique_ptr<DS_ABObj_Constructor>>& list) {
  // ReadCount is given the smallest record size per item; each description is then read by its
  // class name.
  const std::uint32_t count = stream.ReadCount(kMinRecordBytes);
  for (std::uint32_t i = 0; i < count; ++i)
    list.push_back(GetConstructorReaderRegistry().ReadKnownByClassName(stream));
}

// One count for both sources, as a 32-bit int; objects without a description and null entries are
// left out.
void WriteDescriptions(DS_IOF_Virtual& stream, const std::vector<SharedRef<DS_ABObj>>& objects,
                       const std::list<std::unique_ptr<DS_ABObj_Constructor>>& pending) {
  std::vector<const DS_ABObj_Constructor*> all;
  for (const auto& object : objects)
    if (object && object->description) all.push_back(object->description);
  for (const auto& description : pending)
    if (description) all.push_back(description.get());
  stream.WriteInt(static_cast<std::int32_t>(all.size()));
  for (const DS_ABObj_Constructor* description : all) description->Write(stream);
}

void Build(std::list<std::unique_ptr<DS_ABObj_Constructor>>& descriptions, std::vector<SharedRef<DS_ABObj>>& out) {
  // List order is kept; a null description makes no object, and the list is emptied afterwards.
  for (auto& description : descriptions)
    if (description) out.emplace_back(description->CreateABObj().release());
  descriptions.clear();
}

}  // namespace

DS_SlideContainer::DS_SlideContainer() { InitParams(); }

DS_SlideContainer::~DS_SlideContainer() = default;

SharedRef<DS_2D_Light> DS_SlideContainer::GetLight() const { return light; }

void DS_SlideContainer::InitParams() {
  // Defaults for a new slide; ReadFields overwrites all four.
  fadeIn.SetRaw(1);
  fadeOut.SetRaw(1);
  hold.SetRaw(10);
  storedValue.SetRaw(0);
}

std::unique_ptr<DS_SlideContainer> DS_SlideContainer::ReadByClassName(DS_IOF_Virtual& stream) {
  return GetSlideReaderRegistry().ReadKnownByClassName(stream);
}

std::unique_ptr<DS_SlideContainer> DS_SlideContainer::ReadNew(DS_IOF_Virtual& stream, std::int32_t version) {
  auto slide = std::make_unique<DS_SlideContainer>();
  slide->ReadFields(stream, version);
  return slide;
}

// Field order: fade in, fade out, hold, stored value, name, light, descriptions, then sound
// descriptions only from version 2; version 1 leaves soundDescriptions empty.
void DS_SlideContainer::ReadFields(DS_IOF_Virtual& stream, std::int32_t version) {
  std::uint32_t value = 0;
  stream.ReadUInt(value);
  fadeIn.SetRaw(value);
  stream.ReadUInt(value);
  fadeOut.SetRaw(value);
  stream.ReadUInt(value);
  hold.SetRaw(value);
  stream.ReadULong(value);
  storedValue.SetRaw(static_cast<int>(value));
  ds_string text;
  stream.ReadString(text);
  name.SetRaw(text);
  light = SharedRef<DS_2D_Light>(GetLightReaderRegistry().ReadKnownByClassName(stream).release());
  ReadDescriptions(stream, descriptions);
  if (version > 1) ReadDescriptions(stream, soundDescriptions);
}

void DS_SlideContainer::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_SlideContainer", kVersion);
  stream.WriteUInt(fadeIn.Get());
  stream.WriteUInt(fadeOut.Get());
  stream.WriteUInt(hold.Get());
  stream.WriteULong(static_cast<std::uint32_t>(storedValue.Get()));
  stream.WriteString(name.Get());
  // Thrown after the earlier fields have already gone into the stream.
  if (!light) throw DocumentError("a slide without a light cannot be written");
  light->Write(stream);
  WriteDescriptions(stream, objects, descriptions);
  WriteDescriptions(stream, soundObjects, soundDescriptions);
}

void DS_SlideContainer::InstantiateObjects() {
  // The light's resources and a 1 x 1 view come before any object is built.
  if (light) {
    light->LoadResources();
    light->SetViewSize(1, 1);
  }
  Build(descriptions, objects);
  Build(soundDescriptions, soundObjects);
}

void DS_SlideContainer::Render() {
  if (!light) return;
  // Counts the objects and the light that want the picture drawn so far: two such objects and a
  // light that does not gives 2, and the scene target is begun only when the count is above zero.
  int n = SumMemberResults(objects, &DS_ABObj::NeedsSceneTexture);
  if (light->NeedsSceneTexture()) ++n;
  if (n > 0) light->BeginSceneTarget();
  light->RenderBackground(false);
  std::vector<DS_ABObj*> drawn;
  drawn.reserve(objects.size());
  // Null objects are left out of the list handed to the light.
  for (const auto& object : objects)
    if (object) drawn.push_back(object.get());
  light->RenderObjects(std::span<DS_ABObj* const>(drawn), n);
}

void DS_SlideContainer::PostProcess() {
  if (light) light->PostProcess();
}

void DS_SlideContainer::Animate(float t) {
  if (light) light->Animate(t);
  for (const auto& object : objects)
    if (object) object->Update(t);
  for (const auto& object : soundObjects)
    if (object) object->Update(t);
}

void DS_SlideContainer::Activate() {
  // Objects first, then the light.
  for (const auto& object : objects)
    if (object) object->ActivateOwner();
  if (light) light->Activate();
}

void DS_SlideContainer::SetActive(bool on) {
  for (const auto& object : soundObjects)
    if (object) object->SetActive(on);
}

void DS_SlideContainer::SetViewSize(int width, int height) {
  if (light) light->SetViewSize(width, height);
}

void DS_SlideContainer::SetLayoutMode(int mode) {
  if (light) light->SetLayoutMode(mode);
}

void DS_SlideContainer::OnDeviceLost() {
  // Objects first, then the light.
  for (const auto& object : objects)
    if (object) object->OnDeviceLost();
  if (light) light->OnDeviceLost();
}

bool DS_SlideContainer::StartCameraAnimation() { return light ? light->StartCameraAnimation() : false; }

void DS_SlideContainer::RenderOverlay(const ColourQuad& quad) {
  if (light) light->RenderScreenQuads(quad);
}
