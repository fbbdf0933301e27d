/*
 * Holds an effect-file link and the effect loaded from it, and saves or loads the link ahead of
 * the base sprite record.
 */
#include "objects/particles/DS_FXParticleSystemCtrl.h"

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"
#include "document/RecordHeader.h"

// The loaded effect reference is dropped explicitly on destruction.
DS_FXParticleSystemCtrl::~DS_FXParticleSystemCtrl() { effect.Reset(); }

void DS_FXParticleSystemCtrl::LoadEffect() {
  // Replaces any previous effect; without a manager the effect becomes empty.
  effect = CurrentResourceManager ? CurrentResourceManager->GetEffect(effectFile) : EffectRef();
}

void DS_FXParticleSystemCtrl::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_FXParticleSystemCtrl", kVersion);
  DS_FileLink3::Write(stream, effectFile);
  DS_BaseSpriteProp::WriteRecord(stream);
}

void DS_FXParticleSystemCtrl::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, static_cast<std::uint32_t>(ReadRecordHeader(stream)));
}

void DS_FXParticleSystemCtrl::ReadFields(DS_IOF_Virtual& stream, std::uint32_t) {
  // Same order as WriteRecord: the link, then the nested base record.
  DS_FileLink3::Read(stream, effectFile);
  DS_BaseSpriteProp::ReadRecord(stream);
}
