// Grades of the materials library named by a design: the boxes they fill, the rules they set, and
// the batch command's library options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "batch/batch_run.h"
#include "batch/design_file.h"
#include "batch/design_file_writer.h"
#include "batch/material_grades.h"
#include "engine/design_rules.h"
#include "engine/materials.h"
#include "examples.h"
#include "run_command.h"

namespace tessavar {
namespace {

// Reads the library at TESSAVAR_MATERIALS. A parse error fails the current test, but an empty
// library is still returned so the caller carries on. Copies of the shared_ptr share the one const
// library.
std::shared_ptr<const MaterialLibrary> Library() {
  const MaterialsParse parsed = ReadMaterialsFile(TESSAVAR_MATERIALS);
  EXPECT_EQ(parsed.error, "");
  return std::make_shared<const MaterialLibrary>(parsed.library.value_or(MaterialLibrary{}));
}

// Gives an empty string for a box the design lacks instead of throwing as at() would, so a missing
// box compares equal to an empty expectation.
std::string Text(const DesignInput& d, const std::string& box) {
  const auto it = d.texts.find(box);
  return it == d.texts.end() ? std::string() : it->second;
}

// Returns the first result with that id. A rule that was not evaluated fails the test but still
// returns its value. An id with no result at all fails the test and returns 0, so the caller's
// arithmetic still runs.
double RuleValue(const std::vector<RuleResult>& rules, std::string_view id) {
  for (const RuleResult& r : rules) {
    if (r.id == id) {
      EXPECT_NE(r.level, RuleLevel::NotAvailable) << id;
      return r.value;
    }
  }
  ADD_FAILURE() << "no rule " << id;
  return 0;
}

TEST(MaterialGrades, DesignFileLinesReadAndWritten) {
  // The trailing space after Y35 must not reach the parsed grade: the reader trims the value.
  const DesignParse parsed = ParseDesignText("magnetGrade=Y35 \nbrushGrade=metal-graphite\n", "g.design");
  ASSERT_TRUE(parsed.design) << parsed.error;
  EXPECT_EQ(parsed.design->magnetGrade, "Y35");
  EXPECT_EQ(parsed.design->brushGrade, "metal-graphite");
  // Round trip: the written text, parsed again, gives the same two grades.
  const DesignTextResult written = DesignFileText(*parsed.design);
  ASSERT_EQ(written.error, "");
  const DesignParse again = ParseDesignText(written.text, "again.design");
  ASSERT_TRUE(again.design);
  EXPECT_EQ(again.design->magnetGrade, "Y35");
  EXPECT_EQ(again.design->brushGrade, "metal-graphite");
  // No grade named: no line written.
  EXPECT_EQ(DesignFileText(DesignInput{}).text.find("Grade="), std::string::npos);
}

// ApplyGrades looks N35 up in the library, writes its Br, ur and um into the text boxes, and
// switches the magnet class from the example's own to the grade's class. It also stores the
// grade's Hcj at 20 and its temperature coefficient in the rule settings, where the
// demagnetisation rule reads them.
TEST(MaterialGrades, MagnetGradeFillsItsBoxesAndClass) {
  DesignInput d = fixtures::Example("ferrite-arc-pear");
  d.materials = Library();
  d.magnetGrade = "N35";
  RuleSettings rules = DefaultRuleSettings();
  // An empty string means every named grade was found and applied; otherwise the string is the
  // message.
  ASSERT_EQ(ApplyGrades(d, rules), "");
  EXPECT_EQ(Text(d, "TxtBr"), "11900");
  EXPECT_EQ(Text(d, "TxtUr"), "1.05");
  EXPECT_EQ(Text(d, "TxtUm"), "1.05");
  EXPECT_EQ(d.magnetMaterial, MagnetMaterial::RareEarthCobalt);
  ASSERT_TRUE(rules.magnetGrade);
  EXPECT_EQ(rules.magnetGrade->hcj20, 12000);
  EXPECT_EQ(rules.magnetGrade->hcjTc, -0.6);
}

TEST(MaterialGrades, BrushGradeGivesTheDefaultDropAndTheLimits) {
  // Finds the index of brush.current_density in the DesignRules table, because rules.limits is
  // indexed the same way. If the id were absent, it would fall back to 0 and check rule 0's limits
  // instead.
  const std::size_t brushRule = [] {
    for (std::size_t i = 0; i < DesignRules().size(); ++i)
      if (DesignRules()[i].id == "brush.current_density") return i;
    return std::size_t{0};
  }();
  // An empty box and a box of "0" both take the grade's default drop, 0.5. A given non-zero drop
  // such as 1.8 is kept. The grade's current-density limits of 20 and 30 are set in every case.
  for (const auto& [given, expected] : {std::pair{"", "0.5"}, {"0", "0.5"}, {"1.8", "1.8"}}) {
    DesignInput d;
    d.materials = Library();
    d.texts["Txtujb"] = given;
    d.brushGrade = "metal-graphite";
    RuleSettings rules = DefaultRuleSettings();
    ASSERT_EQ(ApplyGrades(d, rules), "");
    EXPECT_EQ(Text(d, "Txtujb"), expected) << "box given as \"" << given << "\"";
    EXPECT_EQ(rules.limits[brushRule].yellow, 20);
    EXPECT_EQ(rules.limits[brushRule].red, 30);
  }
}

TEST(MaterialGrades, NoGradeChangesNothingAndAnUnknownOneIsNamed) {
  const DesignInput example = fixtures::Example("ferrite-arc-pear");
  DesignInput d = example;
  d.materials = Library();
  RuleSettings rules = DefaultRuleSettings();
  // With no grade named, ApplyGrades succeeds without touching a single box or setting a magnet
  // grade in the rules.
  ASSERT_EQ(ApplyGrades(d, rules), "");
  EXPECT_EQ(d.texts, example.texts);
  EXPECT_FALSE(rules.magnetGrade);

  d.magnetGrade = "Y99";
  // An unknown grade is refused by name, and the boxes stay exactly as they were before the call.
  EXPECT_EQ(ApplyGrades(d, rules), "magnet grade \"Y99\" is not in the materials library");
  EXPECT_EQ(d.texts, example.texts);
  // The magnet grade is cleared so that only the brush grade is looked up next.
  d.magnetGrade.clear();
  d.brushGrade = "silver";
  EXPECT_EQ(ApplyGrades(d, rules), "brush grade \"silver\" is not in the materials library");
  d.materials = nullptr;
  // With no library at all, only the phrase is pinned, so the rest of the message may change.
  EXPECT_NE(ApplyGrades(d, rules).find("no materials library"), std::string::npos);
}

// The cold-start demagnetisation rule divides by the grade's Hcj: the same design with Y30's
// coercivity instead of the ferrite class's gives the ratio scaled by the two Hcj (both grades'
// coefficients are 0.3 %/K).
TEST(MaterialGrades, DemagnetisationRuleUsesTheGradesHcj) {
  DesignInput d = fixtures::Example("ferrite-arc-pear");
  d.materials = Library();
  d.magnetGrade = "Y30";
  BatchOptions options;
  options.date = "01-02-2024";
  options.output = BatchOutput::None;
  options.check = true;
  // The grade goes into options.rules, the settings RunBatch's check uses. With check set, the run
  // evaluates the rules.
  ASSERT_EQ(ApplyGrades(d, options.rules), "");
  const BatchResult withGrade = RunBatch(d, options);
  ASSERT_EQ(withGrade.exitCode, 0) << withGrade.reports;
  // Without a grade in the settings, the same design falls back to the ferrite class's Hcj,
  // DefaultRuleSettings().ferrite.hcj20.
  options.rules.magnetGrade.reset();
  const BatchResult withClass = RunBatch(d, options);
  const double byGrade = RuleValue(withGrade.rules, "magnet.demag_cold_stall");
  const double byClass = RuleValue(withClass.rules, "magnet.demag_cold_stall");
  // The rule value varies inversely with Hcj, so each run's value times its own Hcj must agree.
  // The tolerance is relative to byClass.
  EXPECT_NEAR(byGrade * 2350, byClass * DefaultRuleSettings().ferrite.hcj20, 1e-9 * byClass * 3000);
  EXPECT_NE(byGrade, byClass);
}

// The shipped library gives the example its classic bytes: the run through the library's curves
// prints the same sheet as the run on the built-in ones.
TEST(MaterialGrades, ShippedLibraryKeepsTheClassicSheet) {
  for (const char* name : {"ferrite-arc-pear", "flat-bottom-slot", "ring-magnet", "circular-slot-4pole"}) {
    DesignInput d = fixtures::Example(name);
    BatchOptions options;
    options.date = "01-02-2024";
    options.output = BatchOutput::Dump;
    const BatchResult builtIn = RunBatch(d, options);
    // The same four examples are run again with only the library attached. The dump must match
    // byte for byte.
    d.materials = Library();
    const BatchResult fromLibrary = RunBatch(d, options);
    EXPECT_EQ(fromLibrary.out, builtIn.out) << name;
  }
}

TEST(MaterialGrades, BatchCommandListsAndUsesTheLibrary) {
  namespace fs = std::filesystem;
  using fixtures::Calc;
  const fixtures::Outcome list = Calc("--list-materials");
  EXPECT_EQ(list.code, 0) << list.err;
  // rfind with position 0 checks that the listing starts with the Y30 magnet line: tab-separated
  // fields beginning with its class, Br and ur.
  EXPECT_EQ(list.out.rfind("magnet\tY30\tclass=Ferrite\tBr=3850\tur=1.05\t", 0), 0u) << list.out;

  // A folder per process id keeps parallel test processes from writing over each other's files.
  const fs::path dir = fs::temp_directory_path() / ("tessavar-mat-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string bad = (dir / "bad.ini").string();
  std::ofstream(bad) << "[steel]\nname,curve\ngeneral,5:0:3 6:0:2 open:1:0\n";
  const fixtures::Outcome refused = Calc("--list-materials --materials " + bad);
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find(bad + ":3: curve: segment 2"), std::string::npos) << refused.err;

  const std::string design = (dir / "graded.design").string();
  {
    std::ifstream in(fixtures::ExamplePath("ferrite-arc-pear"));
    std::ofstream out(design);
    // A design line naming a grade that the shipped library does not hold.
    out << in.rdbuf() << "magnetGrade=Y99\n";
  }
  const fixtures::Outcome unknown = Calc(design);
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("magnet grade \"Y99\" is not in the materials library"), std::string::npos) << unknown.err;

  // A library of its own with Y99 in it runs the design, with Y99's Br on the dump.
  const std::string own = (dir / "own.ini").string();
  // The design's own library holds a magnet section that defines Y99 and a steel section with one
  // curve.
  std::ofstream(own) << "[magnet]\nname,class,Br,ur,Hcj\nY99,Ferrite,4321,1.1,2500\n"
                     << "[steel]\nname,curve\ngeneral,7:0.03:1.852999997139 open:7:40.4\n";
  // --materials replaces the shipped library, so Y99 is found. Its Br of 4321 reaching the dump
  // shows that the grade filled TxtBr.
  const fixtures::Outcome ran = Calc(design + " --dump --materials " + own);
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_NE(ran.out.find("\nBr=4321\n"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tessavar
