// What a texture's pixels were made from, for textures that share them (gl_resources.h):
// the source bytes and the arguments that made pixels of them.
#pragma once

#include "platform/content_key.h"

namespace sw::d3d9 {

using TextureContentKey = sw::ContentKey;

}  // namespace sw::d3d9
