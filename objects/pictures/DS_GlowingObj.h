// The render object of a glowing particle system. Each frame it lets its description
// renew its state, moves the particles and rewrites their sprites; it draws in three
// passes through the description's effect: the particles into a 512 x 512 glow map, the
// map composited over the picture drawn so far, then the particles themselves on top.
#pragma once

#include "objects/particles/ParticleGeomArray.h"
#include "render/DS_ABObj.h"
#include "render/RenderTargetPair.h"

class DS_GlowEffectCtrl;

class DS_GlowingObj : public DS_ABObj, public ParticleGeomArray {
 public:
  static constexpr UINT kGlowMapSize = 512;

  // Takes ownership of the description clone: makes its particles, loads its effect and
  // textures and, when the effect draws the glow, creates the glow map.
  explicit DS_GlowingObj(DS_GlowEffectCtrl* clone);
  ~DS_GlowingObj() override;

  void Render(DS_2D_Light& light) override;
  void RenderHandles(DS_2D_Light&, int) override {}
  // The description's OnFrame, time step and particle moves, then the sprites.
  void Update(float t) override;
  void Activate() override {}
  void SetActive(bool) override {}
  void Trigger(int) override {}
  // The composite draws the picture drawn so far; an object without an effect, without a
  // glow map or whose effect lacks the techniques of the glow draws no composite, so the
  // light keeps drawing the picture straight to its target.
  bool NeedsSceneTexture() override;
  bool HitTest(float, float) override { return false; }
  // Lets go of the glow map; the next Render after a device reset makes it again.
  void OnDeviceLost() override;

  // The geometry's owner as the glow description it is: the clone, owned by the DS_ABObj
  // part; null without one.
  DS_GlowEffectCtrl* GlowOwner() const;
  // Whether the glow map is there, making it first when it is not (after a device reset,
  // or when the device could not make it before).
  bool HasGlowMap();

  RenderTargetPair glowTarget;

 private:
  static constexpr const char* kGatherTechnique = "Blend_Max";
  static constexpr const char* kSpriteTechnique = "Common";

  // Whether the effect has both techniques of the glow: the gathering into the map and
  // the composite that the blend mode selects.
  bool DrawsGlow() const;
  // "Blend_Screen" for blend mode 1, otherwise "Blend_Normal".
  const char* CompositeTechnique() const;
};
