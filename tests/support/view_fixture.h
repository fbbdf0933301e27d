// A test with its own W x H view record made current for its run and dropped at its end.
#pragma once

#include <gtest/gtest.h>

#include "render/ViewMetrics.h"

namespace sw_test {

template <int W, int H>
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    metrics_.viewWidth = W;
    metrics_.viewHeight = H;
    UseViewMetrics(&metrics_);
  }
  void TearDown() override { UseViewMetrics(nullptr); }

  ViewMetrics metrics_;
};

}  // namespace sw_test
