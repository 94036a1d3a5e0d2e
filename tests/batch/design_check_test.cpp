// The design rules through the batch command: --check, --rules and the rules of named designs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "batch/batch_run.h"
#include "batch/cli_args.h"
#include "batch/rules_file.h"
#include "tests/batch/run_command.h"

namespace tessavar {
namespace {

DesignInput Example(const std::string& name) {
  const DesignParse r = ReadDesignFile(std::string(TESSAVAR_EXAMPLES) + "/" + name + ".design");
  EXPECT_TRUE(r.design) << r.error;
  return r.design.value_or(DesignInput{});
}

BatchResult Check(const DesignInput& d, std::vector<std::string> torques = {}, bool recalc = false) {
  BatchOptions o;
  o.date = "01-02-2024";
  o.output = BatchOutput::None;
  o.check = true;
  o.torques = std::move(torques);
  o.recalc = recalc;
  return RunBatch(d, o);
}

std::map<std::string, RuleLevel> Levels(const BatchResult& r) {
  std::map<std::string, RuleLevel> levels;
  for (const RuleResult& rule : r.rules) levels[std::string(rule.id)] = rule.level;
  return levels;
}

// Designs a careful designer would refuse, each made from an example by one or two changes, and the
// rule that must be red.
TEST(DesignCheck, FlagsUnsoundDesigns) {
  const struct {
    const char* name;
    const char* example;
    std::map<std::string, std::string> texts;
    const char* red;
  } cases[] = {
      // A can 0.2 mm thick carries the whole magnet flux.
      {"thin can", "circular-slot-4pole", {{"TxtHj1", "0.02"}}, "housing.b"},
      // Rare-earth remanence typed for a ferrite magnet: the teeth cannot carry the flux.
      {"teeth", "ring-magnet", {{"TxtBr", "12000"}}, "tooth.b"},
      // Wide brushes on a small commutator: the commutation zone reaches under the poles.
      {"commutation", "ring-magnet", {{"TxtBb", "0.6"}}, "commutation.ratio"},
      // A thin magnet and a stiff winding: the starting current drives the pole tip past the knee.
      {"cold stall", "ferrite-arc-pear", {{"TxtD1", "4.7"}, {"TxtUn", "24"}}, "magnet.demag_cold_stall"},
  };
  for (const auto& c : cases) {
    DesignInput d = Example(c.example);
    for (const auto& [box, text] : c.texts) d.texts[box] = text;
    const BatchResult r = Check(d);
    ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.reports;
    EXPECT_EQ(Levels(r)[c.red], RuleLevel::Red) << c.name << "\n" << r.out;
  }
}

TEST(DesignCheck, SoundDesignIsGreen) {
  // The toy motor with its rated current where the design lands and deeper, wider slots for a
  // thicker wire.
  DesignInput d = Example("flat-bottom-slot");
  for (const auto& [box, text] :
       std::map<std::string, std::string>{{"TxtIIn", "0.95"}, {"Txtd24pd", "0.4"}, {"TxtW23pd", "0.5"}}) {
    d.texts[box] = text;
  }
  const BatchResult r = Check(d);
  ASSERT_EQ(r.exitCode, 0) << r.reports;
  for (const RuleResult& rule : r.rules) {
    // The power balance judges the classic calculation, not the motor: its numbers leave 10–30 %
    // of the input unaccounted for in every example.
    if (rule.id == "model.power_balance") {
      EXPECT_EQ(rule.level, RuleLevel::Yellow) << r.out;
      continue;
    }
    EXPECT_EQ(rule.level, RuleLevel::Green) << rule.id << "\n" << r.out;
  }
}

TEST(DesignCheck, RatedPointSurvivesChosenTorques) {
  const DesignInput d = Example("ferrite-arc-pear");
  const BatchResult plain = Check(d);
  const BatchResult torques = Check(d, {"100", "3000"});
  EXPECT_EQ(torques.out, plain.out);
  // A recalculation with other turns is a new rated point.
  DesignInput turns = d;
  turns.texts["TxtWs"] = "30";
  turns.texts["TxtDm"] = "0.6";
  EXPECT_NE(Check(turns, {}, true).out, plain.out);
}

TEST(DesignCheck, StoppedRunIsNotAvailable) {
  DesignInput d = Example("ring-magnet");
  d.texts["TxtUn"] = "";
  const BatchResult r = Check(d);
  EXPECT_EQ(r.exitCode, 2);
  ASSERT_EQ(r.rules.size(), kRuleCount);
  for (const RuleResult& rule : r.rules) EXPECT_EQ(rule.level, RuleLevel::NotAvailable) << rule.id;
  EXPECT_EQ(r.out, RuleLines(r.rules));
  EXPECT_NE(r.out.find("tooth.b\tn/a\t\tGs\t16000\t18000\t"), std::string::npos) << r.out;
}

TEST(DesignCheck, CommandLine) {
  CliParse r = ParseCommandLine({"m.design", "--check"});
  ASSERT_TRUE(r.args) << r.error;
  EXPECT_TRUE(r.args->options.check);
  EXPECT_EQ(r.args->options.output, BatchOutput::None);  // the rules alone
  r = ParseCommandLine({"m.design", "--dump", "--check", "--rules", "r.ini"});
  ASSERT_TRUE(r.args) << r.error;
  EXPECT_EQ(r.args->options.output, BatchOutput::Dump);
  EXPECT_EQ(r.args->rulesPath, "r.ini");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } errors[] = {
      {{"m.design", "--rules", "r.ini"}, "--rules goes with --check or --sweep"},
      {{"m.design", "--check", "--rules"}, "--rules needs a file name"},
      {{"m.design", "--check", "--rules", "a", "--rules", "b"}, "--rules given twice"},
      {{"m.design", "--check", "--sweep", "TxtL2=1:2:1"}, "--sweep does not go with --check (the sweep's CSV has the rules columns)"},
      {{"m.design", "--check", "--chart", "--csv"}, "--csv does not go with --check"},
  };
  for (const auto& e : errors) {
    const CliParse bad = ParseCommandLine(e.args);
    EXPECT_FALSE(bad.args) << e.message;
    EXPECT_EQ(bad.error, e.message);
  }
  EXPECT_TRUE(ParseCommandLine({"m.design", "--sweep", "TxtL2=1:2:1", "--rules", "r.ini"}).args);
}

TEST(RulesFile, Parse) {
  const RulesParse good = ParseRulesText(
      "; limits\n[tooth.b]\nyellow = 15500\r\nred=17000\n\n[slot.fill]\nlow=25\n[magnet]\nferrite_hcj=\"2500\"\n"
      "lowest_ambient=-40\n",
      "r.ini");
  ASSERT_TRUE(good.settings) << good.error;
  RuleSettings expected = DefaultRuleSettings();
  for (const auto& [key, slot] : RuleSettingSlots(expected)) {
    if (key == "tooth.b/yellow") *slot = 15500;
    if (key == "tooth.b/red") *slot = 17000;
  }
  expected.slotFillLow = 25;
  expected.ferrite.hcj20 = 2500;
  expected.lowestAmbient = -40;
  RuleSettings got = *good.settings;
  const auto want = RuleSettingSlots(expected);
  const auto have = RuleSettingSlots(got);
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(*have[i].second, *want[i].second) << want[i].first;

  const struct {
    const char* text;
    const char* error;
  } errors[] = {
      {"[tooth.b]\nyellow=high\n", "r.ini:2: \"high\" is not a number (tooth.b/yellow)"},
      {"[tooth.b]\nblue=1\n", "r.ini:2: \"tooth.b/blue\" is not a setting of the design rules"},
      {"yellow=1\n", "r.ini:1: \"/yellow\" is not a setting of the design rules"},
      {"[tooth.b\n", "r.ini:1: a section line ends with ']'"},
      {"[magnet]\nlowest_ambient\n", "r.ini:2: expected key=value"},
      {"[magnet]\nlowest_ambient=1e999\n", "r.ini:2: \"1e999\" is not a number (magnet/lowest_ambient)"},
      // Limits against the rule's direction, named at the line that set the later of the two.
      {"[tooth.b]\nyellow=19000\n", "r.ini:2: tooth.b: yellow limit 19000 is beyond the red limit 18000 (yellow must not be above red)"},
      {"[tooth.b]\nred=15000\n; the yellow limit stays 16000\n",
       "r.ini:2: tooth.b: yellow limit 16000 is beyond the red limit 15000 (yellow must not be above red)"},
      {"[commutation.ratio]\nred=0.5\n\nyellow=0.6\n",
       "r.ini:4: commutation.ratio: yellow limit 0.6 is beyond the red limit 0.5 (yellow must not be above red)"},
      {"[rated.running]\nyellow=-1\n", "r.ini:2: rated.running: yellow limit -1 is beyond the red limit 0 (yellow must not be below red)"},
      {"[model.power_balance]\nred=5\n", "r.ini:2: model.power_balance: yellow limit 10 is beyond the red limit 5 (yellow must not be above red)"},
      {"[magnet.search_bound]\nred=2\n", "r.ini:2: \"magnet.search_bound/red\" is not a setting of the design rules"},
      {"[magnet]\nferrite_hcj=-3000\n", "r.ini:2: a coercivity cannot be negative (magnet/ferrite_hcj=-3000)"},
      {"\n[magnet]\nrare_earth_cobalt_hcj=-1\n", "r.ini:3: a coercivity cannot be negative (magnet/rare_earth_cobalt_hcj=-1)"},
      {"[magnet]\nmax_supply_ratio=0\n", "r.ini:2: the supply ratio must be above 0 (magnet/max_supply_ratio=0)"},
      // A mark inside the text is no byte-order mark.
      {"[magnet]\n\xEF\xBB\xBFlowest_ambient=1\n", "r.ini:2: \"magnet/\xEF\xBB\xBFlowest_ambient\" is not a setting of the design rules"},
  };
  for (const auto& e : errors) {
    const RulesParse bad = ParseRulesText(e.text, "r.ini");
    EXPECT_FALSE(bad.settings) << e.text;
    EXPECT_EQ(bad.error, e.error);
  }
  EXPECT_EQ(ReadRulesFile("/nonexistent/r.ini").error, "/nonexistent/r.ini: cannot be read");

  // Negative temperature coefficients, a zero coercivity and limits that are equal are all fine.
  const RulesParse edge = ParseRulesText(
      "[magnet]\nferrite_hcj_tc=-0.2\nalnico_hcj=0\n[tooth.b]\nyellow=17000\nred=17000\n[magnet.search_bound]\nyellow=0.99\n",
      "r.ini");
  ASSERT_TRUE(edge.settings) << edge.error;
  EXPECT_EQ(edge.settings->ferrite.hcjTc, -0.2);
  EXPECT_EQ(edge.settings->alnico.hcj20, 0);
  // A byte-order mark before the first line is skipped (an editor saving "UTF-8 with BOM").
  const RulesParse bom = ParseRulesText("\xEF\xBB\xBF[magnet]\r\nmax_supply_ratio=1.25\r\n", "r.ini");
  ASSERT_TRUE(bom.settings) << bom.error;
  EXPECT_EQ(bom.settings->maxSupplyRatio, 1.25);
}

TEST(RulesFile, FilesThatAreNoRulesFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tessavar-rules-dir-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  EXPECT_EQ(ReadRulesFile(dir.string()).error, dir.string() + ": is a folder, not a limits file");
  const fs::path big = dir / "big.ini";
  std::ofstream(big) << std::string((1 << 20) + 1, ';');  // a comment line of 1 MiB and a byte
  EXPECT_EQ(ReadRulesFile(big.string()).error, big.string() + ": too large for a limits file");
  // Through the command: exit 1, the message, no output.
  const fixtures::Outcome o = fixtures::Calc(std::string(TESSAVAR_EXAMPLES) + "/ring-magnet.design --check --rules " + dir.string());
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "tessavar-calc: " + dir.string() + ": is a folder, not a limits file\n");
  const fs::path wrong = dir / "wrong.ini";
  std::ofstream(wrong) << "[winding.j]\nyellow=20\n";
  const fixtures::Outcome w = fixtures::Calc(std::string(TESSAVAR_EXAMPLES) + "/ring-magnet.design --check --rules " + wrong.string());
  EXPECT_EQ(w.code, 1);
  EXPECT_EQ(w.out, "");
  EXPECT_EQ(w.err, "tessavar-calc: " + wrong.string() +
                       ":2: winding.j: yellow limit 20 is beyond the red limit 12 (yellow must not be above red)\n");
  fs::remove_all(dir);
}

TEST(DesignCheck, CommandWithRulesFile) {
  namespace fs = std::filesystem;
  const fs::path ini = fs::temp_directory_path() / ("tessavar-rules-" + std::to_string(::getpid()) + ".ini");
  std::ofstream(ini) << "[housing.b]\nyellow=30000\nred=40000\n";
  const std::string calc = std::string(TESSAVAR_CALC) + " " + TESSAVAR_EXAMPLES + "/ferrite-arc-pear.design --check";
  const fixtures::Outcome plain = fixtures::Shell(calc);
  const fixtures::Outcome relaxed = fixtures::Shell(calc + " --rules " + ini.string());
  const fixtures::Outcome missing = fixtures::Shell(calc + " --rules " + ini.string() + ".none");
  fs::remove(ini);
  EXPECT_EQ(plain.code, 0);
  EXPECT_NE(plain.out.find("housing.b\tred\t17345.8301\tGs\t15000\t17000\t"), std::string::npos) << plain.out;
  EXPECT_EQ(relaxed.code, 0);
  EXPECT_NE(relaxed.out.find("housing.b\tgreen\t17345.8301\tGs\t30000\t40000\t"), std::string::npos) << relaxed.out;
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find(".none: cannot be read"), std::string::npos) << missing.err;
}

// The record's fields as --dump prints them (%.9g of the stored value gives the value back).
std::map<std::string, double> DumpFields(const DesignInput& d) {
  BatchOptions o;
  o.date = "01-02-2024";
  o.output = BatchOutput::Dump;
  const BatchResult r = RunBatch(d, o);
  EXPECT_EQ(r.exitCode, 0) << r.reports;
  std::map<std::string, double> fields;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    // The reals are 32-bit values printed with %.9g: read back as floats they are exact.
    if (eq != std::string::npos) fields[line.substr(0, eq)] = std::strtof(line.c_str() + eq + 1, nullptr);
  }
  return fields;
}

const RuleResult& Rule(const BatchResult& r, std::string_view id) {
  for (const RuleResult& rule : r.rules) {
    if (rule.id == id) return rule;
  }
  ADD_FAILURE() << "no rule " << id;
  return r.rules.front();
}

// Each example's rule values formed anew from its dump, as the help page gives the formulas, with a
// rules file for a cold vehicle start (−20 °C, 1.25 times the rated voltage).
TEST(DesignCheck, RuleValuesOfTheExamples) {
  const RulesParse rules = ParseRulesText("[magnet]\nlowest_ambient=-20\nmax_supply_ratio=1.25\n", "cold.ini");
  ASSERT_TRUE(rules.settings) << rules.error;
  constexpr double kPi = 3.14159265359;
  for (const char* name : {"circular-slot-4pole", "ferrite-arc-pear", "flat-bottom-slot", "ring-magnet"}) {
    SCOPED_TRACE(name);
    const DesignInput d = Example(name);
    std::map<std::string, double> f = DumpFields(d);
    BatchOptions o;
    o.date = "01-02-2024";
    o.output = BatchOutput::None;
    o.check = true;
    o.rules = *rules.settings;
    const BatchResult r = RunBatch(d, o);
    ASSERT_EQ(r.exitCode, 0) << r.reports;
    const double fill = f["Ns"] * f["dIns"] * f["dIns"] / f["As"];
    const double balance =
        100 * (f["P1"] - f["P2"] - f["I"] * f["I"] * f["Rhot"] - f["ujb"] * f["I"] - f["p0"] * f["n"] / f["Nn"]) / f["P1"];
    const double segment = f["p"] * f["Un"] / f["K"];
    // Cold start: R20·(234.5 − 20)/254.5 at 1.25·Un; the examples' magnets are all ferrite
    // (3000 Oe, +0.3 %/K: 0.88 of it at −20 °C).
    ASSERT_EQ(d.magnetMaterial, MagnetMaterial::Ferrite);
    const double coldCurrent = (1.25 * f["Un"] - f["ujb"]) / (f["R20"] * 214.5 / 254.5);
    const double tip = 0.4 * kPi * (coldCurrent * f["N"] / 2 / kPi / f["D2"]) * f["tau"] * f["ag"] / 2 / f["hM"];
    const double demag = (f["Hm"] + tip) / (0.9 * 3000 * (1 + 0.3 / 100 * -40));
    const struct {
      const char* id;
      double value;
    } cases[] = {
        {"slot.fill", fill},
        {"model.power_balance", balance},
        {"commutator.segment_voltage", segment},
        {"magnet.demag_cold_stall", demag},
        {"magnet.search_bound", f["Bdelta"] / f["Br"]},
    };
    for (const auto& c : cases) {
      const RuleResult& rule = Rule(r, c.id);
      ASSERT_NE(rule.level, RuleLevel::NotAvailable) << c.id;
      EXPECT_NEAR(rule.value, c.value, 1e-12 * std::fabs(c.value)) << c.id;
    }
    // The program's wire is rounded to 0.01 mm from a 35 % fill: near 35, but not the classic figure.
    if (d.texts.count("TxtDm") == 0) {
      EXPECT_EQ(f["slotFill"], 35);
      EXPECT_NE(Rule(r, "slot.fill").value, 35);
      EXPECT_NEAR(Rule(r, "slot.fill").value, 35, 1.5);
    }
    // The cold vehicle start is harder on the magnet than the default start at the rated voltage.
    EXPECT_GT(Rule(r, "magnet.demag_cold_stall").value, Rule(Check(d), "magnet.demag_cold_stall").value);
  }
}

TEST(DesignCheck, DefaultLimitsOfTheChangedAndNewRules) {
  const std::string lines = Check(Example("ring-magnet")).out;
  for (const char* line : {"\t-\t0.8\t1\t换向检查", "commutator.segment_voltage\t", "model.power_balance\t",
                           "magnet.search_bound\t"}) {
    EXPECT_NE(lines.find(line), std::string::npos) << line << "\n" << lines;
  }
  const BatchResult r = Check(Example("ring-magnet"));
  const struct {
    const char* id;
    double yellow, red;
    bool hasRed;
  } limits[] = {
      {"commutation.ratio", 0.8, 1.0, true},
      {"commutator.segment_voltage", 15, 20, true},
      {"model.power_balance", 10, 30, true},
      {"magnet.search_bound", 1, 0, false},
  };
  for (const auto& l : limits) {
    const RuleResult& rule = Rule(r, l.id);
    EXPECT_EQ(rule.yellow, l.yellow) << l.id;
    EXPECT_EQ(rule.hasRed, l.hasRed) << l.id;
    if (l.hasRed) EXPECT_EQ(rule.red, l.red) << l.id;
  }
  EXPECT_EQ(DefaultRuleSettings().maxSupplyRatio, 1.0);
}

// A working point taken at the search's very first step (Bdelta = Br) is no balance found: yellow,
// never red; the same design a little longer balances below Br and is green.
TEST(DesignCheck, WorkingPointAtTheSearchBound) {
  DesignInput d = Example("flat-bottom-slot");
  d.texts["TxtL2"] = "2.3";
  std::map<std::string, double> f = DumpFields(d);
  ASSERT_EQ(f["Bdelta"], f["Br"]);
  const BatchResult r = Check(d);
  ASSERT_EQ(r.exitCode, 0) << r.reports;
  EXPECT_EQ(Rule(r, "magnet.search_bound").level, RuleLevel::Yellow);
  EXPECT_EQ(Rule(r, "magnet.search_bound").value, 1);
  EXPECT_NE(r.out.find("magnet.search_bound\tyellow\t1\t-\t1\t\t"), std::string::npos) << r.out;
  RuleSettings never = DefaultRuleSettings();
  never.limits[kRuleCount - 3].red = -100;  // a red limit, were one kept, is not looked at
  BatchOptions o;
  o.date = "01-02-2024";
  o.output = BatchOutput::None;
  o.check = true;
  o.rules = never;
  ASSERT_EQ(DesignRules()[kRuleCount - 3].id, "magnet.search_bound");
  EXPECT_EQ(Rule(RunBatch(d, o), "magnet.search_bound").level, RuleLevel::Yellow);

  const BatchResult balanced = Check(Example("flat-bottom-slot"));
  EXPECT_LT(Rule(balanced, "magnet.search_bound").value, 1);
  EXPECT_EQ(Rule(balanced, "magnet.search_bound").level, RuleLevel::Green);
}

}  // namespace
}  // namespace tessavar
