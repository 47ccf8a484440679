/*
 * Checks each step of the tone table against its formula, then both end divisors against fixed
 * numbers.
 */
#include "driver/tone.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(Tone, FiftyOneStepsFrom500To1000Hz) {
  const auto steps = tone_steps();
  ASSERT_EQ(steps.size(), 51u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].hz, 500 + 10 * i);
    EXPECT_EQ(steps[i].divisor, 1193181 / steps[i].hz);
  }
  // The division drops the fraction: 1193181 / 500 is 2386.36, kept as 2386.
  EXPECT_EQ(steps.front().divisor, 2386u);
  EXPECT_EQ(steps.back().divisor, 1193u);
}

}  // namespace
}  // namespace tq
