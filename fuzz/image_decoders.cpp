// Feeds arbitrary bytes to the picture decoders; a decoded picture is also converted to
// a signed format at another size, as texture loading would.
#include <cstddef>
#include <cstdint>

#include "platform/d3dx9/image_convert.h"
#include "platform/d3dx9/image_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sw::image::Image img;
  if (FAILED(sw::image::DecodeImage(data, size, &img))) return 0;
  for (auto& level : img.levels) {
    if (size_t{level.width} * level.height > 4096) continue;
    auto dst = sw::image::MakeLevel(sw::image::PixelFormat::V8U8, level.width / 2 + 1,
                                    level.height + 1);
    sw::image::ConvertRect(sw::image::RectOf(img.format, level),
                           sw::image::RectOf(sw::image::PixelFormat::V8U8, dst));
  }
  return 0;
}
