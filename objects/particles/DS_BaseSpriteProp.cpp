/*
 * Saves and loads the settings every particle kind shares and provides no-op particle hooks.
 * Copying duplicates every field; assignment is deleted.
 */
#include "objects/particles/DS_BaseSpriteProp.h"

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"
#include "document/DocStreamValues.h"
#include "document/MediaParamIO.h"
#include "objects/particles/Particle.h"
#include "document/RecordHeader.h"

DS_BaseSpriteProp::DS_BaseSpriteProp() = default;

// colour is rebuilt from its value rather than copy-constructed.
DS_BaseSpriteProp::DS_BaseSpriteProp(const DS_BaseSpriteProp& o)
    : DS_ViewObjCtrl(o),
      count(o.count),
      size(o.size),
      transparency(o.transparency),
      blendMode(o.blendMode),
      colour(o.colour.Get()),
      phaseRate(o.phaseRate),
      phaseMin(o.phaseMin),
      phaseMax(o.phaseMax),
      sizeFactorMin(o.sizeFactorMin),
      sizeFactorMax(o.sizeFactorMax),
      picture(o.picture),
      secondPicture(o.secondPicture),
      extraCount(o.extraCount),
      extraValue(o.extraValue),
      atlasFrameCount(o.atlasFrameCount),
      atlasFrameRate(o.atlasFrameRate),
      atlas(o.atlas),
      pictureSource(o.pictureSource),
      flipV(o.flipV),
      flipU(o.flipU),
      staticPicture(o.staticPicture),
      v1Durations(o.v1Durations),
      v1Frames(o.v1Frames),
      v1SecondPicture(o.v1SecondPicture) {}

DS_BaseSpriteProp::~DS_BaseSpriteProp() = default;

// Both hooks do nothing here; particle kinds override them.
void DS_BaseSpriteProp::InitParticle(ParticleRecord&) {}
void DS_BaseSpriteProp::UpdateParticle(ParticleRecord&) {}

// Example: 4 frames, current 3 gives 0. A count of 0 counts as 1, so the result is always 0.
unsigned int DS_BaseSpriteProp::NextFrame(unsigned int current) { return (current + 1u) % AtlasFrames(); }

void DS_BaseSpriteProp::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_BaseSpriteProp", kVersion);
  WriteFields(stream);
}

void DS_BaseSpriteProp::WriteFields(DS_IOF_Virtual& stream) const {
  // Registration comes before the links are written, so the picture files go into the saved
  // document; it is skipped without a manager.
  if (CurrentResourceManager) {
    CurrentResourceManager->RegisterImageForSave(picture);
    CurrentResourceManager->RegisterImageForSave(secondPicture);
  }
  // The base record is written first, before this class's own items.
  DS_ViewObjCtrl::WriteRecord(stream);
  stream.WriteUInt(count.Get());
  stream.WriteUInt(size.Get());
  stream.WriteUInt(transparency.Get());
  stream.WriteULong(static_cast<std::uint32_t>(blendMode.Get()));
  stream.WriteInt(static_cast<std::int32_t>(colour.Get()));
  stream.WriteFloat(phaseRate);
  stream.WriteFloat(phaseMin);
  stream.WriteFloat(phaseMax);
  stream.WriteFloat(sizeFactorMin);
  stream.WriteFloat(sizeFactorMax);
  DS_FileLink3::Write(stream, picture);
  DS_FileLink3::Write(stream, secondPicture);
  stream.WriteUInt(extraCount);
  stream.WriteFloat(extraValue);
  stream.WriteUInt(atlasFrameCount);
  stream.WriteFloat(atlasFrameRate);
  stream.WriteBool(atlas);
  stream.WriteULong(pictureSource);
  stream.WriteULong(static_cast<std::uint32_t>(flipV.Get()));
  stream.WriteULong(static_cast<std::uint32_t>(flipU.Get()));
  stream.WriteULong(static_cast<std::uint32_t>(staticPicture.Get()));
}

void DS_BaseSpriteProp::ReadRecord(DS_IOF_Virtual& stream) {
  // The version read from the header chooses which items follow.
  ReadFields(stream, static_cast<std::uint32_t>(ReadRecordHeader(stream)));
}

void DS_BaseSpriteProp::ReadFields(DS_IOF_Virtual& stream, std::uint32_t version) {
  DS_ViewObjCtrl::ReadRecord(stream);
  ReadParamRaw(stream, count);
  // Only versions 1 and 2 store speed; later records go straight to size.
  if (version == 1 || version == 2) ReadParamRaw(stream, speed);
  ReadParamRaw(stream, size);
  // Uses notify rather than raw so transparency's observers update the alpha byte.
  ReadParamNotify(stream, transparency);
  ReadParamRaw(stream, blendMode);
  ReadParamRaw(stream, colour);
  stream.ReadFloat(phaseRate);
  stream.ReadFloat(phaseMin);
  stream.ReadFloat(phaseMax);
  stream.ReadFloat(sizeFactorMin);
  stream.ReadFloat(sizeFactorMax);
  // Version 1 stores resources, not links, so picture and secondPicture keep their current values.
  if (version == 1) {
    ReadDocResourceList(stream, v1Frames);
    v1SecondPicture = DocResource::ReadNamed(stream);
  } else {
    DS_FileLink3::Read(stream, picture);
    DS_FileLink3::Read(stream, secondPicture);
  }
  stream.ReadUInt(extraCount);
  stream.ReadFloat(extraValue);
  stream.ReadUInt(atlasFrameCount);
  stream.ReadFloat(atlasFrameRate);
  stream.ReadBool(atlas);
  // A version-1 record ends with the durations; pictureSource, flips and staticPicture keep their
  // values.
  if (version == 1) {
    ReadFloatVector(stream, v1Durations);
    return;
  }
  // Version 3 has nothing after atlas; each later version appends items, which are read only when
  // present.
  if (version >= 4) stream.ReadULong(pictureSource);
  if (version >= 5) {
    ReadParamRaw(stream, flipV);
    ReadParamRaw(stream, flipU);
  }
  if (version >= 6) ReadParamRaw(stream, staticPicture);
}
