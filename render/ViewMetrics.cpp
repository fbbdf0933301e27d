#include "render/ViewMetrics.h"

namespace {
ViewMetrics defaultMetrics;
}

ViewMetrics* TheViewMetrics = &defaultMetrics;

ViewMetrics* DefaultViewMetrics() { return &defaultMetrics; }

void UseViewMetrics(ViewMetrics* metrics) { TheViewMetrics = metrics ? metrics : &defaultMetrics; }
