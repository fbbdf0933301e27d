// An electric discharge: a jagged glowing bolt between two points of the view. Each
// particle is one segment of the bolt. A new random path is made every tenth of a unit
// of local time and the drawn bolt morphs from the previous path towards it; each segment
// shows one of the two bolt variants of its picture, re-chosen at the flicker interval.
//
// Record "DS_DischargeFXConstructor", version 1: String name, Int version, Float x3
// start, Float x3 end, UInt jitter, ULong picture choice, UInt flicker, UInt morph, then
// the complete "DS_GlowEffectCtrl" record.
#pragma once

#include <cstdint>
#include <vector>

#include "document/MediaParamT.h"
#include "document/UINTSclaleTo.h"
#include "objects/pictures/DS_GlowEffectCtrl.h"
#include "platform/d3dx9/d3dx9math.h"

// One segment of a bolt path.
struct BoltPoint {
  D3DXVECTOR3 position;   // middle of the segment, view pixels
  D3DXVECTOR3 direction;  // normalised
  D3DXVECTOR3 cross;      // normalised, across the whole bolt, z = 0
  float length = 0.0f;    // view pixels
};

class DS_DischargeFXConstructor : public DS_GlowEffectCtrl {
 public:
  static constexpr std::int32_t kVersion = 1;
  // Resource ids in "common_res.dll": the effect and the two bolt pictures.
  static constexpr int kEffectId = 97;
  static constexpr int kSharpBoltId = 95;
  static constexpr int kSoftBoltId = 98;
  // Local time between two new paths.
  static constexpr float kPathInterval = 0.1f;

  // The module's discharge effect, bolts 50 pixels wide, screen composite, a pale cyan
  // bolt and a blue glow.
  DS_DischargeFXConstructor();
  DS_DischargeFXConstructor(const DS_DischargeFXConstructor& other);
  ~DS_DischargeFXConstructor() override;

  void Write(DS_IOF_Virtual& stream) const override;
  DS_DischargeFXConstructor* Clone() const override { return new DS_DischargeFXConstructor(*this); }
  // The owed paths (the render object's particles have just been made), the effect, the
  // bolt picture chosen by picture choice, then both textures.
  void LoadEffect() override;
  // Starts the segment count again; every tenth of local time the next path becomes the
  // previous one and a new next path is made.
  void OnFrame() override;
  // Both paths sized to the particle count and made anew. Every particle made remakes
  // them, so only the last particle's paths are ever seen: the paths are owed (the
  // generator moves past their draws at once) and made by SettlePaths from the same draws
  // before anything looks at them. A bolt of n segments thus costs n, not n x n.
  void InitParticle(ParticleRecord& particle) override;
  // Makes the owed paths from the draws kept for them; the generator stays where it is.
  void SettlePaths();
  // Places the particle whose turn it is on its segment of the morphing bolt.
  void UpdateParticle(ParticleRecord& particle) override;

  // A random jagged path from start to end over the path's points: each segment heads
  // towards the end, sheared sideways by up to the jitter (but the last), and takes an
  // equal share of the distance left.
  void GeneratePath(std::vector<BoltPoint>& path) const;

  // The fields after the class name and version, the nested glow record last.
  void ReadFields(DS_IOF_Virtual& stream, std::uint32_t version);

  MediaParamT<D3DXVECTOR3> start;
  MediaParamT<D3DXVECTOR3> end;
  UINTSclaleTo<float> jitter{0.01f, 0.0f, 50};
  MediaParamT<int> pictureChoice{1};  // non-zero: the sharp bolt, zero: the soft one
  UINTSclaleTo<float> flicker{-0.001f, 0.1f, 100};  // slide time between texture re-choices
  UINTSclaleTo<float> morph{0.1f, 0.0f, 50};  // path blend per unit of local time
  std::vector<BoltPoint> previousPath;
  std::vector<BoltPoint> nextPath;
  int segmentIndex = 0;
  float lastPathTime = 0.0f;
  // Paths owed by the last InitParticle: their size and the generator state their draws
  // start from.
  bool pathsOwed = false;
  unsigned owedSeed = 0;
  std::size_t owedSize = 0;
};
