#include "engine/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/engine/engine_rig.h"

namespace tessavar::testing {
namespace {

// The sample motor after its winding design, ready for rated points with any factors.
struct CalibratedMotor : ::testing::Test {
  void SetUp() override {
    FillSampleMotor(rig);
    rig.engine.DesignWinding();
  }
  // The rated run with these factors; returns the record.
  MotorDesign& RatedWith(const CalibrationFactors& f) {
    rig.engine.SetCalibration(f);
    rig.d().T2 = 0;
    rig.engine.CalcPerformancePoint();
    return rig.d();
  }
  ModelConstants ClassicConstants() { return ModelConstants::Of(RatedWith({})); }
  // What a bench would measure on a motor that follows the engine with these factors: no-load,
  // stall and load points up to 20 % of the starting torque, at the rated voltage. The classic
  // speed falls to zero well before the starting torque, so only points that still turn count.
  Measurements BenchPoints(const CalibrationFactors& f) {
    MotorDesign& d = RatedWith(f);
    Measurements m;
    m.U = d.Un;
    m.points.push_back({0, d.n0, d.I0});
    m.points.push_back({d.Tst, 0, d.Ist});
    const float tst = d.Tst;
    const float n0 = d.n0;
    for (double share : {0.02, 0.05, 0.1, 0.2}) {
      d.T2 = static_cast<float>(share * tst);
      rig.engine.CalcPerformancePoint();
      if (d.n > 0.05f * n0) m.points.push_back({d.T2, d.n, d.I});
    }
    EXPECT_GE(m.points.size(), 4u);
    return m;
  }
  EngineRig rig;
};

const CalibrationFactors kKnownFactors[] = {
    {1.0, 1.0, 1.0, 0.0, 1.0},
    {1.1, 0.8, 1.3, 0.4, 1.5},
    {0.85, 1.25, 0.7, -0.3, 0.6},
    {1.4, 0.6, 2.0, 1.0, 2.5},
};

TEST_F(CalibratedMotor, DefaultFactorsLeaveTheClassicPointUntouched) {
  const MotorDesign classic = RatedWith({});
  // A factor of exactly 1 (and an added 0 V) is not applied at all; one of 1 + 1e-7 is.
  const MotorDesign again = RatedWith(CalibrationFactors{});
  for (float MotorDesign::*field : {&MotorDesign::CT, &MotorDesign::p0, &MotorDesign::I0, &MotorDesign::n0,
                                     &MotorDesign::Ist, &MotorDesign::Tst, &MotorDesign::I, &MotorDesign::n,
                                     &MotorDesign::eta}) {
    EXPECT_EQ(classic.*field, again.*field);
  }
  EXPECT_NE(RatedWith({1.0 + 1e-6, 1, 1, 0, 1}).Tst, classic.Tst);
}

// The model of the fit and the engine compute the same performance with the same factors.
TEST_F(CalibratedMotor, ModelAgreesWithTheEngine) {
  const ModelConstants classic = ClassicConstants();
  for (const CalibrationFactors& f : kKnownFactors) {
    const MotorDesign& d = RatedWith(f);
    const CalibratedModel model(classic, f);
    EXPECT_NEAR(model.I0(), d.I0, 1e-6 * d.I0);
    EXPECT_NEAR(model.SpeedAt(d.I0, d.Un), d.n0, 1e-5 * d.n0);
    EXPECT_NEAR(model.Ist(d.Un), d.Ist, 1e-6 * d.Ist);
    EXPECT_NEAR(model.Tst(d.Un), d.Tst, 1e-6 * d.Tst);
    const ModelPoint rated = model.PointAt(d.T2, d.Un);
    EXPECT_NEAR(rated.I, d.I, 1e-6 * d.I);
    EXPECT_NEAR(rated.n, d.n, 1e-5 * std::fabs(d.n));
    EXPECT_NEAR(rated.AJ, d.AJ, 1e-5 * d.AJ);
  }
}

TEST_F(CalibratedMotor, KnownFactorsAreRecovered) {
  const ModelConstants classic = ClassicConstants();
  for (const CalibrationFactors& f : kKnownFactors) {
    const Measurements m = BenchPoints(f);
    const CalibrationResult r = Calibrate(classic, m);
    ASSERT_TRUE(r.factors) << r.refusal;
    for (std::size_t i = 0; i < kFactorNames.size(); ++i) {
      EXPECT_NEAR(FactorByIndex(*r.factors, i), FactorByIndex(f, i), 1e-3) << kFactorNames[i];
    }
    // The calibrated model passes through every point.
    for (const PointResidual& p : r.residuals) {
      EXPECT_LT(std::fabs(p.errorFirst), 1e-4);
      EXPECT_LT(std::fabs(p.errorI), 1e-4);
    }
  }
}

TEST_F(CalibratedMotor, OnePercentNoiseIsRecoveredWithinAFewPercent) {
  const ModelConstants classic = ClassicConstants();
  std::mt19937 random(20240314);
  std::uniform_real_distribution<double> noise(-0.01, 0.01);
  for (const CalibrationFactors& f : kKnownFactors) {
    Measurements m = BenchPoints(f);
    for (MeasuredPoint& p : m.points) {
      p.T *= 1 + noise(random);
      p.n *= 1 + noise(random);
      p.I *= 1 + noise(random);
    }
    const CalibrationResult r = Calibrate(classic, m);
    ASSERT_TRUE(r.factors) << r.refusal;
    for (std::size_t i = 0; i < kFactorNames.size(); ++i) {
      const double want = FactorByIndex(f, i);
      const double got = FactorByIndex(*r.factors, i);
      // The added brush drop is in volts: a few percent of the supply.
      const double allowed = kFactorNames[i] == "ujb" ? 0.04 * m.U : 0.04 * want;
      EXPECT_NEAR(got, want, allowed) << kFactorNames[i];
    }
    EXPECT_LT(r.rmsError, 0.02);
  }
}

TEST_F(CalibratedMotor, AFactorBeyondItsBoundStopsOnTheBound) {
  const ModelConstants classic = ClassicConstants();
  // A motor with four times the no-load loss of the design: p0 ends on 3 and the others absorb the rest.
  const Measurements m = BenchPoints({1, 1, 1, 0, 4.0});
  const CalibrationResult r = Calibrate(classic, m);
  ASSERT_TRUE(r.factors) << r.refusal;
  EXPECT_EQ(r.factors->p0, kMaxScale);
  EXPECT_TRUE(r.atBound[4]);
  for (std::size_t i = 0; i < kFactorNames.size(); ++i) {
    EXPECT_GE(FactorByIndex(*r.factors, i), i == 3 ? -classic.ujb : kMinScale);
    EXPECT_LE(FactorByIndex(*r.factors, i), i == 3 ? m.U / 2 : kMaxScale);
  }
  EXPECT_GT(r.rmsError, 1e-3);
}

// Points that cannot be calibrated on are refused with the reason, before any fitting.
TEST(CalibrationRefusal, NamesTheFault) {
  const MeasuredPoint noLoad{0, 3500, 0.12}, stall{290, 0, 1.0}, load1{50, 2500, 0.5}, load2{100, 1500, 0.8};
  struct Case {
    const char* what;
    Measurements m;
    const char* says;
  } cases[] = {
      {"no voltage", {0, {noLoad, stall, load1}}, "测量电压 U 必须大于 0"},
      {"no stall point", {12, {noLoad, load1, load2}}, "缺少堵转点"},
      {"stall and one point", {12, {stall, load1}}, "测量点太少"},
      {"two no-load points", {12, {noLoad, stall, noLoad}}, "空载点（T = 0）只能有一个，第 3 点"},
      {"two stall points", {12, {noLoad, stall, load1, stall}}, "堵转点（n = 0）只能有一个，第 4 点"},
      {"no-load above stall", {12, {{0, 3500, 1.2}, stall, load1}}, "空载电流 1.2 A 不小于堵转电流 1 A"},
      {"negative speed", {12, {noLoad, stall, {50, -10, 0.5}}}, "第 3 点：转矩、转速和电流都不能为负"},
      {"zero current", {12, {noLoad, stall, {50, 2500, 0}}}, "第 3 点：电流必须大于 0"},
      {"torque and speed zero", {12, {noLoad, stall, {0, 0, 0.5}}}, "第 3 点：转矩和转速不能同时为 0"},
      {"load above stall torque", {12, {noLoad, stall, {300, 100, 0.9}}}, "第 3 点的转矩不小于堵转转矩"},
      {"load faster than no load", {12, {noLoad, stall, {50, 3600, 0.5}}}, "第 3 点的转速不小于空载转速"},
      {"falling current", {12, {noLoad, stall, load1, {100, 1500, 0.4}}}, "第 4 点的转矩比第 3 点大"},
  };
  for (const Case& c : cases) {
    const std::string why = CheckMeasurements(c.m);
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    ModelConstants anyDesign;
    const CalibrationResult r = Calibrate(anyDesign, c.m);
    EXPECT_FALSE(r.factors) << c.what;
    EXPECT_EQ(r.refusal, why) << c.what;
  }
  EXPECT_EQ(CheckMeasurements({12, {noLoad, stall, load1}}), "");
  EXPECT_EQ(CheckMeasurements({12, {stall, load1, load2}}), "");
  // Good points, but no rated point computed for the design: nothing to calibrate.
  const CalibrationResult r = Calibrate(ModelConstants{}, {12, {noLoad, stall, load1}});
  EXPECT_FALSE(r.factors);
  EXPECT_NE(r.refusal.find("请先完成一次设计计算"), std::string::npos) << r.refusal;
}

TEST_F(CalibratedMotor, PointsAtOneTorqueOnlyAreRefused) {
  const MeasuredPoint stall{280, 0, 1.0}, load{50, 2500, 0.5};
  const CalibrationResult r = Calibrate(ClassicConstants(), {12, {stall, load, load}});
  EXPECT_FALSE(r.factors);
  EXPECT_NE(r.refusal.find("不足以确定全部五个校准系数"), std::string::npos) << r.refusal;
}

TEST(CalibrationFactorText, ReadsAndRefuses) {
  CalibrationFactors f;
  std::string error;
  EXPECT_TRUE(SetFactorText(f, "phi", "1.05", &error));
  EXPECT_TRUE(SetFactorText(f, "ujb", " -0.25 ", &error));
  EXPECT_EQ(f, (CalibrationFactors{1.05, 1, 1, -0.25, 1}));
  EXPECT_EQ(FactorLines(f), "cal.phi=1.05\ncal.ujb=-0.25\n");
  EXPECT_EQ(FactorLines({}), "");
  struct Bad {
    const char* name;
    const char* value;
    const char* says;
  } bad[] = {
      {"flux", "1", "unknown factor \"cal.flux\""},
      {"r", "abc", "cal.r must be a number, not \"abc\""},
      {"r", "", "cal.r must be a number"},
      {"ct", "3.5", "cal.ct must lie between 0.3 and 3"},
      {"p0", "0.1", "cal.p0 must lie between 0.3 and 3"},
      {"ujb", "inf", "cal.ujb must be a number"},
  };
  for (const Bad& b : bad) {
    error.clear();
    EXPECT_FALSE(SetFactorText(f, b.name, b.value, &error)) << b.name;
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
  EXPECT_EQ(f, (CalibrationFactors{1.05, 1, 1, -0.25, 1}));
}

}  // namespace
}  // namespace tessavar::testing
