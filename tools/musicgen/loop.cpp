/*
 * Closes a loop by crossfading the buffer's trailing overlap onto its start, then cutting both
 * channels to the loop's length.
 */
#include "tools/musicgen/loop.h"

#include <algorithm>
#include <cmath>

namespace musicgen {

void CloseLoop(StereoBuffer& b, std::size_t overlap) {
  const std::size_t total = std::min(b.left.size(), b.right.size());
  if (overlap == 0 || total <= overlap) return;
  const std::size_t n = total - overlap;
  constexpr double kQuarterTurn = 1.57079632679489662;
  for (std::vector<float>* channel : {&b.left, &b.right}) {
    std::vector<float>& s = *channel;
    for (std::size_t i = 0; i < overlap; ++i) {
      // The gains sin a and cos a keep equal power, and at i = 0 the tail sample fully replaces
      // the start.
      const double a = kQuarterTurn * static_cast<double>(i) / static_cast<double>(overlap);
      s[i] = static_cast<float>(s[i] * std::sin(a) + s[n + i] * std::cos(a));
    }
    s.resize(n);
  }
}

}  // namespace musicgen
