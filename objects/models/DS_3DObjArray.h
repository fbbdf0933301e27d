// Render object of a 3D model description: the model frame trees, the mesh instances that
// draw them, and a listener on the description's count that keeps one model per count.
// Every Update steps the description's time and runs the frames' controllers; Render hands
// each instance to the 2D light's Render3DObjArray.
#pragma once

#include <list>
#include <vector>

#include "document/ControlHolder.h"
#include "objects/models/DS_3D_Obj_Ctrl.h"
#include "render/DS_ABObj.h"
#include "render/MeshInstance.h"

class DS_3DObjArray : public DS_ABObj {
 public:
  // Most models an object keeps, whatever count its document asks for.
  static constexpr unsigned int kMaxModels = 1024;

  // Takes the clone, has it build the instances, then listens to its count, which builds
  // the models at once.
  explicit DS_3DObjArray(DS_3D_Obj_Ctrl* clone);
  // Model trees first (their controllers may observe the description), then the
  // listener, the instances and the description.
  ~DS_3DObjArray() override;

  // Every instance in order.
  void Render(DS_2D_Light& light) override;
  // A translucent quad over the description's screen quad with its handle state.
  void RenderHandles(DS_2D_Light& light, int selected) override;
  // Steps the description's time, then the world of every model (its controllers).
  void Update(float t) override;
  void Activate() override {}
  bool HitTest(float x, float y) override;

  // Appends new models or deletes the oldest until there are n (at most kMaxModels), then
  // rebinds the instances.
  void OnCountChanged(unsigned int n);

  DS_3D_Obj_Ctrl* clone;  // the description clone (owned by the DS_ABObj part)
  std::list<DS_Frame*> models;
  std::vector<MeshInstance> instances;
  ControlHolder countListener;
};

// Deletes a model root with its direct children and their controllers.
void DeleteModel(DS_Frame* root);
