/*
 * Fixes the numeric values and names of the states, including the zero default and the fatal path.
 */
#include "framework/attr/value_state.h"

#include <gtest/gtest.h>

namespace attr {
namespace {

TEST(ValueStateTest, NumbersAndText) {
  EXPECT_EQ(static_cast<int>(ValueState{}), 0);
  EXPECT_EQ(ValueState{}, ValueState::kNull);
  EXPECT_EQ(static_cast<int>(ValueState::kUnknown), 1);
  EXPECT_EQ(static_cast<int>(ValueState::kKnown), 2);
  EXPECT_EQ(String(ValueState::kNull), "null");
  EXPECT_EQ(String(ValueState::kUnknown), "unknown");
  EXPECT_EQ(String(ValueState::kKnown), "known");
}

TEST(ValueStateDeathTest, OtherNumbersAreAProgrammingFault) {
  // 3 is the first number past kKnown, so no case matches and the process dies with this text on
  // stderr.
  EXPECT_DEATH(String(static_cast<ValueState>(3)), "unhandled ValueState");
}

}  // namespace
}  // namespace attr
