#include "objects/screenfx/DS_BackgroundCopy.h"

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "slides/DS_2D_Light.h"
#include "document/RecordHeader.h"

DS_BackgroundCopy::DS_BackgroundCopy() {
  speed.SetScale(1.0f, 0.0f);
  speed.SetRaw(0);
  effectFile.SetKeyRaw(FileKey{u"common_res.dll", 75});
}

void DS_BackgroundCopy::Apply(DS_2D_Light& renderer) {
  if (!effect) return;
  const double w = renderer.GetImageWidth();
  const double h = renderer.GetImageHeight();
  const float offset[2] = {
      static_cast<float>(static_cast<double>(rectangle.extraA.Get()) / w + (shiftX.Get() != 0 ? 1.0 : 0.0)),
      static_cast<float>(static_cast<double>(rectangle.extraB.Get()) / h + (shiftY.Get() != 0 ? 1.0 : 0.0)),
  };
  effect.Get()->SetFloatArray("offset", offset, 2);
  ApplyCommon(renderer);
}

std::unique_ptr<DS_FX_Constructor> DS_BackgroundCopy::Clone() const {
  return std::make_unique<DS_BackgroundCopy>(*this);
}

void DS_BackgroundCopy::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_BackgroundCopy", 1);
  rectangle.Write(stream);
  stream.WriteULong(static_cast<std::uint32_t>(shiftY.Get()));
  stream.WriteULong(static_cast<std::uint32_t>(shiftX.Get()));
  DS_FX_Constructor::WriteRecord(stream);
}

void DS_BackgroundCopy::ReadFields(DS_IOF_Virtual& stream, std::int32_t) {
  rectangle.Read(stream);
  ReadParamRaw(stream, shiftY);
  ReadParamRaw(stream, shiftX);
  DS_FX_Constructor::ReadRecord(stream);
}
