// The consistent calculation model checked by its invariants on designs of 2, 4 and 6 poles with
// each slot shape: the power balance closes, one torque/EMF constant, one resistance, the exact
// power-torque conversion, the flux paths and coil span for any even pole count, and at p = 2 the
// classic magnetic circuit bit for bit. Invariants, not stored numbers: they hold for any design.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include "batch/batch_run.h"
#include "batch/calibrate.h"
#include "batch/design_run.h"
#include "engine/calc_model.h"
#include "tests/batch/examples.h"

namespace tessavar {
namespace {

constexpr double kPiOfTheMethod = 3.14159265359;  // the engine's π in its formulas
const double kKP = 30.0 / std::numbers::pi * (1e5 / 9.80665);

struct Dump {
  std::map<std::string, std::string> text;
  double operator[](const std::string& name) const {
    const auto it = text.find(name);
    EXPECT_NE(it, text.end()) << name << " missing from the dump";
    // Every real of the record is 32-bit; its %.9g text reads back to that float exactly.
    return it == text.end() ? NAN : static_cast<double>(std::strtof(it->second.c_str(), nullptr));
  }
};

Dump DumpOf(DesignInput design, CalcModel model, bool* completed = nullptr) {
  design.model = model;
  BatchOptions options;
  options.date = "01-02-2024";
  options.output = BatchOutput::Dump;
  const BatchResult run = RunBatch(design, options);
  if (completed) *completed = run.exitCode == 0;
  Dump dump;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) dump.text[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return dump;
}

// A 32-bit result of a formula evaluated in 64 bits, as the engine stores it.
double F32(double v) { return static_cast<float>(v); }

// Example designs with their pole count (and slots and segments where the example's do not suit it).
struct Case {
  const char* example;
  const char* p;
  const char* Z;
  const char* K;
};
const Case kCases[] = {
    {"ferrite-arc-pear", "2", "5", "5"},     {"ferrite-arc-pear", "4", "8", "16"},
    {"ferrite-arc-pear", "6", "7", "7"},     {"flat-bottom-slot", "2", "4", "4"},
    {"flat-bottom-slot", "4", "6", "12"},    {"flat-bottom-slot", "6", "4", "4"},
    {"circular-slot-4pole", "2", "6", "12"}, {"circular-slot-4pole", "4", "6", "12"},
    {"circular-slot-4pole", "6", "7", "14"},
};

std::string NameOf(const Case& c) {
  return std::string(c.example) + " p=" + c.p + " Z=" + c.Z + " K=" + c.K;
}

DesignInput DesignOf(const Case& c) {
  DesignInput d = fixtures::Example(c.example);
  d.texts["Txtp"] = c.p;
  d.texts["TxtZ"] = c.Z;
  d.texts["TxtK"] = c.K;
  return d;
}

class ConsistentModel : public ::testing::TestWithParam<Case> {};

TEST_P(ConsistentModel, PowerBalanceClosesWithOneConstantAndOneResistance) {
  bool completed = false;
  const Dump d = DumpOf(DesignOf(GetParam()), CalcModel::Consistent, &completed);
  ASSERT_TRUE(completed);
  // P1 = P2 + Pcu + Pb + P0n, each term from the stored values.
  EXPECT_NEAR(d["P1"], d["P2"] + d["Pcu"] + d["Pb"] + d["P0n"], 1e-5 * d["P1"]);
  EXPECT_NEAR(d["P1"], d["Un"] * d["I"], 1e-6 * d["P1"]);
  EXPECT_NEAR(d["Pcu"], d["I"] * d["I"] * d["Rhot"], 1e-6 * d["Pcu"]);
  EXPECT_NEAR(d["Pb"], d["ujb"] * d["I"], 1e-6 * d["Pb"]);
  EXPECT_NEAR(d["P0n"], d["p0"] * d["n"] / d["Nn"], 1e-5 * d["P0n"]);
  EXPECT_NEAR(d["P2"], d["T2"] * d["n"] / kKP, 1e-6 * d["P2"]);
  // One constant pair: kT = kE·KP, the EMF constant of the winding, and the load points' CT is kT.
  EXPECT_NEAR(d["kT"], d["kE"] * kKP, 1e-6 * d["kT"]);
  EXPECT_NEAR(d["kE"], d["p"] * d["N"] * d["kp"] * d["phiDelta"] * 1e-8 / 120, 1e-6 * d["kE"]);
  EXPECT_EQ(d["CT"], d["kT"]);
  // The rated point: the exact conversion, I from kT, n from the whole resistance.
  EXPECT_EQ(d["T2"], F32(kKP * d["P2n"] / d["Nn"]));
  EXPECT_NEAR(d["I"], (d["T2"] + d["T0"]) / d["kT"], 1e-6 * d["I"]);
  EXPECT_NEAR(d["kE"] * d["n"], d["Un"] - d["I"] * d["Rhot"] - d["ujb"], 1e-6 * d["Un"]);
  // No load and standstill from the same constants and resistance.
  EXPECT_NEAR(d["T0"], d["p0"] * kKP / d["Nn"], 1e-6 * d["T0"]);
  EXPECT_NEAR(d["I0"], d["T0"] / d["kT"], 1e-6 * d["I0"]);
  EXPECT_NEAR(d["kE"] * d["n0"], d["Un"] - d["I0"] * d["Rhot"] - d["ujb"], 1e-6 * d["Un"]);
  EXPECT_NEAR(d["Ist"] * d["Rhot"] + d["ujb"], d["Un"], 1e-6 * d["Un"]);
  EXPECT_NEAR(d["Tst"], d["kT"] * d["Ist"] - d["T0"], 1e-6 * d["Tst"]);
  // Losses are losses: the balance cannot create energy.
  for (const char* loss : {"Pcu", "Pb", "P0n"}) EXPECT_GT(d[loss], 0.0) << loss;
  EXPECT_LT(d["eta"], 1.0);
}

TEST_P(ConsistentModel, FluxPathsCoilSpanAndToothMassFollowThePoleCount) {
  bool completed = false;
  const Dump d = DumpOf(DesignOf(GetParam()), CalcModel::Consistent, &completed);
  ASSERT_TRUE(completed);
  // At the working point the tooth carries one slot pitch of gap flux whatever p is; each yoke half
  // the pole flux. The same order of operations as the engine's, so the 32-bit results agree exactly.
  EXPECT_EQ(d["Bt2"], F32(d["Bdelta"] * d["t2"] * d["Lef"] / d["bt2"] / d["L2"] / d["Kfe"]));
  EXPECT_EQ(d["Bj2"], F32(d["phiTrial"] / 2 / d["Kfe"] / d["L2"] / d["hj2"] / d["sigma"]));
  EXPECT_EQ(d["Bj1"], F32(d["phiTrial"] / 2 / d["Hj1"] / d["Lk"]));
  // Coil span y = max(1, floor(Z/p)) slots, stored as y·p; kp keeps its classic form.
  const double y = std::max(1.0, std::floor(d["Z"] / d["p"]));
  EXPECT_EQ(d["coilSpan"], y * d["p"]);
  EXPECT_EQ(d["kp"], F32(std::sin(d["coilSpan"] / d["Z"] * kPiOfTheMethod / 2)));
  EXPECT_GT(d["kp"], 0.0);
  // The commutation zone with the coil |K/p − y·K/Z| segments short of full pitch.
  const double zone = d["D2"] / d["Dk"] * d["Bb"] +
                      (d["K"] / d["Z"] + std::fabs(d["K"] / d["p"] - y * d["K"] / d["Z"]) - 2 / d["p"]) * d["D2"] /
                          d["Dk"] * d["tK"];
  EXPECT_NEAR(d["bkr"], zone, 1e-6 * std::fabs(zone));
  // Tooth mass from the teeth themselves, never negative.
  EXPECT_EQ(d["Gt2"], F32(7.8 * d["Kfe"] * d["L2"] * d["Z"] * d["bt2"] * d["hs"] / 1000));
  EXPECT_GT(d["Gt2"], 0.0);
}

TEST_P(ConsistentModel, TwoPolesKeepTheClassicCircuitBitForBit) {
  const Case& c = GetParam();
  const Dump consistent = DumpOf(DesignOf(c), CalcModel::Consistent);
  const Dump classic = DumpOf(DesignOf(c), CalcModel::Classic);
  const char* circuit[] = {"Bdelta", "phiTrial", "Fdelta", "Bt2", "Ft2",  "Bj2",  "Fj2",      "Bj1",
                           "Fj1",    "Fsum",     "BmMag",  "Hm",  "Fm",   "phiM", "phiDelta", "Hquery",
                           "Bquery", "coilSpan", "kp",     "Ws",  "N",    "Rhot"};
  if (std::string(c.p) == "2") {
    for (const char* field : circuit) EXPECT_EQ(consistent.text.at(field), classic.text.at(field)) << field;
  } else {
    // From four poles on, the classic tooth density is the consistent formula times 2/p at its own
    // working point: the consistent one does not depend on p.
    EXPECT_EQ(classic["Bt2"],
              F32(classic["Bdelta"] * classic["t2"] * classic["Lef"] / classic["bt2"] / classic["L2"] / classic["Kfe"] *
                  2 / classic["p"]));
    EXPECT_NE(consistent.text.at("Bt2"), classic.text.at("Bt2"));
  }
}

INSTANTIATE_TEST_SUITE_P(PolesAndSlotShapes, ConsistentModel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = NameOf(info.param);
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// The classic model prints the new fields from its own values, so its imbalance can be read off;
// nothing of the classic computation changes with them.
TEST(ClassicModelDump, FormsTheBalanceTermsFromItsOwnValues) {
  for (const char* example : {"ferrite-arc-pear", "flat-bottom-slot", "circular-slot-4pole", "ring-magnet"}) {
    SCOPED_TRACE(example);
    const Dump d = DumpOf(fixtures::Example(example), CalcModel::Classic);
    EXPECT_EQ(d["kT"], d["CT"]);
    EXPECT_EQ(d["kE"], F32(d["p"] * d["N"] * d["kp"] * d["phiDelta"] * 1e-8 / 120));
    EXPECT_EQ(d["Pcu"], F32(d["I"] * d["I"] * d["Rhot"]));
    EXPECT_EQ(d["Pb"], F32(d["ujb"] * d["I"]));
    EXPECT_EQ(d["P0n"], F32(d["p0"] * d["n"] / d["Nn"]));
    EXPECT_EQ(d["T2"], F32(97500 * d["P2n"] / d["Nn"]));
  }
}

// The model line of a design file and the --model choice give the same run; no line is classic.
TEST(ModelChoice, DesignFileLineGivesTheOptionsRun) {
  const std::string base = "TxtUn=24\nTxtNn=3000\nTxtPn=20\nTxtIIn=1.6\n";
  DesignParse withLine = ParseDesignText(base + "model=consistent\n", "m.design");
  DesignParse without = ParseDesignText(base, "m.design");
  ASSERT_TRUE(withLine.design && without.design);
  EXPECT_EQ(withLine.design->model, CalcModel::Consistent);
  EXPECT_EQ(without.design->model, CalcModel::Classic);
  EXPECT_EQ(ParseDesignText(base + "model=classic\n", "m.design").design->model, CalcModel::Classic);

  DesignInput file = fixtures::Example("circular-slot-4pole");
  file.model = CalcModel::Consistent;
  BatchOptions options;
  options.date = "01-02-2024";
  const BatchResult fromFile = RunBatch(file, options);
  const BatchResult classic = RunBatch(fixtures::Example("circular-slot-4pole"), options);
  ASSERT_EQ(fromFile.exitCode, 0);
  EXPECT_NE(fromFile.out, classic.out);
  EXPECT_EQ(fromFile.out.rfind("             计算模型：一致模型", 0), 0u) << fromFile.out.substr(0, 200);
  EXPECT_NE(fromFile.out.find(" Mx\r\n"), std::string::npos);
  EXPECT_EQ(fromFile.out.find(" Wb\r\n"), std::string::npos);
  EXPECT_NE(fromFile.out.find("P1 = P2 + Pcu + Pb + P0n"), std::string::npos);
}

TEST(ModelChoice, UnknownModelIsRefusedWithItsLine) {
  const DesignParse parsed = ParseDesignText("TxtUn=24\nmodel=physical\n", "m.design");
  EXPECT_FALSE(parsed.design);
  EXPECT_EQ(parsed.error, "m.design:2: model must be classic or consistent, not \"physical\"");
}

// Calibration fits the consistent model's own formulas: a motor that follows the consistent engine
// with known factors is fitted back onto its points (phi on the flux; ct stays 1 in this model).
TEST(ConsistentCalibration, FactorsOfAConsistentMotorAreFoundAgain) {
  DesignInput design = fixtures::Example("ferrite-arc-pear");
  design.model = CalcModel::Consistent;
  const CalibrationFactors known{1.1, 1.0, 1.2, 0.3, 1.4};
  RunOptions bench;
  bench.date = "01-02-2024";
  bench.factors = known;
  RunResult rated = RunDesign(design, bench);
  ASSERT_TRUE(rated.completed()) << rated.ReportLines();
  const double tst = *rated.rated.Number("Tst");
  for (double share : {0.1, 0.2, 0.4}) bench.torques.push_back(std::to_string(share * tst));
  const RunResult loaded = RunDesign(design, bench);
  ASSERT_EQ(loaded.points.size(), 3u);

  Measurements m;
  const double U = *rated.rated.Number("Un");
  m.points.push_back({U, 0, *rated.rated.Number("n0"), *rated.rated.Number("I0")});
  m.points.push_back({U, tst, 0, *rated.rated.Number("Ist")});
  for (const ChosenPoint& p : loaded.points) {
    m.points.push_back({U, *p.record.Number("T2"), *p.record.Number("n"), *p.record.Number("I")});
  }
  BatchOptions options;
  options.date = "01-02-2024";
  const CalibrationRun run = RunCalibration(design, options, m);
  ASSERT_EQ(run.exitCode, 0) << run.reports << run.result.refusal;
  EXPECT_EQ(run.constants.model, CalcModel::Consistent);
  const CalibrationFactors& f = *run.result.factors;
  // The load points fix the torque constant kT·phi and the no-load loss; with phi known, the speed
  // line (the stall point on it, one resistance) fixes r and ujb.
  EXPECT_EQ(f.ct, 1.0);
  for (std::size_t i = 0; i < kFactorCount; ++i) {
    EXPECT_NEAR(FactorByIndex(f, i), FactorByIndex(known, i), 1e-3) << kFactorNames[i];
  }
  EXPECT_LT(run.result.rmsPercent, 1e-2);
  for (const PointResidual& p : run.result.residuals) {
    EXPECT_LT(std::fabs(p.errorFirst), 1e-4);
    EXPECT_LT(std::fabs(p.errorI), 1e-4);
  }
}

}  // namespace
}  // namespace tessavar
