/*
 * Particle operations shared by the kinds. Init sets a new particle's defaults and its size from
 * the description, and ParticleColour packs the description's alpha and tint scaled by the fade
 * phase. StepFadePhase bounces the phase between the description's limits and places a particle
 * anew when it fades out. The ParticleBounds tests compare a particle's position and half sizes
 * with the description's rectangle in view pixels.
 */
#include "objects/particles/Particle.h"

#include <cmath>
#include <cstdint>

#include "document/DS_DocResManager.h"
#include "document/RoundToInt.h"
#include "objects/particles/DS_BaseSpriteProp.h"
#include "objects/particles/ParticleKinds.h"
#include "objects/Random01.h"

namespace {

// The picture's height over width; 1 without a resource manager.
float PictureAspect(const DS_BaseSpriteProp& d) {
  if (!CurrentResourceManager) return 1.0f;
  return CurrentResourceManager->GetImageTextures(d.picture).aspect;
}

}  // namespace

void ParticleRecord::ResetMotion() {
  extraVelocity = D3DXVECTOR3();
  velocity = D3DXVECTOR3();
  position = D3DXVECTOR3();
}

void ParticleRecord::Init(const DS_BaseSpriteProp& d) {
  ResetMotion();
  vStart = 0.0f;
  vEnd = 1.0f;
  uStart = 0.0f;
  uEnd = 1.0f;
  aspect = PictureAspect(d);
  // An atlas frame is 1/n of the picture's width, so its height over width is n times larger; for
  // example, aspect 0.25 with 4 frames gives 1.
  if (d.atlas) aspect = aspect * static_cast<float>(d.AtlasFrames());
  xAxis = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
  yAxis = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  position = D3DXVECTOR3(100.0f, 100.0f, 0.0f);
  const float r = Random01();
  // The factor is uniform between the minimum and the maximum, and stays between them even when
  // the minimum is the larger value.
  sizeFactor = d.sizeFactorMin + r * (d.sizeFactorMax - d.sizeFactorMin);
  // This comes last because the half sizes depend on both the aspect and the size factor set
  // above.
  ParticleKinds::SetHalfSizesFromSize(d, *this);
}

D3DXVECTOR3 ParticleRecord::CornerPoint() const {
  return position - xAxis * halfWidth - yAxis * halfHeight;
}

void ParticleColour(const DS_BaseSpriteProp& d, ParticleRecord& p) {
  const float alpha = static_cast<float>(d.AlphaByte()) * p.fadePhase;
  // For example, alpha byte 200 at phase 0.5 gives 100. A phase above 1 can take the product past
  // 255, and the mask then wraps it modulo 256.
  const auto byte = static_cast<BYTE>(static_cast<std::uint32_t>(TruncToInt32(alpha)) & 0xFFu);
  p.colour = d.colour.ToD3DColor(byte);
}

void StepFadePhase(DS_BaseSpriteProp& d, ParticleRecord& p) {
  p.fadePhase = p.fadePhase + d.step * p.phaseRate;
  if (p.fadePhase < d.phaseMin) {
    // InitParticle runs first, so any phase it leaves is replaced by the minimum. Negating the
    // rate then turns the particle to fade in.
    d.InitParticle(p);
    p.fadePhase = d.phaseMin;
    p.phaseRate = -p.phaseRate;
  } else if (p.fadePhase > d.phaseMax) {
    p.fadePhase = d.phaseMax;
    p.phaseRate = -p.phaseRate;
  }
  ParticleColour(d, p);
}

D3DXVECTOR3 RandomPointInRectInset(const DS_ViewObjCtrl& d, const ParticleRecord& p) {
  return RandomPointInRectInset(d, p.halfWidth, p.halfHeight);
}

namespace ParticleBounds {

bool OutLeft(const DS_ViewObjCtrl& d, const ParticleRecord& p) {
  return d.GetLeftPixels() > p.position.x + std::fabs(p.halfWidth);
}
bool OutRight(const DS_ViewObjCtrl& d, const ParticleRecord& p) {
  return d.GetRightPixels() < p.position.x - std::fabs(p.halfWidth);
}
bool OutBottom(const DS_ViewObjCtrl& d, const ParticleRecord& p) {
  return d.GetBottomPixels() < p.position.y - std::fabs(p.halfHeight);
}
bool OutTop(const DS_ViewObjCtrl& d, const ParticleRecord& p) {
  return d.GetTopPixels() > p.position.y + std::fabs(p.halfHeight);
}
bool OutTopSimple(const DS_ViewObjCtrl& d, const ParticleRecord& p) {
  return d.GetTopPixels() > p.position.y - p.halfHeight;
}
bool OutBottomSimple(const DS_ViewObjCtrl& d, const ParticleRecord& p) {
  return d.GetBottomPixels() < p.position.y + p.halfHeight;
}
bool OutRightSimple(const DS_ViewObjCtrl& d, const ParticleRecord& p) {
  return d.GetRightPixels() < p.position.x + p.halfWidth;
}

}  // namespace ParticleBounds
