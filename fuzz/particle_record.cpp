// Feeds arbitrary bytes to the particle-system description's reader. A record that reads
// is written again, read back and written once more: both writes must be the same bytes.
// The description then makes its render object (no device here), which is updated.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/record_round_trip.h"
#include "objects/particles/DS_ParticleSystemCtrl.h"
#include "objects/particles/Particle.h"

namespace {

// Spawns in the rectangle and fades, so the read values reach the particle operations.
class FuzzKind : public DS_ParticleSystemCtrl {
 public:
  DS_ParticleSystemCtrl* Clone() const override { return new FuzzKind(*this); }
  void InitParticle(ParticleRecord& p) override { p.position = RandomPointInRect(*this); }
  void UpdateParticle(ParticleRecord& p) override {
    p.position.y += step;
    StepFadePhase(*this, p);
    (void)ParticleBounds::OutBottom(*this, p);
  }
};

std::unique_ptr<FuzzKind> ReadKind(DS_IOF_Virtual& in) {
  auto d = std::make_unique<FuzzKind>();
  d->ReadRecord(in);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const RenderUnitScope view = fuzz::UseView(640, 480);

  std::unique_ptr<FuzzKind> d = fuzz::ReadAndCheckRecord(data, size, &ReadKind);
  if (!d) return 0;

  std::unique_ptr<DS_ABObj> object = d->CreateABObj();
  object->Activate();
  for (float t : {0.0f, 0.1f, 0.5f, 0.3f}) object->Update(t);
  return 0;
}
