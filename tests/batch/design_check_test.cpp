// The design rules through the batch command: --check, --rules and the rules of named designs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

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
  for (const RuleResult& rule : r.rules) EXPECT_EQ(rule.level, RuleLevel::Green) << rule.id << "\n" << r.out;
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
  };
  for (const auto& e : errors) {
    const RulesParse bad = ParseRulesText(e.text, "r.ini");
    EXPECT_FALSE(bad.settings) << e.text;
    EXPECT_EQ(bad.error, e.error);
  }
  EXPECT_EQ(ReadRulesFile("/nonexistent/r.ini").error, "/nonexistent/r.ini: cannot be read");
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

}  // namespace
}  // namespace tessavar
