#include <gtest/gtest.h>

#include <cfloat>

#include "engine/checked.h"

namespace tessavar::testing {
namespace {

bool DivisionFails(double a, double b) {
  try {
    R(a) / R(b);
    return false;
  } catch (const StepFailure&) {
    return true;
  }
}

// A statement fails on a zero divisor of either sign (also 0/0) and on a quotient beyond the range;
// a tiny quotient that rounds to 0 is a result.
TEST(CheckedArithmetic, DivisionFailsOnZeroDivisorOrOverflowOnly) {
  struct Case {
    double a, b;
    bool fails;
  };
  const Case cases[] = {
      {1, 0, true},         {-1, 0, true},         {1, -0.0, true}, {0, 0, true},
      {DBL_MAX, 0.5, true}, {1e308, 1e-10, true},  {6, 3, false},   {0, -2, false},
      {1e-300, 1e300, false}, {-DBL_MAX, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(DivisionFails(c.a, c.b), c.fails) << c.a << " / " << c.b;
  EXPECT_EQ((R(6) / R(3)).v(), 2.0);
  EXPECT_EQ((R(1e-300) / R(1e300)).v(), 0.0);
}

}  // namespace
}  // namespace tessavar::testing
