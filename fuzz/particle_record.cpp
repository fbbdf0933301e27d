// Feeds arbitrary bytes to the particle-system description's reader. A record that reads
// is written again, read back and written once more: both writes must be the same bytes.
// The description then makes its render object (no device here), which is updated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"
#include "objects/DS_ParticleSystemCtrl.h"
#include "objects/Particle.h"
#include "render/ViewMetrics.h"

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

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Read(FuzzKind& d, const std::uint8_t* data, std::size_t size, std::size_t* left) {
  ResourceBuffer buffer(data, size);
  DS_IOF_R<ResourceBuffer> in(&buffer);
  try {
    d.ReadRecord(in);
  } catch (const DocumentError&) {
    return false;
  }
  *left = in.Remaining();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ViewMetrics metrics = [] {
    ViewMetrics m;
    m.viewWidth = 640;
    m.viewHeight = 480;
    return m;
  }();
  UseViewMetrics(&metrics);

  FuzzKind d;
  std::size_t left = 0;
  if (!Read(d, data, size, &left)) return 0;

  DS_IOF_W first;
  d.Write(first);
  FuzzKind back;
  Check(Read(back, first.bytes().data(), first.bytes().size(), &left));
  Check(left == 0);
  DS_IOF_W second;
  back.Write(second);
  Check(second.bytes() == first.bytes());

  std::unique_ptr<DS_ABObj> object = d.CreateABObj();
  object->Activate();
  for (float t : {0.0f, 0.1f, 0.5f, 0.3f}) object->Update(t);
  return 0;
}
