// Lamination field strength at the curve bounds, across the three curves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "engine/design_engine.h"
#include "engine/lamination_tables.h"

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

// The working-point search skips steps on the strength of the curves never falling: within a
// segment the slope is not negative, bounds rise, and the field strength just above a bound (on the
// next segment's line) is not below the one at the bound, each evaluated as LaminationH does.
TEST(LaminationH, CurvesNeverFall) {
  const struct {
    const char* name;
    std::span<const CurveSegment> curve;
  } curves[] = {{"DR530-50", kCurveDR530}, {"DR490-50", kCurveDR490}, {"general", kCurveGeneral}};
  const auto h = [](const CurveSegment& s, float b) {
    return static_cast<float>(s.k * static_cast<double>(b) + s.c);
  };
  for (const auto& [name, curve] : curves) {
    ASSERT_FALSE(curve.empty());
    EXPECT_EQ(curve.back().upper, std::numeric_limits<float>::infinity()) << name;
    for (std::size_t i = 0; i < curve.size(); ++i) {
      EXPECT_GE(curve[i].k, 0.0) << name << " segment " << i;
      if (i + 1 == curve.size()) break;
      const float bound = curve[i].upper;
      EXPECT_LT(bound, curve[i + 1].upper) << name << " segment " << i;
      const float above = std::nextafter(bound, std::numeric_limits<float>::infinity());
      EXPECT_LE(h(curve[i], bound), h(curve[i + 1], above)) << name << " at " << bound << " kGs";
    }
  }
}

// LaminationH finds the same segment as a walk upwards would, at and around every bound.
TEST(LaminationH, SegmentAtEveryBound) {
  DesignEngine engine;
  const struct {
    const char* grade;
    std::span<const CurveSegment> curve;
  } curves[] = {{"DR530-50", kCurveDR530}, {"DR490-50", kCurveDR490}, {"DR510-50", kCurveGeneral}};
  for (const auto& [grade, curve] : curves) {
    engine.design().material = grade;
    for (const CurveSegment& bound : curve) {
      if (std::isinf(bound.upper)) continue;
      for (const float b : {std::nextafter(bound.upper, -1.0f), bound.upper,
                            std::nextafter(bound.upper, 1e9f)}) {
        const CurveSegment* walked = &curve.back();
        for (const CurveSegment& s : curve) {
          if (b <= s.upper) {
            walked = &s;
            break;
          }
        }
        engine.design().Bquery = b;
        engine.LaminationH();
        EXPECT_EQ(engine.design().Hquery, static_cast<float>(walked->k * static_cast<double>(b) + walked->c))
            << grade << " at " << b << " kGs";
      }
    }
  }
}

}  // namespace
}  // namespace tessavar
