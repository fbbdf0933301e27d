/*
 * Builds and animates the particles of a particle-system description. AttachOwner binds a listener
 * to the description's count; the listener rebuilds the sprite buffers and appends particle
 * records. Update steps the description's time and lets the description move each particle.
 * RebuildVertices writes four vertices and the texture ranges for each drawn sprite, stepping the
 * shared atlas frame as it goes.
 */
#include "objects/particles/ParticleGeomArray.h"

#include <algorithm>

#include "objects/particles/DS_ParticleSystemCtrl.h"
#include "platform/win32/crt.h"

namespace {
using CountListener = DS_FunLightCtrl<unsigned int, ParticleGeomArray>;
}

// Particles go before the count listener, then the buffers of the sprite array.
ParticleGeomArray::~ParticleGeomArray() = default;

void ParticleGeomArray::AttachOwner(DS_ParticleSystemCtrl* o) {
  owner = o;
  countListener.SetOwner(this);
  if (!owner) return;
  auto listener = std::make_unique<CountListener>(&owner->count, &ParticleGeomArray::OnCountChanged, this);
  CountListener* raw = countListener.Add(std::move(listener));
  // Running the listener once builds the buffers and particles for the current count.
  raw->OnChanged(nullptr);
}

void ParticleGeomArray::OnCountChanged(unsigned int n) {
  if (n == 0 || !owner) return;
  // The buffers are rebuilt for every nonzero n, but the particle list only grows.
  ReleaseVertexBuffer();
  CreateSprites(n);
  // A count beyond what the sprite buffers can address gets no buffers; making billions
  // of particles for it would only exhaust memory.
  const unsigned int wanted = std::min(n, kMaxSprites);
  while (particles.size() < wanted) {
    auto p = std::make_unique<ParticleRecord>();
    p->Init(*owner);
    // Each new particle starts fully visible, and a coin toss on rand picks whether its phase
    // first falls or rises.
    p->timer = 0.0f;
    p->fadePhase = 1.0f;
    const int r = rand();
    p->phaseRate = (r & 1) ? -owner->phaseRate : owner->phaseRate;
    ParticleColour(*owner, *p);
    // The reference is taken before the move; the record keeps its address because the vector
    // holds pointers. The particle is already in the list when the owner places it.
    ParticleRecord& added = *p;
    particles.push_back(std::move(p));
    owner->InitParticle(added);
  }
}

void ParticleGeomArray::Update(float t) {
  if (!owner) return;
  owner->StepTime(t);
  for (auto& p : particles) owner->UpdateParticle(*p);
}

void ParticleGeomArray::RebuildVertices() {
  if (!owner) return;
  const unsigned int count = owner->count.Get();
  // For example, a count above kMaxSprites leaves no buffers, so vertexCount / 4 differs from the
  // count and nothing is written.
  if (vertexCount / 4 != count) return;
  DX_V::PCT* v = Lock();
  if (!v) return;
  const bool flipV = owner->flipV.Get() != 0;
  const bool flipU = owner->flipU.Get() != 0;
  const float localTime = owner->localTime;
  const std::size_t n = std::min<std::size_t>(count, particles.size());
  for (std::size_t i = 0; i < n; ++i) {
    const ParticleRecord& p = *particles[i];
    const D3DXVECTOR3 c = p.CornerPoint();
    const D3DXVECTOR3 w = p.xAxis * (2.0f * p.halfWidth);
    const D3DXVECTOR3 h = p.yAxis * (2.0f * p.halfHeight);
    // Since y runs downwards, c is the top-left corner, so the vertex order is (L, B), (L, T), (R,
    // B), (R, T).
    const D3DXVECTOR3 corners[4] = {c + h, c, c + w + h, c + w};
    DX_V::PCT* q = v + 4 * i;
    for (int k = 0; k < 4; ++k) {
      q[k].x = corners[k].x;
      q[k].y = corners[k].y;
      q[k].z = corners[k].z;
      q[k].colour = p.colour;
    }
    float v0 = p.vStart, v1 = p.vEnd;
    if (flipV) std::swap(v0, v1);
    float u0 = p.uStart, u1 = p.uEnd;
    if (flipU) std::swap(u0, u1);
    if (owner->atlas) {
      const float frameWidth = 1.0f / static_cast<float>(owner->AtlasFrames());
      // A rate of 0 never switches; a negative rate switches at every sprite.
      const float rate = owner->atlasFrameRate;
      // For example, at rate 4 the frame changes once the local time is more than 0.25 past the
      // last switch. Because the switch time is then set to now, later sprites in the same pass
      // with a positive rate keep that frame. If the local time is found before the last switch,
      // the switch time restarts at 0.
      if (rate != 0.0f && localTime - atlasSwitchTime > 1.0f / rate) {
        atlasFrameIndex = owner->NextFrame(atlasFrameIndex);
        atlasSwitchTime = localTime;
      } else if (atlasSwitchTime > localTime) {
        atlasSwitchTime = 0.0f;
      }
      // For example, frame 2 of 4 spans u from 0.5 to 0.75. The atlas range replaces the
      // particle's own u range, so the flip is applied again here.
      u0 = static_cast<float>(atlasFrameIndex) * frameWidth;
      u1 = static_cast<float>(atlasFrameIndex + 1) * frameWidth;
      if (flipU) std::swap(u0, u1);
    }
    SetSpriteUV(static_cast<UINT>(i), u0, u1, v0, v1);
  }
  Unlock();
}
