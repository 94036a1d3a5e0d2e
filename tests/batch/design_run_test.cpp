// The one run function: outcomes, the rated record kept apart from the chosen torques' records, the
// chart's points, the texts composed only when asked, and the factors given over the design's own.
#include "batch/design_run.h"

#include "batch/active_mass.h"

#include <gtest/gtest.h>

#include "batch/batch_run.h"
#include "batch/chart_export.h"
#include "batch/compare.h"
#include "batch/design_file.h"
#include "batch/design_file_writer.h"
#include "batch/sweep.h"
#include "common/numeric_text.h"
#include "engine/recording_surface.h"
#include "tests/batch/examples.h"

namespace tessavar {
namespace {

using fixtures::Example;

RunOptions Dated() {
  RunOptions o;
  o.date = "01-02-2024";
  return o;
}

// Every field's dump text (empty where not reached), to compare two records whole.
std::vector<std::string> Texts(const RunRecord& r) {
  std::vector<std::string> texts;
  for (const FieldInfo& f : FieldTable()) texts.push_back(r.Text(f.name).value_or(""));
  return texts;
}

TEST(RunDesign, CompletedRunGivesOnlyTheTextsAsked) {
  RunOptions o = Dated();
  const RunResult bare = RunDesign(Example("ferrite-arc-pear"), o);
  EXPECT_TRUE(bare.completed());
  EXPECT_EQ(bare.exitCode, 0);
  EXPECT_TRUE(bare.sheet.empty() && bare.summary.empty() && bare.dump.empty() && bare.chartText.empty());
  EXPECT_TRUE(bare.chart.empty());
  EXPECT_EQ(bare.rated.Text("Un"), "12");
  EXPECT_FALSE(bare.rated.Text("no such field"));
  EXPECT_EQ(bare.rated.Number("Ws"), double(bare.rated.values.Ws));
  // the brush drop the run filled in, as the box holds it afterwards
  EXPECT_FALSE(bare.performanceBoxes[0].empty());

  o.texts = {true, true, true, true};
  const RunResult all = RunDesign(Example("ferrite-arc-pear"), o);
  EXPECT_EQ(Texts(all.rated), Texts(bare.rated));
  for (const auto& [output, text] : std::vector<std::pair<BatchOutput, std::string>>{
           {BatchOutput::Sheet, all.sheet}, {BatchOutput::Summary, all.summary},
           {BatchOutput::Dump, all.dump}, {BatchOutput::Chart, all.chartText}}) {
    BatchOptions b;
    b.date = o.date;
    b.output = output;
    EXPECT_EQ(RunBatch(Example("ferrite-arc-pear"), b).out, text) << int(output);
  }
  EXPECT_GT(all.chart.size(), 100u);
}

TEST(RunDesign, ChosenTorquesAreKeptApartFromTheRatedRecord) {
  RunOptions o = Dated();
  const RunResult rated = RunDesign(Example("ring-magnet"), o);
  o.torques = {"300", "600"};
  o.texts.dump = true;
  const RunResult chosen = RunDesign(Example("ring-magnet"), o);
  ASSERT_TRUE(chosen.completed());
  EXPECT_EQ(Texts(chosen.rated), Texts(rated.rated));
  ASSERT_EQ(chosen.points.size(), 2u);
  EXPECT_EQ(chosen.points[0].torque, "300");
  EXPECT_EQ(chosen.points[0].record.Text("T2"), "300");
  EXPECT_EQ(chosen.points[1].record.Text("T2"), "600");
  EXPECT_NE(chosen.points[0].record.Text("n"), chosen.points[1].record.Text("n"));
  EXPECT_NE(chosen.points[0].record.Text("n"), rated.rated.Text("n"));
  // the last point is where the run left the record: what --dump prints after the torques
  std::string lastDump;
  for (const FieldInfo& f : FieldTable()) {
    if (const auto text = chosen.points[1].record.Text(f.name)) lastDump += std::string(f.name) + "=" + *text + "\n";
  }
  // and the two lines the dump forms from the record's geometry and weights
  InsertDumpLine(lastDump, "magnetVolume", MagnetVolume(chosen.points[1].record.values));
  InsertDumpLine(lastDump, "mass", ActiveMassOf(chosen.points[1].record.values).total());
  EXPECT_EQ(chosen.dump.substr(0, lastDump.size()), lastDump);
  // the rules stay those of the rated point
  EXPECT_EQ(RuleLines(chosen.rules), RuleLines(rated.rules));
}

TEST(RunDesign, WhatBecameOfEachTorque) {
  RunOptions o = Dated();
  const float tst = RunDesign(Example("ring-magnet"), o).rated.values.Tst;
  o.torques = {"300", "1e39", "-5", std::to_string(2 * tst), "0"};
  const RunResult r = RunDesign(Example("ring-magnet"), o);
  ASSERT_EQ(r.points.size(), o.torques.size());
  const TorqueOutcome expected[] = {TorqueOutcome::Shown, TorqueOutcome::Unstorable, TorqueOutcome::OutOfRange,
                                    TorqueOutcome::OutOfRange, TorqueOutcome::OutOfRange};
  for (std::size_t i = 0; i < r.points.size(); ++i) {
    EXPECT_EQ(r.points[i].outcome, expected[i]) << o.torques[i];
    EXPECT_EQ(TorqueNotice(r.points[i]).empty(), expected[i] == TorqueOutcome::Shown) << o.torques[i];
  }
  // a text that cannot be stored keeps the previous torque, which is named
  EXPECT_EQ(r.points[1].record.Text("T2"), "300");
  EXPECT_NE(TorqueNotice(r.points[1]).find("300 g·cm"), std::string::npos) << TorqueNotice(r.points[1]);
  EXPECT_NE(TorqueNotice(r.points[2]).find("0.000001 … "), std::string::npos) << TorqueNotice(r.points[2]);
}

TEST(RunDesign, StoppedRunKeepsItsDumpAndRecord) {
  DesignInput badTurns = Example("ferrite-arc-pear");
  badTurns.texts["TxtWs"] = "-5";
  badTurns.texts["TxtDm"] = "0.5";
  const struct {
    const char* what;
    DesignInput design;
    bool recalc;
    bool reachedWinding;  // the input stage completed before the stop
  } cases[] = {
      {"refused at the first check", [] { DesignInput d; d.texts["TxtUn"] = "0"; return d; }(), false, false},
      {"refused by the recalculation", badTurns, true, true},
  };
  for (const auto& c : cases) {
    RunOptions o = Dated();
    o.recalc = c.recalc;
    o.torques = {"100"};
    o.chart = true;
    o.texts = {true, true, true, true};
    int pictures = 0;
    o.pictures = [&](const ChartDraw&) { ++pictures; };
    const RunResult r = RunDesign(c.design, o);
    EXPECT_FALSE(r.completed()) << c.what;
    EXPECT_EQ(r.exitCode, 2) << c.what;
    ASSERT_FALSE(r.reports.empty()) << c.what;
    EXPECT_TRUE(r.reports.back().stops) << c.what;
    EXPECT_TRUE(r.points.empty() && r.chart.empty() && r.sheet.empty() && r.summary.empty()) << c.what;
    EXPECT_EQ(pictures, 0) << c.what;
    EXPECT_NE(r.dump.find("box.TxtWs="), std::string::npos) << c.what;
    EXPECT_EQ(r.rated.Reached("Dm"), c.reachedWinding) << c.what;
    for (const RuleResult& rule : r.rules) EXPECT_EQ(rule.level, RuleLevel::NotAvailable) << c.what << rule.id;
  }
}

TEST(RunDesign, ChartPointsAndPicturesOfOneRun) {
  RunOptions o = Dated();
  o.chart = true;
  const RunResult r = RunDesign(Example("flat-bottom-slot"), o);
  ASSERT_TRUE(r.completed());
  EXPECT_EQ(ChartPointsCsv(r.chart), ChartCsv(Example("flat-bottom-slot"), BatchOptions{"01-02-2024"}).csv);
  // the drawing may be made any number of times, each the same
  std::vector<std::size_t> drawn;
  o.pictures = [&](const ChartDraw& draw) {
    for (int i = 0; i < 2; ++i) {
      RecordingSurface surface;
      draw(surface);
      drawn.push_back(surface.Ops().size());
    }
  };
  const RunResult pictured = RunDesign(Example("flat-bottom-slot"), o);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_GT(drawn[0], 150u);
  EXPECT_EQ(drawn[0], drawn[1]);
  EXPECT_EQ(ChartPointsCsv(pictured.chart), ChartPointsCsv(r.chart));
}

TEST(RunDesign, FactorsGivenReplaceTheDesignsOwn) {
  DesignInput calibrated = Example("ferrite-arc-pear");
  calibrated.calibration.phi = 1.2;
  const RunOptions o = Dated();
  const RunResult classic = RunDesign(Example("ferrite-arc-pear"), o);
  const RunResult own = RunDesign(calibrated, o);
  EXPECT_NE(own.rated.Text("n"), classic.rated.Text("n"));
  RunOptions none = o;
  none.factors = CalibrationFactors{};
  EXPECT_EQ(Texts(RunDesign(calibrated, none).rated), Texts(classic.rated));
  RunOptions same = o;
  same.factors = calibrated.calibration;
  EXPECT_EQ(Texts(RunDesign(Example("ferrite-arc-pear"), same).rated), Texts(own.rated));
}

const CompareRow& Row(const CompareTable& table, std::string_view name) {
  for (const CompareRow& r : table.rows)
    if (r.name == name) return r;
  static const CompareRow none;
  ADD_FAILURE() << name;
  return none;
}

// A design against itself saved with the box texts its run filled in (the performance window's
// brush drop, stray loss, wire and turns): the texts differ, the values the runs used do not. The one
// exception is the classic's own: a wire the run picks records the 35 % fill it aimed at, a wire
// typed in the fill it gives, so a design saved with its picked wire shows that fill as it is.
TEST(Compare, ADesignAgainstItselfSavedWithTheFilledTextsDiffersNowhere) {
  for (const char* example : {"ferrite-arc-pear", "flat-bottom-slot", "ring-magnet", "circular-slot-4pole"}) {
    const DesignInput design = Example(example);
    const RunResult run = RunDesign(design, Dated());
    const auto text = [&](std::string_view box) {
      const auto it = design.texts.find(box);
      return it == design.texts.end() ? std::string() : it->second;
    };
    for (const bool wireToo : {false, true}) {
      DesignInput filled = design;
      for (std::size_t i = 0; i < kPerformanceBoxNames.size(); ++i) {
        if (wireToo || i < 2) filled.texts[std::string(kPerformanceBoxNames[i])] = run.performanceBoxes[i];
      }
      // saved as a design file and read back, as the data manager's export does
      const DesignTextResult saved = DesignFileText(filled);
      ASSERT_TRUE(saved.error.empty()) << saved.error;
      const DesignParse reread = ParseDesignText(saved.text, "saved.design");
      ASSERT_TRUE(reread.design) << reread.error;
      BatchOptions options;
      options.date = "01-02-2024";
      const CompareTable table = CompareDesigns({{"A", design}, {"B", *reread.design}}, options);
      bool textsDiffer = false;
      for (const CompareRow& row : table.rows) {
        const bool pickedWire = wireToo && row.name == "slotFill" && ValOf(text("TxtDm")).value_or(0) == 0;
        EXPECT_EQ(row.differs, pickedWire && row.values[0] != row.values[1])
            << example << " " << row.name << ": " << row.values[0] << " | " << row.values[1];
        textsDiffer = textsDiffer || row.values[0] != row.values[1];
      }
      if (ValOf(text("Txtujb")).value_or(0) == 0) EXPECT_TRUE(textsDiffer) << example;
      if (!wireToo) EXPECT_EQ(CompareText(table).find("\n* "), std::string::npos) << example;
    }
  }
}

TEST(Compare, ValuesNotTextsUnitsAsOnTheSheetAndTheRulesLevels) {
  DesignInput a = Example("ferrite-arc-pear");
  DesignInput sameValues = a;
  sameValues.texts["TxtUn"] = "12.000";
  sameValues.texts["Txtp"] = "2.4";  // poles are stored as a whole number
  DesignInput hotter = a;
  hotter.texts["TxtUn"] = "13";
  BatchOptions options;
  options.date = "01-02-2024";
  const CompareTable table = CompareDesigns({{"A", a}, {"B", sameValues}, {"C", hotter}}, options);
  const CompareRow& un = Row(table, "TxtUn");
  EXPECT_EQ(un.values, (std::vector<std::string>{"12", "12.000", "13"}));
  EXPECT_TRUE(un.differs);
  const CompareTable twins = CompareDesigns({{"A", a}, {"B", sameValues}}, options);
  EXPECT_FALSE(Row(twins, "TxtUn").differs);
  EXPECT_FALSE(Row(twins, "Txtp").differs);

  // efficiency in percent as in the sweeps, fluxes in maxwell as the sheet's figures
  const RunResult run = RunDesign(a, Dated());
  const CompareRow& eta = Row(table, "eta");
  EXPECT_EQ(eta.unit, "%");
  EXPECT_EQ(eta.values[0], PercentOfFraction(*run.rated.Text("eta")));
  for (const char* flux : {"phiDelta", "phiM"}) {
    EXPECT_EQ(Row(table, flux).unit, "Mx") << flux;
    EXPECT_EQ(Row(table, flux).values[0], run.rated.Text(flux)) << flux;
  }
  for (const char* density : {"Bdelta", "Bt2", "Bj2", "Bj1"}) {
    EXPECT_EQ(Row(table, density).unit, "Gs") << density;
    EXPECT_EQ(Row(table, density).values[0], run.rated.Text(density)) << density;
  }
  // one row per design rule with its level
  for (const RuleResult& rule : run.rules) {
    const CompareRow& row = Row(table, rule.id);
    EXPECT_EQ(row.values[0], LevelName(rule.level)) << rule.id;
    EXPECT_EQ(row.label, rule.text) << rule.id;
  }
  EXPECT_TRUE(Row(table, "n").differs);

  // a stopped design shows "-" in its results and rules
  DesignInput refused;
  refused.texts["TxtUn"] = "0";
  const CompareTable withStopped = CompareDesigns({{"A", a}, {"B", refused}}, options);
  EXPECT_EQ(Row(withStopped, "run").values[1], "中止");
  EXPECT_EQ(Row(withStopped, "eta").values[1], "-");
  EXPECT_EQ(Row(withStopped, run.rules.front().id).values[1], "-");
  EXPECT_TRUE(withStopped.points[1].empty());
  EXPECT_NE(withStopped.reports.find("B: report: Warning"), std::string::npos) << withStopped.reports;
}

}  // namespace
}  // namespace tessavar
