#include "objects/pictures/DS_DischargeFXConstructor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "objects/particles/Particle.h"
#include "objects/Random01.h"
#include "document/RecordHeader.h"
#include "platform/win32/crt.h"
#include "render/DS_SpriteArrayT.h"

namespace {

// The generator's draws for one path of n points: two for every segment but the last.
std::uint64_t DrawsPerPath(std::size_t n) { return n == 0 ? 0 : 2 * (static_cast<std::uint64_t>(n) - 1); }

// Moves the generator past n draws at once: the step x -> a x + c (mod 2^32) composed
// with itself by squaring.
void SkipRandDraws(std::uint64_t n) {
  std::uint32_t a = 214013u, c = 2531011u;  // one step
  std::uint32_t ja = 1u, jc = 0u;           // the jump so far
  for (; n != 0; n >>= 1) {
    if (n & 1u) {
      ja = a * ja;
      jc = a * jc + c;
    }
    c = a * c + c;
    a = a * a;
  }
  ms_srand(ja * ms_randstate() + jc);
}

BoltPoint Between(const BoltPoint& a, const BoltPoint& b, float t) {
  BoltPoint m;
  m.position = a.position + (b.position - a.position) * t;
  m.direction = a.direction + (b.direction - a.direction) * t;
  m.cross = a.cross + (b.cross - a.cross) * t;
  m.length = a.length + (b.length - a.length) * t;
  return m;
}

}  // namespace

DS_DischargeFXConstructor::DS_DischargeFXConstructor() {
  effectFile.SetKeyRaw(FileKey{u"common_res.dll", kEffectId});
  size.SetRaw(50);
  blendMode.SetRaw(1);
  colour.SetRaw(0x00FFFFCCu);
  blendColour.SetRaw(0x00FF9900u);
}

DS_DischargeFXConstructor::DS_DischargeFXConstructor(const DS_DischargeFXConstructor& o)
    : DS_GlowEffectCtrl(o),
      start(o.start),
      end(o.end),
      jitter(o.jitter),
      pictureChoice(o.pictureChoice),
      flicker(o.flicker),
      morph(o.morph),
      previousPath(o.previousPath),
      nextPath(o.nextPath),
      segmentIndex(o.segmentIndex),
      lastPathTime(o.lastPathTime),
      pathsOwed(o.pathsOwed),
      owedSeed(o.owedSeed),
      owedSize(o.owedSize) {}

DS_DischargeFXConstructor::~DS_DischargeFXConstructor() = default;

void DS_DischargeFXConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_DischargeFXConstructor", kVersion);
  WriteParam(stream, start);
  WriteParam(stream, end);
  stream.WriteUInt(jitter.Get());
  stream.WriteULong(static_cast<std::uint32_t>(pictureChoice.Get()));
  stream.WriteUInt(flicker.Get());
  stream.WriteUInt(morph.Get());
  DS_GlowEffectCtrl::WriteRecord(stream);
}

void DS_DischargeFXConstructor::ReadFields(DS_IOF_Virtual& stream, std::uint32_t) {
  ReadParamRaw(stream, start);
  ReadParamRaw(stream, end);
  ReadParamNotify(stream, jitter);
  ReadParamRaw(stream, pictureChoice);
  ReadParamNotify(stream, flicker);
  ReadParamNotify(stream, morph);
  DS_GlowEffectCtrl::ReadRecord(stream);
}

void DS_DischargeFXConstructor::LoadEffect() {
  SettlePaths();
  picture.SetKey(FileKey{u"common_res.dll", pictureChoice.Get() != 0 ? kSharpBoltId : kSoftBoltId});
  DS_GlowEffectCtrl::LoadEffect();
}

void DS_DischargeFXConstructor::GeneratePath(std::vector<BoltPoint>& path) const {
  const std::size_t n = path.size();
  if (n == 0) return;
  const D3DXVECTOR3 s = start.Get(), e = end.Get();
  const D3DXVECTOR3 whole = e - s;
  const D3DXVECTOR3 across(whole.y, -whole.x, 0.0f);
  const float a = jitter.scaled();
  D3DXVECTOR3 p = s;
  for (std::size_t i = 0; i < n; ++i) {
    const D3DXVECTOR3 rem = e - p;
    const float len = std::sqrt(rem.x * rem.x + rem.y * rem.y + rem.z * rem.z);
    const float step = len / static_cast<float>(n - i);
    D3DXVECTOR3 dir = rem;
    if (i + 1 != n) {
      const float a1 = -a + Random01() * (2.0f * a);
      const float a2 = -a + Random01() * (2.0f * a);
      dir = D3DXVECTOR3(rem.x + a1 * rem.y, rem.y + a2 * rem.x, 2.0f * rem.z);
    }
    BoltPoint& point = path[i];
    D3DXVec3Normalize(&point.direction, &dir);
    D3DXVec3Normalize(&point.cross, &across);
    point.length = step;
    const D3DXVECTOR3 next = p + point.direction * step;
    point.position = (p + next) * 0.5f;
    p = next;
  }
}

void DS_DischargeFXConstructor::InitParticle(ParticleRecord&) {
  // A segment per particle; the geometry never holds more particles than sprites.
  owedSize = std::min<std::size_t>(count.Get(), kMaxSprites);
  owedSeed = ms_randstate();
  pathsOwed = true;
  SkipRandDraws(2 * DrawsPerPath(owedSize));
}

void DS_DischargeFXConstructor::SettlePaths() {
  if (!pathsOwed) return;
  pathsOwed = false;
  const unsigned resume = ms_randstate();
  ms_srand(owedSeed);
  previousPath.assign(owedSize, BoltPoint{});
  nextPath.assign(owedSize, BoltPoint{});
  GeneratePath(previousPath);
  GeneratePath(nextPath);
  ms_srand(resume);
}

void DS_DischargeFXConstructor::OnFrame() {
  SettlePaths();
  segmentIndex = 0;
  if (localTime - lastPathTime > kPathInterval) {
    lastPathTime = localTime;
    // The new path overwrites every point, so the old previous path's storage serves it.
    previousPath.swap(nextPath);
    GeneratePath(nextPath);
  }
}

void DS_DischargeFXConstructor::UpdateParticle(ParticleRecord& p) {
  SettlePaths();
  const float t = (localTime - lastPathTime) * morph.scaled();
  const auto i = static_cast<std::size_t>(segmentIndex);
  // Surplus particles (after the count went down) have no segment and stay where they are.
  if (segmentIndex >= 0 && i < previousPath.size() && i < nextPath.size()) {
    const BoltPoint b = Between(previousPath[i], nextPath[i], t);
    p.xAxis = b.direction;
    p.halfWidth = b.length * 0.5f;
    p.yAxis = b.cross;
    p.halfHeight = static_cast<float>(size.Get()) * 0.5f;
    p.extraVelocity = D3DXVECTOR3();
    p.velocity = D3DXVECTOR3();
    p.position = b.position;
  }

  // The picture holds two bolt variants one above the other; each segment shows one of
  // them, possibly upside down.
  const float now = lastTime;
  if (flicker.scaled() < now - p.timer) {
    p.timer = now;
    if (rand() % 2 == 0) {
      p.vStart = 0.5f;
      p.vEnd = 1.0f;
    } else {
      p.vStart = 0.0f;
      p.vEnd = 0.5f;
    }
    if (rand() % 2 != 0) std::swap(p.vStart, p.vEnd);
  }
  // The end caps of the picture show only at the bolt's two ends.
  const long long last = static_cast<long long>(count.Get()) - 1;
  p.uStart = segmentIndex == 0 ? 0.0f : 0.195f;
  p.uEnd = segmentIndex == last ? 1.0f : 0.805f;
  ++segmentIndex;
  ParticleColour(*this, p);
}
