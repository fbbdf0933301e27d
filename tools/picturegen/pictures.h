// Every picture the program and its resource module hold, and the scene's landscapes.
#pragma once

#include <string>
#include <vector>

#include "tools/picturegen/canvas.h"

namespace picturegen {

struct Picture {
  std::string file;   // name in the output folder
  bool alpha;         // written as RGBA (else RGB)
  Canvas (*paint)();
};

// The full set, in the order they are written.
const std::vector<Picture>& AllPictures();

}  // namespace picturegen
