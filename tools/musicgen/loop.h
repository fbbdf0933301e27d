// Sounds that play in a loop: the end is folded onto the start so that the wave goes on
// across the seam.
#pragma once

#include <cstddef>

#include "tools/musicgen/wav_writer.h"

namespace musicgen {

// The buffer holds a loop followed by `overlap` samples of what would come after it. Those
// samples are crossfaded (equal power, for uncorrelated sounds such as noise) onto the
// loop's start and then dropped: the loop's first sample is the one that followed its
// last, and the start's own sound takes over gradually. Does nothing when the buffer is
// not longer than the overlap.
void CloseLoop(StereoBuffer& buffer, std::size_t overlap);

}  // namespace musicgen
