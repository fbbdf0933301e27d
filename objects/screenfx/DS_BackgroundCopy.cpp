/*
 * Sets up a still screen effect (speed raw 0) on effect 75. On each Apply it passes the
 * rectangle's extra values as a shift in fractions of the picture to the shader, then runs the
 * common drawing.
 */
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
  // Without a loaded effect nothing is set or drawn.
  if (!effect) return;
  // The pixel shift as a share of the picture; a picture without a size (one that did not
  // load) gives no shift rather than a division by zero.
  auto share = [](double pixels, UINT size) { return size != 0 ? pixels / static_cast<double>(size) : 0.0; };
  // Example: extraA 64 on a 512-pixel-wide picture gives 0.125, or 1.125 when shiftX is nonzero.
  const float offset[2] = {
      static_cast<float>(share(rectangle.extraA.Get(), renderer.GetImageWidth()) + (shiftX.Get() != 0 ? 1.0 : 0.0)),
      static_cast<float>(share(rectangle.extraB.Get(), renderer.GetImageHeight()) + (shiftY.Get() != 0 ? 1.0 : 0.0)),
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
  // shiftY is written before shiftX; ReadFields reads them in the same order.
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
