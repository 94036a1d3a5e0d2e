#include "engine/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>

#include "engine/calibration_chart.h"
#include "engine/recording_surface.h"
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
  // stall and four load points, at the rated voltage. The classic load current reaches the starting
  // current well before the starting torque (its torque constant is not the starting torque's), and
  // no bench reads a load current above the stall current: the load points stay below that torque.
  Measurements BenchPoints(const CalibrationFactors& f) {
    MotorDesign& d = RatedWith(f);
    Measurements m;
    const double U = d.Un;
    m.points.push_back({U, 0, d.n0, d.I0});
    m.points.push_back({U, d.Tst, 0, d.Ist});
    const double top = std::min<double>(d.Tst, d.Ist * d.CT - d.T0);
    const float n0 = d.n0;
    for (double share : {0.1, 0.3, 0.5, 0.7}) {
      d.T2 = static_cast<float>(share * top);
      rig.engine.CalcPerformancePoint();
      if (d.n > 0.05f * n0) m.points.push_back({U, d.T2, d.n, d.I});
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
      const double allowed = kFactorNames[i] == "ujb" ? 0.04 * m.points[0].U : 0.04 * want;
      EXPECT_NEAR(got, want, allowed) << kFactorNames[i];
    }
    EXPECT_LT(r.rmsPercent, 2);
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
    EXPECT_LE(FactorByIndex(*r.factors, i), i == 3 ? m.points[0].U / 2 : kMaxScale);
  }
  EXPECT_GT(r.rmsPercent, 0.1);
}

// Points that cannot be calibrated on are refused with the reason, naming the point, before any fitting.
TEST(CalibrationRefusal, NamesTheFault) {
  const MeasuredPoint noLoad{12, 0, 3500, 0.12}, stall{12, 290, 0, 1.0}, load1{12, 50, 2500, 0.5},
      load2{12, 100, 1500, 0.8}, load3{12, 150, 1000, 0.9}, load4{12, 20, 3000, 0.3};
  const auto at = [](MeasuredPoint p, double U) {
    p.U = U;
    return p;
  };
  struct Case {
    const char* what;
    Measurements m;
    const char* says;
  } cases[] = {
      {"nothing", {{}}, "没有测量点"},
      {"no voltage", {{at(noLoad, 0), stall, load1}}, "第 1 点：测量电压 U 必须大于 0"},
      {"no stall point", {{noLoad, load1, load2, load3, load4, at(noLoad, 9)}}, "缺少堵转点"},
      {"fewer points than factors + 1", {{noLoad, stall, load1, load2, load3}}, "拟合 5 个系数至少需要 6 个点，现有 5 个"},
      {"two no-load points", {{noLoad, stall, noLoad}}, "U = 12 V 的空载点（T = 0）只能有一个，第 3 点"},
      {"two stall points", {{noLoad, stall, load1, stall}}, "U = 12 V 的堵转点（n = 0）只能有一个，第 4 点"},
      {"no-load above stall", {{{12, 0, 3500, 1.2}, stall, load1}}, "空载电流 1.2 A 不小于同一电压下第 2 点的堵转电流 1 A"},
      {"negative speed", {{noLoad, stall, {12, 50, -10, 0.5}}}, "第 3 点：转矩、转速和电流都不能为负"},
      {"negative torque", {{noLoad, stall, {12, -5, 2000, 0.5}}}, "第 3 点：转矩、转速和电流都不能为负"},
      {"zero current", {{noLoad, stall, {12, 50, 2500, 0}}}, "第 3 点：电流必须大于 0"},
      {"torque and speed zero", {{noLoad, stall, {12, 0, 0, 0.5}}}, "第 3 点：转矩和转速不能同时为 0"},
      {"load above stall torque", {{noLoad, stall, {12, 300, 100, 0.9}}}, "第 3 点的转矩不小于同一电压下的堵转转矩"},
      {"load faster than no load", {{noLoad, stall, {12, 50, 3600, 0.5}}}, "空载转速 3500 r/min 低于同一电压下第 3 点的负载转速 3600"},
      {"stall current below a load current", {{noLoad, {12, 290, 0, 0.7}, load1, load2}}, "第 2 点：堵转电流 0.7 A 小于同一电压下第 4 点的负载电流 0.8 A"},
      {"falling current", {{noLoad, stall, load1, {12, 100, 1500, 0.4}}}, "第 4 点的转矩比第 3 点大"},
      {"absurd current", {{noLoad, stall, {12, 50, 2500, 1e308}}}, "第 3 点：电流 I = 1e+308 A 不像实测值"},
      {"absurd torque", {{noLoad, stall, {12, 1e-300, 2500, 0.5}}}, "第 3 点：转矩 T = 1e-300 g·cm 不像实测值"},
      {"not a number", {{noLoad, stall, {12, 50, NAN, 0.5}}}, "第 3 点：转速 n不是有限的数"},
  };
  for (const Case& c : cases) {
    const std::string why = CheckMeasurements(c.m);
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    ModelConstants anyDesign;
    const CalibrationResult r = Calibrate(anyDesign, c.m);
    EXPECT_FALSE(r.factors) << c.what;
    EXPECT_EQ(r.refusal, why) << c.what;
  }
  // Points read from a file are named by their line as well.
  Measurements read{{noLoad, stall, load1}};
  read.points[1].line = 7;
  read.points[1].I = 0.1;
  EXPECT_NE(CheckMeasurements(read).find("第 2 点（第 7 行）"), std::string::npos) << CheckMeasurements(read);
  // The same checks hold per voltage: a stall current at 6 V below a load current at 12 V is no fault.
  EXPECT_EQ(CheckMeasurements({{noLoad, stall, load1, load2, load3, at({12, 150, 0, 0.6}, 6)}}), "");
  EXPECT_EQ(CheckMeasurements({{at({12, 290, 0, 0.4}, 6), load1, load2, load3, load4, noLoad}}), "");
  // Four points fit the four factors of the consistent model only with a fifth.
  EXPECT_EQ(CheckMeasurements({{noLoad, stall, load1, load2, load3}}, 4), "");
  // Good points, but no rated point computed for the design: nothing to calibrate.
  const CalibrationResult r = Calibrate(ModelConstants{}, {{noLoad, stall, load1, load2, load3, load4}});
  EXPECT_FALSE(r.factors);
  EXPECT_NE(r.refusal.find("请先完成一次设计计算"), std::string::npos) << r.refusal;
}

TEST_F(CalibratedMotor, PointsAtOneTorqueOnlyAreRefused) {
  const MeasuredPoint stall{12, 280, 0, 1.0}, load{12, 50, 2500, 0.5};
  const CalibrationResult r = Calibrate(ClassicConstants(), {{stall, load, load, load, load, load}});
  EXPECT_FALSE(r.factors);
  EXPECT_NE(r.refusal.find("不足以确定全部 5 个校准系数"), std::string::npos) << r.refusal;
}

// What a bench measures on a motor that follows the model: at each voltage the no-load and stall
// points and four load points below the torque at which the load current reaches the stall current.
Measurements ModelBench(const ModelConstants& c, const CalibrationFactors& f, std::initializer_list<double> voltages) {
  const CalibratedModel model(c, f);
  Measurements m;
  for (const double U : voltages) {
    m.points.push_back({U, 0, model.SpeedAt(model.I0(), U), model.I0()});
    m.points.push_back({U, model.Tst(U), 0, model.Ist(U)});
    const double perAmpere = 1 / (model.CurrentAt(1) - model.CurrentAt(0));  // g·cm per A
    const double top = std::min(model.Tst(U), (model.Ist(U) - model.I0()) * perAmpere);
    for (const double share : {0.1, 0.3, 0.5, 0.7}) {
      const ModelPoint p = model.PointAt(share * top, U);
      if (p.n > 0.05 * m.points[m.points.size() - 2].n && p.I < model.Ist(U)) m.points.push_back({U, p.T, p.n, p.I});
    }
  }
  return m;
}

// Points at the rated voltage and at 0.8 of it come back to every factor, with an rms near zero and a
// standard error for each factor; the same with 0.5 % noise lies within four standard errors.
TEST_F(CalibratedMotor, TwoVoltagesGiveEveryFactorWithItsStandardError) {
  const ModelConstants classic = ClassicConstants();
  std::mt19937 random(20261213);
  std::normal_distribution<double> noise(0, 0.005);
  int trials = 0;
  // The last known set leaves the sample motor too little voltage to turn at 0.8 Un.
  for (const CalibrationFactors& f : std::span(kKnownFactors).first(3)) {
    const Measurements exact = ModelBench(classic, f, {classic.Un, 0.8 * classic.Un});
    ASSERT_GE(exact.points.size(), 8u);
    const CalibrationResult r = Calibrate(classic, exact);
    ASSERT_TRUE(r.factors) << r.refusal;
    EXPECT_EQ(r.fitted.size(), 5u);
    EXPECT_LT(r.rmsPercent, 0.01);
    EXPECT_FALSE(r.PoorFit());
    for (std::size_t i = 0; i < kFactorCount; ++i) {
      EXPECT_NEAR(FactorByIndex(*r.factors, i), FactorByIndex(f, i), 1e-3) << kFactorNames[i];
      EXPECT_TRUE(std::isfinite(r.standardError[i])) << kFactorNames[i];
    }
    for (int round = 0; round < 5; ++round, ++trials) {
      Measurements noisy = exact;
      for (MeasuredPoint& p : noisy.points) {
        p.T *= 1 + noise(random);
        p.n *= 1 + noise(random);
        p.I *= 1 + noise(random);
      }
      const CalibrationResult n = Calibrate(classic, noisy);
      ASSERT_TRUE(n.factors) << n.refusal;
      for (std::size_t i = 0; i < kFactorCount; ++i) {
        if (n.atBound[i]) continue;
        EXPECT_GT(n.standardError[i], 0) << kFactorNames[i];
        EXPECT_LE(std::fabs(FactorByIndex(*n.factors, i) - FactorByIndex(f, i)), 4 * n.standardError[i])
            << kFactorNames[i] << " trial " << trials;
      }
    }
  }
}

// The consistent model fits phi, r, ujb and p0; ct stays 1 and a factors file that sets it is refused.
TEST_F(CalibratedMotor, TheConsistentModelFitsFourFactors) {
  ModelConstants consistent = ClassicConstants();
  consistent.model = CalcModel::Consistent;
  const CalibrationFactors known[] = {{1.1, 1, 0.9, 0.3, 1.4}, {0.85, 1, 1.3, -0.2, 0.7}};
  for (const CalibrationFactors& f : known) {
    const Measurements m = ModelBench(consistent, f, {consistent.Un, 0.8 * consistent.Un});
    const CalibrationResult r = Calibrate(consistent, m);
    ASSERT_TRUE(r.factors) << r.refusal;
    EXPECT_EQ(r.fitted, (std::vector<std::size_t>{0, 2, 3, 4}));
    EXPECT_EQ(r.factors->ct, 1.0);
    EXPECT_EQ(r.standardError[kCtIndex], 0.0);
    for (std::size_t i = 0; i < kFactorCount; ++i) {
      EXPECT_NEAR(FactorByIndex(*r.factors, i), FactorByIndex(f, i), 1e-3) << kFactorNames[i];
    }
    EXPECT_LT(r.rmsPercent, 0.01);
  }
  std::size_t factor = 99;
  EXPECT_EQ(FactorsOutsideBounds(consistent, {1, 1.2, 1, 0, 1}, &factor),
            "cal.ct must be 1 in the consistent model (its one torque constant is scaled by cal.phi)");
  EXPECT_EQ(factor, kCtIndex);
  EXPECT_EQ(FactorsOutsideBounds(ClassicConstants(), {1, 1.2, 1, 0, 1}, &factor), "");
}

// The consistent model's own relations hold with any factors: kT = kE·KP, Ist·R + ujb = U, and the
// starting torque is the shaft torque kT·Ist − T0.
TEST_F(CalibratedMotor, TheConsistentModelKeepsOneTorqueConstant) {
  ModelConstants c = ClassicConstants();
  c.model = CalcModel::Consistent;
  const CalibrationFactors f{1.1, 1, 0.9, 0.3, 1.4};
  const CalibratedModel model(c, f);
  const double U = c.Un;
  const double kE = c.kE * f.phi;
  EXPECT_NEAR(model.CurrentAt(100) - model.I0(), 100 / (kE * kPowerTorque), 1e-12);
  EXPECT_NEAR(model.Ist(U) * c.Rhot * f.r + c.ujb + f.ujb, U, 1e-12);
  EXPECT_NEAR(model.Tst(U), kE * kPowerTorque * model.Ist(U) - model.T0(), 1e-9);
  EXPECT_NEAR(model.SpeedAt(model.Ist(U), U), 0, 1e-9);
}

// A brush drop outside 0 .. Un/2 is refused as the fit would never give it.
TEST_F(CalibratedMotor, FactorsOutsideTheFitsBoundsAreRefused) {
  const ModelConstants c = ClassicConstants();
  std::size_t factor = 99;
  EXPECT_EQ(FactorsOutsideBounds(c, {1, 1, 1, c.Un / 2 - c.ujb, 1}, &factor), "");
  const std::string why = FactorsOutsideBounds(c, {1, 1, 1, 11, 1}, &factor);
  EXPECT_NE(why.find("cal.ujb=11 puts the brush drop at"), std::string::npos) << why;
  EXPECT_EQ(factor, kUjbIndex);
  EXPECT_NE(FactorsOutsideBounds(c, {1, 1, 1, -c.ujb - 0.1, 1}, &factor), "");
}

// The calibration chart's axes hold every measured point and every calibrated curve, whatever the
// classic chart's scales were; the crosses and curves drawn all lie inside the plot.
TEST_F(CalibratedMotor, TheCalibrationChartHoldsEveryPointAndCurve) {
  const ModelConstants c = ClassicConstants();
  const CalibrationFactors f{1.1, 0.8, 1.3, 0.4, 1.5};
  Measurements m = ModelBench(c, f, {c.Un, 0.8 * c.Un});
  m.points.push_back({1.3 * c.Un, 0, 1.4 * CalibratedModel(c, f).SpeedAt(0, c.Un), 0.02});  // faster than any curve
  CalibrationOverlay overlay{c, f, &m};
  const CalibrationChartAxes axes = CalibrationAxes(overlay);
  const CalibratedModel model(c, f);
  for (const MeasuredPoint& p : m.points) {
    EXPECT_LE(p.T, axes.T);
    EXPECT_LE(p.n, axes.n);
    EXPECT_LE(p.I, axes.I);
  }
  for (const double U : m.Voltages()) {
    EXPECT_LE(model.Tst(U), axes.T);
    EXPECT_LE(model.SpeedAt(model.I0(), U), axes.n);
    EXPECT_LE(model.CurrentAt(axes.T), axes.I);
    EXPECT_LE(model.Ist(U), axes.I);
  }
  RecordingSurface surface;
  DrawCalibrationChart(surface, overlay);
  int lines = 0;
  for (const SurfaceOp& op : surface.Ops()) {
    if (op.kind != SurfaceOp::Kind::Line) continue;
    ++lines;
    for (const double v : {op.a, op.b, op.c, op.d}) {
      EXPECT_GE(v, -1.5);
      EXPECT_LE(v, 104.5);
    }
  }
  // The frame and grid, two curves of 150 pieces per voltage (the speed until it reaches 0), the crosses.
  EXPECT_GT(lines, 2 * 150 + 2 * static_cast<int>(m.points.size()));
  EXPECT_EQ(surface.Ops().back().kind, SurfaceOp::Kind::FontSize);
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
