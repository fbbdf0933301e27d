#include "objects/pictures/DS_DischargeConstructor.h"

#include "document/DS_IOF_Virtual.h"
#include "document/RecordHeader.h"
#include "platform/win32/crt.h"

void DS_DischargeConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_DischargeConstructor", kVersion);
  DS_StatObjConstructor::WriteRecord(stream);
}

void DS_DischargeConstructor::ReadFields(DS_IOF_Virtual& stream, std::uint32_t) {
  DS_StatObjConstructor::ReadRecord(stream);
}

unsigned int DS_DischargeConstructor::NextFrame(unsigned int current) {
  const unsigned int n = AtlasFrames();
  if (n < 2) return 0;
  // The generator takes every value of 0..32767 within its period, so a frame other than
  // current always comes up.
  for (;;) {
    const unsigned int frame = static_cast<unsigned int>(rand()) % n;
    if (frame != current) return frame;
  }
}
