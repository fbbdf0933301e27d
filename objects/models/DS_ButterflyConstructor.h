// Butterflies fluttering inside the description's rectangle. Each model is a body frame
// (AC_Butterfly) with two wing frames (AC_ButterflyWing); one mesh instance draws the
// bodies with the body mesh and texture, a second one the wings (blended, both faces) with
// the inherited mesh and texture links. The inherited size is a percentage.
//
// Record "DS_ButterflyConstructor", version 2, after the class name and version: the body
// texture link and the body mesh link (String path, Int64 stamp each), UInt first extra,
// UInt second extra, Float wing scale (version 2 on), then the whole "DS_3D_Obj_Ctrl"
// record.
#pragma once

#include <cstdint>

#include "document/DS_ImageFileLink.h"
#include "document/DS_MeshFile.h"
#include "document/UINTSclaleTo.h"
#include "objects/models/DS_3D_Obj_Ctrl.h"

class DS_ButterflyConstructor : public DS_3D_Obj_Ctrl {
 public:
  static constexpr std::int32_t kVersion = 2;

  // One butterfly at size 100 with the common body, body texture and wing mesh.
  DS_ButterflyConstructor();
  // The model part, both body links, both extras (with scale and offset), the wing scale.
  DS_ButterflyConstructor(const DS_ButterflyConstructor& other);
  ~DS_ButterflyConstructor() override = default;

  void Write(DS_IOF_Virtual& stream) const override;
  // Items after the class name and version; a version below 2 (compared unsigned) has no
  // wing scale and keeps the current one.
  void ReadFields(DS_IOF_Virtual& stream, int version);

  // Instance 0 the bodies, instance 1 the wings (drawn blended on both faces).
  void BuildInstances(std::vector<MeshInstance>& instances) override;
  // Instance 0 draws every root, instance 1 every wing.
  void BindModels(const std::list<DS_Frame*>& models, std::vector<MeshInstance>& instances) override;
  // A body frame (AC_Butterfly) with its two wing frames.
  DS_Frame* CreateModel() override;
  DS_3D_Obj_Ctrl* Clone() const override { return new DS_ButterflyConstructor(*this); }

  DS_ImageFileLink bodyTexture;
  DS_MeshFile bodyMesh;
  // Kept in the record and in copies only.
  UINTSclaleTo<float> firstExtra{1.0f, 0.0f, 0u};
  UINTSclaleTo<float> secondExtra{1.0f, 0.0f, 0u};
  float wingScale = 1.0f;
};
