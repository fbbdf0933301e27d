// Base of every 3D model description (the clock, the butterflies): a number of models, a
// size, a texture link and a mesh link, and four virtual operations that say how the
// render object (DS_3DObjArray) is assembled:
//   BuildInstances  fills the mesh instances that draw the models (once per render object);
//   CreateModel     builds one model frame tree with its controllers;
//   BindModels      puts the model frames into the instances' modelFrames lists (after
//                   every change of the model list);
//   GetHandleState  the state handed to the 2D light's RenderHandles.
// The render object works on a Clone of the description and steps the clone's time.
//
// Record "DS_3D_Obj_Ctrl", version 1, after the class name and version: UInt count, UInt
// size, the texture link (String path, Int64 stamp), the mesh link (the same), then the
// whole "DS_ViewObjCtrl" record. Values are stored raw.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "document/DS_ImageFileLink.h"
#include "document/DS_MeshFile.h"
#include "document/MediaParamT.h"
#include "objects/particles/DS_ViewObjCtrl.h"
#include "render/MeshInstance.h"

class DS_3D_Obj_Ctrl : public DS_ViewObjCtrl {
 public:
  static constexpr std::int32_t kVersion = 1;

  // One model of size 50, no links; the speed 50 is recorded in its history.
  DS_3D_Obj_Ctrl();
  // The view part, count and size (values only: fresh observers and histories), both links.
  DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl& other);
  ~DS_3D_Obj_Ctrl() override = default;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // A DS_3DObjArray over Clone().
  std::unique_ptr<DS_ABObj> CreateABObj() override;

  // Fills the render object's (empty) instance vector.
  virtual void BuildInstances(std::vector<MeshInstance>& instances) = 0;
  // Replaces every frame pointer the instances hold by the frames of models; nothing here.
  virtual void BindModels(const std::list<DS_Frame*>& models, std::vector<MeshInstance>& instances);
  // One new model frame tree with its controllers; the caller owns the root and deletes it
  // with DS_Frame::DestroyTree. The description must outlive the controllers.
  virtual DS_Frame* CreateModel() = 0;
  virtual int GetHandleState() { return 0; }
  // A new copy; the caller owns it.
  virtual DS_3D_Obj_Ctrl* Clone() const = 0;

  // Registers the texture link with the current resource manager, then writes the record.
  void WriteRecord(DS_IOF_Virtual& stream) const;
  // String class name and Int version, then ReadFields.
  void ReadRecord(DS_IOF_Virtual& stream);
  void ReadFields(DS_IOF_Virtual& stream, int version);

  MediaParamT<unsigned int> count{1u};
  // The clock scales its model by it, the butterflies by size / 100.
  MediaParamT<unsigned int> size{50u};
  // The first instance's texture.
  DS_ImageFileLink texture;
  // The .x mesh of the instances.
  DS_MeshFile mesh;
};
