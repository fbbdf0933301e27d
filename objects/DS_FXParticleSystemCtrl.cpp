/*
 * Writes a particle-effect control as its class name, a version, the effect file link and then the
 * base sprite properties, and reads them back in that order. ReadRecord consumes the name and
 * version before ReadFields, which ignores the version. LoadEffect resolves the link through the
 * current resource manager and leaves an empty effect when there is none.
 */
#include "objects/DS_FXParticleSystemCtrl.h"

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"

DS_FXParticleSystemCtrl::~DS_FXParticleSystemCtrl() { effect.Reset(); }

void DS_FXParticleSystemCtrl::LoadEffect() {
  effect = CurrentResourceManager ? CurrentResourceManager->GetEffect(effectFile) : EffectRef();
}

void DS_FXParticleSystemCtrl::WriteRecord(DS_IOF_Virtual& stream) const {
  stream.WriteString(u"DS_FXParticleSystemCtrl");
  stream.WriteInt(kVersion);
  DS_FileLink3::Write(stream, effectFile);
  DS_BaseSpriteProp::WriteRecord(stream);
}

void DS_FXParticleSystemCtrl::ReadRecord(DS_IOF_Virtual& stream) {
  std::u16string className;
  std::int32_t version = 0;
  stream.ReadString(className);
  stream.ReadInt(version);
  ReadFields(stream, static_cast<std::uint32_t>(version));
}

void DS_FXParticleSystemCtrl::ReadFields(DS_IOF_Virtual& stream, std::uint32_t) {
  DS_FileLink3::Read(stream, effectFile);
  DS_BaseSpriteProp::ReadRecord(stream);
}
