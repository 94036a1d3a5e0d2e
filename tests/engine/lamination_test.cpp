// Lamination field strength at the curve bounds, across the three curves.
#include <gtest/gtest.h>

#include <string>

#include "engine/design_engine.h"

namespace tessavar {
namespace {

struct CurveCase {
  const char* grade;
  float bKgs;
  double hExpected;  // A/cm, from the published curve
};

// Expected values are the tabulated H at a bound, or the bound's line a step inside the segment.
const CurveCase kCurveCases[] = {
    // No flux: the first segment's constant.
    {"DR530-50", 0.0f, 1.834},
    {"DR490-50", 0.0f, 1.85},
    {"DR510-50", 0.0f, 1.853},
    // A bound belongs to the segment below it; just above it the next line starts lower down.
    {"DR530-50", 11.0f, 6.615},
    {"DR530-50", 11.05f, 6.902},
    {"DR530-50", 12.0f, 8.8},
    {"DR490-50", 12.0f, 6.1},
    {"DR510-50", 12.0f, 6.52},
    // The general curve's one flat segment.
    {"DR510-50", 14.45f, 15.5},
    // End of the fine range and the open last segment.
    {"DR530-50", 18.7f, 189},
    {"DR490-50", 18.7f, 155},
    {"DR510-50", 18.7f, 165},
    {"DR530-50", 20.0f, 206.6},
    {"DR490-50", 20.0f, 170.4},
    {"DR510-50", 20.0f, 180.4},
    // Below the first bound the line goes on: no clamp at 0.
    {"DR530-50", -5.0f, 1.634},
    // Wide segments of the two special curves.
    {"DR490-50", 10.6f, 2.9740000152588 + 0.08 * 10.6f},
    {"DR490-50", 10.65f, 4.26 + 0.1 * (10.65f - 10.7f)},
};

TEST(LaminationH, FieldStrengthAtCurveBounds) {
  DesignEngine engine;
  for (const CurveCase& c : kCurveCases) {
    engine.design().material = c.grade;
    engine.design().Bquery = c.bKgs;
    engine.LaminationH();
    EXPECT_FLOAT_EQ(engine.design().Hquery, static_cast<float>(c.hExpected))
        << c.grade << " at " << c.bKgs << " kGs";
  }
}

// Grades other than the two with their own curve share the general curve, point for point.
TEST(LaminationH, OtherGradesFollowTheGeneralCurve) {
  DesignEngine general;
  DesignEngine other;
  general.design().material = "DR510-50";
  other.design().material = "DR225-35";
  for (float b = -1.0f; b < 21.0f; b += 0.05f) {
    general.design().Bquery = b;
    other.design().Bquery = b;
    general.LaminationH();
    other.LaminationH();
    EXPECT_EQ(general.design().Hquery, other.design().Hquery) << b;
  }
}

// An unknown text (the lookup itself never refuses one) also falls to the general curve, and a value
// whose line leaves the 32-bit range leaves H at 0 instead of failing the run.
TEST(LaminationH, UnknownTextAndHugeFluxDensity) {
  DesignEngine engine;
  engine.design().material = "dr530-50";  // case matters
  engine.design().Bquery = 12.0f;
  engine.LaminationH();
  EXPECT_FLOAT_EQ(engine.design().Hquery, 6.52f);

  engine.design().material = "DR530-50";
  engine.design().Bquery = 3.0e38f;
  engine.LaminationH();
  EXPECT_EQ(engine.design().Hquery, 0.0f);
}

}  // namespace
}  // namespace tessavar
