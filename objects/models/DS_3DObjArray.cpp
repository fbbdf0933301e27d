/*
 * Owns the model trees built from a description clone and keeps their number in step with the
 * clone's count. The constructor builds the instances first, so the immediate count notification
 * can bind the new models into them. Update advances the clone's time before recomputing each
 * tree's world, so the controllers read the new time.
 */
#include "objects/models/DS_3DObjArray.h"

#include <algorithm>

#include "slides/DS_2D_Light.h"

void DeleteModel(DS_Frame* root) {
  if (!root) return;
  root->DestroyTree();
  delete root;
}

DS_3DObjArray::DS_3DObjArray(DS_3D_Obj_Ctrl* c) : DS_ABObj(c), clone(c) {
  if (!clone) return;
  clone->BuildInstances(instances);
  countListener.SetOwner(this);
  auto* listener = countListener.Make<DS_FunLightCtrl<unsigned int, DS_3DObjArray>>(
      &clone->count, &DS_3DObjArray::OnCountChanged, this);
  listener->OnChanged(nullptr);
}

DS_3DObjArray::~DS_3DObjArray() {
  for (DS_Frame* root : models) DeleteModel(root);
  models.clear();
  // Only the instances' frame pointers are dropped here; the frames themselves went with the
  // models above.
  for (MeshInstance& instance : instances) instance.modelFrames.clear();
}

void DS_3DObjArray::OnCountChanged(unsigned int n) {
  const std::size_t wanted = std::min(n, kMaxModels);
  while (models.size() < wanted) {
    DS_Frame* root = clone->CreateModel();
    // A failed build stops the growth early, so the model list can end below the wanted count.
    if (!root) break;
    models.push_back(root);
  }
  while (models.size() > wanted) {
    DeleteModel(models.front());
    models.pop_front();
  }
  clone->BindModels(models, instances);
}

void DS_3DObjArray::Render(DS_2D_Light& light) {
  for (const MeshInstance& instance : instances) light.Render3DObjArray(instance);
}

void DS_3DObjArray::RenderHandles(DS_2D_Light& light, int selected) {
  if (!clone) return;
  DS_SimpleMesh<DX_V::PC> quad;
  quad.SetQuad(0x88000000, clone->GetScreenQuad());
  light.RenderHandles(quad, clone->GetHandleState(), selected != 0);
}

void DS_3DObjArray::Update(float t) {
  if (!clone) return;
  clone->StepTime(t);
  for (DS_Frame* root : models) root->UpdateWorld(nullptr);
}

bool DS_3DObjArray::HitTest(float x, float y) { return clone && clone->HitTest(x, y); }
