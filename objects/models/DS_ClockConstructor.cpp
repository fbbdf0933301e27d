/*
 * Creates, saves and loads an analogue clock model. The constructor centres the placement in the
 * view, picks the mesh and both textures, and subscribes to changes of the dial texture.
 * BuildInstances fills two mesh instances and keeps a pointer to the caller's list, so that
 * OnTextureChanged can later retexture the dial instance. CreateModel builds a root frame with two
 * hand children, and BindModels sends the roots to instance 0 and the hands to instance 1.
 */
#include "objects/models/DS_ClockConstructor.h"

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"
#include "objects/models/AC_ClockArrow.h"
#include "objects/models/AC_Static.h"
#include "objects/models/MeshInstanceLinks.h"
#include "objects/PlacementRect.h"
#include "document/RecordHeader.h"
#include "render/ViewMetrics.h"

namespace {

constexpr char16_t kModule[] = u"common_res.dll";
constexpr int kClockMesh = 70;
constexpr int kDialPicture = 71;
constexpr int kHandsPicture = 72;

}  // namespace

// The centre is half the current view size, so a 1024 x 768 view gives extraA 512 and extraB 384.
// The listener is attached last, after the dial texture has its initial value.
DS_ClockConstructor::DS_ClockConstructor() : handsTexture(DS_FileLink3(kHandsPicture, kModule)) {
  placement.extraA.SetRaw(TheViewMetrics->viewWidth / 2);
  placement.extraB.SetRaw(TheViewMetrics->viewHeight / 2);
  mesh.SetKeyRaw(DS_FileLink3(kClockMesh, kModule).GetKey());
  texture = DS_FileLink3(kDialPicture, kModule);
  size.SetRaw(400);
  textureListener.SetOwner(this);
  textureListener.AttachFunCtrl2(texture, this, &DS_ClockConstructor::OnTextureChanged);
}

// The listener is not copied: it is re-attached to this copy's own texture, so a copy's changes
// reach the copy. The instances pointer stays null until BuildInstances runs.
DS_ClockConstructor::DS_ClockConstructor(const DS_ClockConstructor& other)
    : DS_3D_Obj_Ctrl(other), placement(other.placement), handsTexture(other.handsTexture) {
  textureListener.SetOwner(this);
  textureListener.AttachFunCtrl2(texture, this, &DS_ClockConstructor::OnTextureChanged);
}

// Reads in the same order Write uses: placement, hands link, then the base record. The version
// argument is ignored.
void DS_ClockConstructor::ReadFields(DS_IOF_Virtual& stream, int) {
  placement.Read(stream);
  DS_FileLink3::Read(stream, handsTexture);
  DS_3D_Obj_Ctrl::ReadRecord(stream);
}

void DS_ClockConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_ClockConstructor", kVersion);
  placement.Write(stream);
  // The hands picture is registered before its link is written, so its file can be saved with the
  // document; without a manager this is skipped.
  if (CurrentResourceManager) CurrentResourceManager->RegisterImageForSave(handsTexture);
  DS_FileLink3::Write(stream, handsTexture);
  DS_3D_Obj_Ctrl::WriteRecord(stream);
}

ScreenQuad DS_ClockConstructor::GetScreenQuad() const {
  return PlacementQuad(placement);
}

bool DS_ClockConstructor::HitTest(float x, float y) {
  return PlacementHit(placement, x, y);
}

// The list always ends with exactly two instances. Its address is kept, so the caller's vector
// must outlive any later OnTextureChanged call.
void DS_ClockConstructor::BuildInstances(std::vector<MeshInstance>& list) {
  list.clear();
  list.resize(2);
  SetTextureFromLink(list[0], texture, mesh);
  SetTextureFromLink(list[1], handsTexture, mesh);
  list[0].flag = true;
  list[1].flag = true;
  instances = &list;
}

void DS_ClockConstructor::BindModels(const std::list<DS_Frame*>& models, std::vector<MeshInstance>& list) {
  BindRootsAndChildren(models, list);
}

DS_Frame* DS_ClockConstructor::CreateModel() {
  D3DXMATRIX a, b;
  auto* root = new DS_Frame;
  // The root's base is scale 0.01 followed by a quarter turn (pi/2) about x, applied in that order
  // for row vectors.
  D3DXMatrixScaling(&a, 0.01f, 0.01f, 0.01f);
  D3DXMatrixRotationX(&b, 1.5707964f);
  D3DXMatrixMultiply(&root->base, &a, &b);
  root->SetController(new AC_Static(this));

  // The lambda reuses a and b by reference. Each hand's base is scale (0.01, 1, length) followed
  // by a push of push along z.
  auto hand = [&](float length, float push, std::uint8_t isHour) {
    auto* frame = new DS_Frame;
    D3DXMatrixScaling(&a, 0.01f, 1.0f, length);
    D3DXMatrixTranslation(&b, 0, 0, push);
    D3DXMatrixMultiply(&frame->base, &a, &b);
    frame->SetController(new AC_ClockArrow(isHour));
    return frame;
  };
  // Hour hand first: shorter (0.3) and pushed 10; the minute hand is 0.38 long and pushed 13.
  root->children.push_back(hand(0.3f, 10.0f, 1));
  root->children.push_back(hand(0.38f, 13.0f, 0));
  return root;
}

void DS_ClockConstructor::OnTextureChanged() {
  // Does nothing before BuildInstances or with an empty list; only the dial instance (0) follows
  // the dial texture.
  if (!instances || instances->empty()) return;
  SetTextureFromLink((*instances)[0], texture, mesh);
}
