// What every particle system shares: how many particles, their size, tint, transparency,
// fading, picture, texture-atlas animation, mirroring and blending. Kinds add how a
// particle starts (InitParticle) and how it moves each frame (UpdateParticle).
//
// Record "DS_BaseSpriteProp", version 6; unlike other descriptions the base record
// ("DS_ViewObjCtrl") comes first:
//   count; [versions 1-2: speed]; size; transparency; ULong blend mode; Int colour;
//   Float phase rate, phase minimum, phase maximum, size factor minimum, maximum;
//   version 1: Int n + n Resources (frames) + one Resource (second picture),
//   later: picture link, second picture link (String path, Int64 stamp each);
//   UInt extra count, Float extra value, UInt atlas frame count, Float atlas rate,
//   Bool atlas; version 1: Int n + n Float frame durations (end of record);
//   version 4+: ULong picture source; 5+: ULong flip V, flip U; 6+: ULong static picture.
#pragma once

#include <cstdint>
#include <vector>

#include "document/DS_ImageFileLink.h"
#include "document/DocResource.h"
#include "document/MediaColor.h"
#include "document/MediaParamT.h"
#include "document/UINTSclaleTo.h"
#include "objects/particles/DS_ViewObjCtrl.h"

struct ParticleRecord;

class DS_BaseSpriteProp : public DS_ViewObjCtrl {
 public:
  static constexpr std::int32_t kVersion = 6;
  // Picture source value for a multi-frame picture of a resource module.
  static constexpr unsigned int kModuleImage = 1;

  DS_BaseSpriteProp();
  // Every field by value: parameters with fresh observers and histories, the
  // transparency with its scale, both links, the version-1 pictures.
  DS_BaseSpriteProp(const DS_BaseSpriteProp& other);
  DS_BaseSpriteProp& operator=(const DS_BaseSpriteProp&) = delete;
  ~DS_BaseSpriteProp() override;

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }

  // Places a new or respawned particle; nothing here.
  virtual void InitParticle(ParticleRecord& particle);
  // Moves one particle by one step of the time base; nothing here.
  virtual void UpdateParticle(ParticleRecord& particle);
  // The atlas frame after current: (current + 1) mod atlas frame count.
  virtual unsigned int NextFrame(unsigned int current);

  // Writes version 6 with every item; the picture links are registered with the current
  // resource manager first so that their files go into the saved document.
  void WriteRecord(DS_IOF_Virtual& stream) const;
  void WriteFields(DS_IOF_Virtual& stream) const;
  void ReadRecord(DS_IOF_Virtual& stream);
  // Values are stored raw, except the transparency, whose observers are told of a new
  // value so that the alpha byte follows.
  void ReadFields(DS_IOF_Virtual& stream, std::uint32_t version);

  // The atlas frame count in use: a count of 0 counts as one frame.
  unsigned int AtlasFrames() const { return atlasFrameCount == 0 ? 1u : atlasFrameCount; }
  // The alpha byte: trunc(255 - 2.55 x transparency), low 8 bits.
  unsigned char AlphaByte() const { return transparency.scaled(); }

  MediaParamT<unsigned int> count{1};
  MediaParamT<unsigned int> size{0};  // longer side of a particle at size factor 1
  UINTSclaleTo<unsigned char> transparency{-2.55f, 255.0f, 0};  // percent
  MediaParamT<int> blendMode{0};  // 0 alpha blending, otherwise additive
  MediaColor colour{0x00FFFFFFu};  // red in the low byte
  float phaseRate = 0.0f;
  float phaseMin = 0.0f;
  float phaseMax = 1.0f;
  float sizeFactorMin = 1.0f;
  float sizeFactorMax = 1.0f;
  DS_ImageFileLink picture;
  DS_ImageFileLink secondPicture;
  unsigned int extraCount = 1;  // persisted only
  float extraValue = 0.0f;      // persisted only
  unsigned int atlasFrameCount = 1;
  float atlasFrameRate = 0.0f;  // atlas frames per unit of local time
  bool atlas = false;           // the picture is a horizontal strip of equal frames
  unsigned int pictureSource = 0;
  MediaParamT<int> flipV{0};
  MediaParamT<int> flipU{0};
  MediaParamT<int> staticPicture{0};  // rewrite vertices only when the picture frame changes
  std::vector<float> v1Durations;
  std::vector<DocResource> v1Frames;
  DocResource v1SecondPicture;
};
