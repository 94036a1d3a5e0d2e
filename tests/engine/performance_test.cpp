#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/engine_rig.h"

namespace tessavar::testing {
namespace {

// The sample motor after its winding design: rated torque 97500·2/3000 = 65 g·cm.
struct RatedMotor : ::testing::Test {
  void SetUp() override {
    FillSampleMotor(rig);
    rig.engine.DesignWinding();
  }
  EngineRig rig;
};

TEST_F(RatedMotor, ZeroTorqueMeansRatedTorque) {
  MotorDesign& d = rig.d();
  EXPECT_EQ(d.T2, 65.0f);
  // Values worked out by hand for this motor (64-bit formulas, 32-bit fields).
  EXPECT_FLOAT_EQ(d.CT, 129.739243f);
  EXPECT_FLOAT_EQ(d.T0, 15.3939018f);
  EXPECT_FLOAT_EQ(d.I0, 0.118652627f);
  EXPECT_FLOAT_EQ(d.n0, 3551.34229f);
  EXPECT_FLOAT_EQ(d.Ist, 1.00426745f);
  EXPECT_FLOAT_EQ(d.Tst, 288.208008f);
  EXPECT_FLOAT_EQ(d.I, 0.619657576f);
  EXPECT_FLOAT_EQ(d.n, 2219.37988f);
  EXPECT_FLOAT_EQ(d.eta, 0.19897905f);
  EXPECT_FLOAT_EQ(d.strayLossW, 0.2f);
}

TEST_F(RatedMotor, OneTimePartRerunsOnlyAtTheRatedTorqueExactly) {
  MotorDesign& d = rig.d();
  const float rated = 65.0f;
  struct Case {
    float t2;
    float strayAfter;  // the stray-loss box now reads 0.5
  };
  const Case cases[] = {
      {std::nextafter(rated, 100.0f), 0.2f},  // differs in the last bit: old one-time values
      {40.0f, 0.2f},
      {rated, 0.5f},                          // the rated torque re-reads the stray-loss box
  };
  for (const Case& c : cases) {
    rig.fields.SetText("TxtBing", "0.2");
    d.T2 = 0;
    rig.engine.CalcPerformancePoint();
    rig.fields.SetText("TxtBing", "0.5");
    d.T2 = c.t2;
    rig.engine.CalcPerformancePoint();
    EXPECT_FLOAT_EQ(d.strayLossW, c.strayAfter) << c.t2;
    EXPECT_EQ(d.T2, c.t2);
  }
}

TEST_F(RatedMotor, LowerLoadGivesLessCurrentMoreSpeed) {
  MotorDesign& d = rig.d();
  const float ratedI = d.I, ratedN = d.n;
  d.T2 = 10;
  rig.engine.CalcPerformancePoint();
  EXPECT_LT(d.I, ratedI);
  EXPECT_GT(d.n, ratedN);
  EXPECT_FLOAT_EQ(d.I, (15.3939018f + 10.0f) / 129.739243f);
}

TEST_F(RatedMotor, FailingStatementsKeepTheirTargets) {
  MotorDesign& d = rig.d();
  const float i = d.I, ist = d.Ist;
  d.CT = 0;
  d.N = 0;     // CT = 0 from now on: no current can be computed
  d.Rhot = 0;  // no starting current either
  d.T2 = 0;
  rig.engine.CalcPerformancePoint();
  EXPECT_EQ(d.CT, 0.0f);
  EXPECT_EQ(d.I, i);
  EXPECT_EQ(d.Ist, ist);
}

TEST_F(RatedMotor, NoInputPowerLeavesEfficiency) {
  MotorDesign& d = rig.d();
  d.Un = 0;  // P1 = 0
  d.eta = 0.42f;
  d.T2 = 30;
  rig.engine.CalcPerformancePoint();
  EXPECT_EQ(d.P1, 0.0f);
  EXPECT_EQ(d.eta, 0.42f);
}

}  // namespace
}  // namespace tessavar::testing
