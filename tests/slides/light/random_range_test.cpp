// Random values in a range follow the runtime generator's fixed sequence, in float.
#include <gtest/gtest.h>

#include "platform/win32/crt.h"
#include "slides/DS_2D_Light.h"

namespace {

TEST(RandomInRange, ScalesTheKnownSequenceIntoTheRange) {
  ResetRandForTesting();  // the sequence starts 41, 18467, 6334, 26500
  EXPECT_FLOAT_EQ(RandomInRange(0, 32767), 41.0f);
  EXPECT_FLOAT_EQ(RandomInRange(-1, 1), -1 + 18467.0f / 32767 * 2);
  EXPECT_FLOAT_EQ(RandomInRange(10, 10), 10.0f);
  EXPECT_FLOAT_EQ(RandomInRange(5, 3), 5 + 26500.0f / 32767 * -2);
  ResetRandForTesting();
}

}  // namespace
