/*
 * Sets up butterflies from built-in resource links and assembles each one as a body frame holding
 * two wing frames. The body's AC_Butterfly makes both wing controllers, and CreateModel hands them
 * to the wing frames, so each wing draws with the turn its body writes. Serialization puts the
 * body links, extras and wing scale ahead of the inherited model record.
 */
#include "objects/models/DS_ButterflyConstructor.h"

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "objects/models/AC_Butterfly.h"
#include "objects/models/MeshInstanceLinks.h"
#include "document/RecordHeader.h"

namespace {

constexpr char16_t kModule[] = u"common_res.dll";
constexpr int kBodyPicture = 6;
constexpr int kBodyMesh = 68;
constexpr int kWingMesh = 69;

}  // namespace

DS_ButterflyConstructor::DS_ButterflyConstructor()
    : bodyTexture(DS_FileLink3(kBodyPicture, kModule)), bodyMesh(DS_FileLink3(kBodyMesh, kModule)) {
  // The wing mesh goes into the inherited mesh link, which instance 1 draws.
  mesh.SetKeyRaw(DS_FileLink3(kWingMesh, kModule).GetKey());
  size.SetRaw(100);
  storedFlag = true;
  firstExtra.Set(50u);
  secondExtra.Set(50u);
}

DS_ButterflyConstructor::DS_ButterflyConstructor(const DS_ButterflyConstructor& other)
    : DS_3D_Obj_Ctrl(other),
      bodyTexture(other.bodyTexture),
      bodyMesh(other.bodyMesh),
      firstExtra(other.firstExtra),
      secondExtra(other.secondExtra),
      wingScale(other.wingScale) {}

void DS_ButterflyConstructor::ReadFields(DS_IOF_Virtual& stream, int version) {
  DS_FileLink3::Read(stream, bodyTexture);
  DS_FileLink3::Read(stream, bodyMesh);
  // The extras are read with notification, unlike the raw reads of the base record.
  ReadParamNotify(stream, firstExtra);
  ReadParamNotify(stream, secondExtra);
  if (static_cast<std::uint32_t>(version) >= 2u) stream.ReadFloat(wingScale);
  DS_3D_Obj_Ctrl::ReadRecord(stream);
}

void DS_ButterflyConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_ButterflyConstructor", kVersion);
  // The body texture is registered before writing, like the base texture in the inherited record.
  if (CurrentResourceManager) CurrentResourceManager->RegisterImageForSave(bodyTexture);
  DS_FileLink3::Write(stream, bodyTexture);
  DS_FileLink3::Write(stream, bodyMesh);
  WriteParam(stream, firstExtra);
  WriteParam(stream, secondExtra);
  stream.WriteFloat(wingScale);
  DS_3D_Obj_Ctrl::WriteRecord(stream);
}

void DS_ButterflyConstructor::BuildInstances(std::vector<MeshInstance>& list) {
  list.clear();
  list.resize(2);
  SetTextureFromLink(list[0], bodyTexture, bodyMesh);
  SetTextureFromLink(list[1], texture, mesh);
  list[1].flag = true;
}

void DS_ButterflyConstructor::BindModels(const std::list<DS_Frame*>& models, std::vector<MeshInstance>& list) {
  BindRootsAndChildren(models, list);
}

DS_Frame* DS_ButterflyConstructor::CreateModel() {
  auto* root = new DS_Frame;
  auto* flight = new AC_Butterfly(this);
  root->SetController(flight);
  D3DXMATRIX a, b;
  D3DXMatrixScaling(&a, 0.5f, 0.5f, 0.5f);
  D3DXMatrixRotationY(&b, 1.5707964f);
  // Wing frames take the root's world on top of their own, so this half scale also shrinks the
  // wings.
  D3DXMatrixMultiply(&root->base, &a, &b);

  for (AC_ButterflyWing* controller : {flight->wing1, flight->wing2}) {
    auto* wing = new DS_Frame;
    // Each model keeps the wing scale current at its creation; a later change of wingScale affects
    // only models built afterwards.
    D3DXMatrixScaling(&wing->base, wingScale, wingScale, wingScale);
    wing->SetController(controller);
    root->children.push_back(wing);
  }
  return root;
}
