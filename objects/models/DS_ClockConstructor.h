// An analogue wall clock showing the computer's local time: one mesh (common_res 70) drawn
// twice, with the dial texture (71) for the model roots and the hands texture (72) for the
// hand frames. The model root is scaled by the size and centred in the placement square;
// the hands turn about the clock's axle, which points at the viewer.
//
// Record "DS_ClockConstructor", version 1, after the class name and version: the placement
// rectangle (six ULongs: left, right, top, bottom, centre x, centre y), the hands texture
// link (String path, Int64 stamp), then the whole "DS_3D_Obj_Ctrl" record.
#pragma once

#include "document/ControlHolder.h"
#include "document/DS_ImageFileLink.h"
#include "document/MediaRectangle.h"
#include "objects/models/DS_3D_Obj_Ctrl.h"

class DS_ClockConstructor : public DS_3D_Obj_Ctrl {
 public:
  static constexpr std::int32_t kVersion = 1;

  // Size 400, centred in the current view, the clock mesh and its two textures.
  DS_ClockConstructor();
  // The model part, the placement values and the hands texture; no render object's
  // instances, a fresh texture listener.
  DS_ClockConstructor(const DS_ClockConstructor& other);
  ~DS_ClockConstructor() override = default;

  void Write(DS_IOF_Virtual& stream) const override;
  void ReadFields(DS_IOF_Virtual& stream, int version);

  // The placement square: corners (left, bottom), (left, top), (right, bottom), (right, top).
  ScreenQuad GetScreenQuad() const override;
  // Whether a back-buffer point lies in the placement square (edges included).
  bool HitTest(float x, float y) override;

  // Two instances of the clock mesh: 0 the dial with the texture link, 1 the hands with
  // the hands texture; both drawn blended on both faces.
  void BuildInstances(std::vector<MeshInstance>& instances) override;
  // Instance 0 draws every root, instance 1 every hand.
  void BindModels(const std::list<DS_Frame*>& models, std::vector<MeshInstance>& instances) override;
  // A root (AC_Static) with the hour hand and the minute hand (AC_ClockArrow).
  DS_Frame* CreateModel() override;
  int GetHandleState() override { return 1; }
  DS_3D_Obj_Ctrl* Clone() const override { return new DS_ClockConstructor(*this); }

  // The dial instance takes the new texture.
  void OnTextureChanged();

  // Left, right, top, bottom in view pixels; extraA and extraB the centre.
  MediaRectangle placement;
  DS_ImageFileLink handsTexture;
  // The render object's instances (not owned); null while there is none.
  std::vector<MeshInstance>* instances = nullptr;
  ControlHolder textureListener;
};
