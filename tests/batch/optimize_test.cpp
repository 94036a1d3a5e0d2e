// Design search: the problem file, the search against a brute-force grid over the same ranges, the
// same bytes for any thread count, the case where nothing is feasible, and the command line.
#include "batch/optimize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "batch/active_mass.h"
#include "engine/materials.h"
#include "batch/batch_run.h"
#include "batch/sweep.h"
#include "tests/batch/examples.h"
#include "tests/batch/run_command.h"

namespace tessavar {
namespace {

namespace fs = std::filesystem;

// Default search settings with only the thread count changed.
OptimizeSettings OnThreads(unsigned threads) {
  OptimizeSettings settings;
  settings.threads = threads;
  return settings;
}

// Parses under the name p.ini, so the expected messages below start with it. On error it fails the
// test and returns a default problem so the test can continue.
OptimizeProblem Parsed(const std::string& text) {
  const ProblemParse parse = ParseProblemText(text, "p.ini");
  EXPECT_TRUE(parse.problem) << parse.error;
  return parse.problem.value_or(OptimizeProblem{});
}

TEST(ProblemFile, TheWorkedFormReadsAsWritten) {
  // Text after ';' is a comment. The word "integer" after a range makes the box an integer box.
  const OptimizeProblem p = Parsed(
      "[vary]                 ; boxes the search may change\n"
      "TxtL2 = 1.6:3.6        ; continuous\n"
      "TxtWs = 30:60 integer  ; integer boxes take integer values only\n"
      "[objective]\nminimise = magnet_volume\n"
      "[constraints]\nrules = no-yellow\nignore = commutation.ratio  tooth.b\n"
      "rated.speed = 5\nrated.running = 40\n"
      "[search]\nevaluations = 3000\nseed = 7\n");
  ASSERT_EQ(p.vary.size(), 2u);
  EXPECT_EQ(p.vary[0].name, "TxtL2");
  EXPECT_EQ(p.vary[0].kind, VaryKind::Continuous);
  EXPECT_EQ(p.vary[0].low, 1.6);
  EXPECT_EQ(p.vary[0].high, 3.6);
  EXPECT_EQ(p.vary[1].kind, VaryKind::Integer);
  EXPECT_EQ(p.vary[1].line, 3);
  EXPECT_EQ(p.objective, ObjectiveKind::MagnetVolume);
  EXPECT_FALSE(p.maximise);
  EXPECT_EQ(p.rules, RuleCondition::NoYellow);
  // ignored holds one flag per rule. The two ids, separated only by spaces, set exactly two flags.
  int ignored = 0;
  for (bool i : p.ignored) ignored += i;
  EXPECT_EQ(ignored, 2);
  ASSERT_EQ(p.bounds.size(), 2u);
  // A bound stores its rule as an index into DesignRules, not as the id text.
  EXPECT_EQ(DesignRules()[p.bounds[0].rule].id, "rated.speed");
  EXPECT_EQ(p.bounds[0].bound, 5);
  EXPECT_EQ(p.evaluations, 3000);
  EXPECT_EQ(p.seed, 7u);
}

TEST(ProblemFile, BadLinesAreRefusedByNumber) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"[vary]\nTxtL2 = 1:2\nTxtNope = 1:2\n", "p.ini:3: \"TxtNope\" is not a box of a design file"},
      {"[vary]\nTxtL2 = 3:2\n", "p.ini:2: TxtL2: the range 3:2 runs backwards"},
      {"[vary]\nTxtL2 = 1:x\n", "p.ini:2: TxtL2: \"x\" is not a number"},
      {"[vary]\nTxtL2 = 2.5\n", "p.ini:2: TxtL2: expected LOW:HIGH or LOW:HIGH integer"},
      {"[vary]\nTxtWs = 30:60.5 integer\n", "p.ini:2: TxtWs: an integer range takes whole numbers"},
      {"[vary]\nTxtWs = 30:60 whole\n", "p.ini:2: TxtWs: \"whole\" after the range"},
      {"[vary]\nTxtL2 = 1:2\nTxtL2 = 1:3\n", "p.ini:3: TxtL2 is varied twice (line 2)"},
      {"[vary]\nTxtL2 = 1:2\n[constraints]\nignore = tooth.b, teeth.b\n", "p.ini:4: ignore: \"teeth.b\" is not a rule id"},
      {"[vary]\nTxtL2 = 1:2\n[constraints]\nrated.sped = 5\n", "p.ini:4: \"rated.sped\" is not a rule id"},
      {"[vary]\nTxtL2 = 1:2\n[constraints]\nrated.speed = -1\n", "p.ini:4: rated.speed: a bound on a deviation"},
      {"[vary]\nTxtL2 = 1:2\n[constraints]\nrules = no-green\n", "p.ini:4: rules = \"no-green\""},
      {"[vary]\nTxtL2 = 1:2\n[objective]\nmaximise = torque\n", "p.ini:4: \"torque\" is not an objective"},
      {"[vary]\nTxtL2 = 1:2\n[objective]\nmaximise = eta\nminimise = mass\n", "p.ini:5: one objective only"},
      {"[vary]\nTxtL2 = 1:2\n[search]\nevaluations = 5\n", "p.ini:4: evaluations = \"5\""},
      {"[vary]\nTxtL2 = 1:2\n[search]\nseed = -1\n", "p.ini:4: seed = \"-1\""},
      {"[vary]\nTxtL2 = 1:2\n[serach]\n", "p.ini:3: unknown section [serach]"},
      {"TxtL2 = 1:2\n", "p.ini:1: \"TxtL2\" stands before the first section"},
      {"[vary]\nTxtL2 = 1:2\n[objective]\nmaximise = \xE6\xB5\xA7\xD0\n", "p.ini:4: not UTF-8 text"},
      {"[objective]\nmaximise = eta\n", "p.ini: [vary] names no box to vary"},
  };
  // Each error is compared by its prefix only, so any detail the parser adds after it is free to
  // change.
  for (const auto& c : cases) {
    const ProblemParse parse = ParseProblemText(c.text, "p.ini");
    EXPECT_FALSE(parse.problem) << c.text;
    EXPECT_EQ(parse.error.substr(0, c.error.size()), c.error) << parse.error;
  }
}

TEST(ProblemFile, AFileBeyondTheSizeLimitIsRefused) {
  // The header plus kMaxProblemFileBytes bytes of ';' goes past the limit by the header's length.
  // Only the size check can refuse it, since the rest is comment text.
  const fs::path path = fs::temp_directory_path() / ("tessavar-big-" + std::to_string(::getpid()) + ".ini");
  {
    std::ofstream out(path, std::ios::binary);
    out << "[vary]\nTxtL2 = 1:2\n" << std::string(kMaxProblemFileBytes, ';');
  }
  const ProblemParse parse = ReadProblemFile(path.string());
  // The file is removed before the checks, so it does not stay behind when one of them fails.
  fs::remove(path);
  EXPECT_FALSE(parse.problem);
  EXPECT_NE(parse.error.find("too large for a problem file"), std::string::npos) << parse.error;
}

TEST(DesignLines, TheVariedBoxesAreSetAndEveryOtherLineStands) {
  const OptimizeProblem p = Parsed("[vary]\nTxtL2 = 1:5\nTxtWs = 1:90 integer\n");
  // Every line naming a varied box gets the new text, including both TxtL2 lines. CRLF endings and
  // all other lines stand as they are. TxtWs, which the text lacks, is appended at the end with
  // "\n".
  EXPECT_EQ(DesignLinesWith("# note\r\nTxtL2=4.5\r\nTxtUn=12\n\nTxtL2=3\n", p, {"2.25", "37"}),
            "# note\r\nTxtL2=2.25\r\nTxtUn=12\n\nTxtL2=2.25\nTxtWs=37\n");
}

// The magnets of the arc example by hand: two 120° arcs between 33 and 45 mm over 50 mm.
TEST(ActiveMass, TheArcExamplesMagnetsAndTheDumpsTotal) {
  DesignInput design = fixtures::Example("ferrite-arc-pear");
  BatchOptions options;
  options.output = BatchOutput::Dump;
  const BatchResult run = RunBatch(design, options);
  ASSERT_EQ(run.exitCode, 0);
  // Two arcs, each a third of the ring between diameters 4.5 and 3.3, over a length of 5: 2/3 ×
  // π/4 × (20.25 − 10.89) × 5 ≈ 24.50.
  const double volume = 2 * (120.0 / 360) * M_PI / 4 * (4.5 * 4.5 - 3.3 * 3.3) * 5;
  // The key is searched with its leading newline, so it matches only at a line start. The 14
  // characters of "\nmagnetVolume=" are skipped to reach the number.
  const std::size_t at = run.out.find("\nmagnetVolume=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(run.out.substr(at + 14)), volume, 1e-4);
  // The housing tube: 50 mm over 45 mm over 70 mm of steel; the rest is the engine's weights.
  const double housing = M_PI / 4 * (25 - 4.5 * 4.5) * 7 * 7.8 / 1000;
  const double magnets = volume * 4.9 / 1000;
  const double gcu = 0.0727930665, gt2 = 0.0825507194, gj2 = 0.037992835;  // the dump's own lines
  const std::size_t m = run.out.find("\nmass=");
  ASSERT_NE(m, std::string::npos);
  EXPECT_NEAR(std::stod(run.out.substr(m + 6)), housing + magnets + gcu + gt2 + gj2, 1e-6);
}

// An oracle apart from the search: one run, its rules at their default limits, the problem's
// condition read off them.
struct Judged {
  // False by default, so a failed run comes back from Judge as infeasible.
  bool feasible = false;
  double objective = 0;
};

Judged Judge(const DesignInput& design, const OptimizeProblem& p) {
  BatchOptions options;
  options.output = BatchOutput::Dump;
  const BatchResult run = RunBatch(design, options);
  // A run that exits non-zero counts as infeasible with objective 0.
  if (run.exitCode != 0) return {};
  const auto field = [&](const std::string& name) {
    const std::size_t at = run.out.find("\n" + name + "=");
    // A field missing from the dump gives NaN, which the isfinite check below turns into
    // infeasible.
    return at == std::string::npos ? NAN : std::stod(run.out.substr(at + name.size() + 2));
  };
  Judged j;
  // Efficiency is multiplied by 100, the scale at which it is compared with the search's objective
  // below.
  j.objective = p.objective == ObjectiveKind::Eta ? field("eta") * 100
                : p.objective == ObjectiveKind::Mass ? field("mass")
                                                     : field("magnetVolume");
  j.feasible = std::isfinite(j.objective);
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    const RuleResult& r = run.rules[i];
    // A rule is skipped when it is ignored, when the condition is none, or when it was not
    // evaluated. Otherwise red always breaks feasibility, and yellow breaks it only under
    // no-yellow.
    if (p.ignored[i] || p.rules == RuleCondition::None || r.level == RuleLevel::NotAvailable) continue;
    if (r.level == RuleLevel::Red || (p.rules == RuleCondition::NoYellow && r.level == RuleLevel::Yellow)) j.feasible = false;
  }
  for (const RuleBound& b : p.bounds) {
    const RuleResult& r = run.rules[b.rule];
    const RuleKind kind = DesignRules()[b.rule].kind;
    // A rule that was not evaluated breaks its bound. A deviation must stay within ±bound, an
    // AtOrBelow rule must reach at least the bound, and any other kind must stay at or under it.
    const bool kept = r.level != RuleLevel::NotAvailable &&
                      (kind == RuleKind::Deviation ? std::fabs(r.value) <= b.bound
                       : kind == RuleKind::AtOrBelow ? r.value >= b.bound
                                                     : r.value <= b.bound);
    if (!kept) j.feasible = false;
  }
  return j;
}

// Every point of the grid: 20 steps per continuous range, every integer; the best feasible value.
std::optional<double> BruteForce(const DesignInput& design, const OptimizeProblem& p) {
  // One axis of texts per varied box. An integer range takes every whole value with both ends
  // included. A continuous range takes 21 points, i = 0..20, each written to 6 digits.
  std::optional<double> best;
  std::vector<std::vector<std::string>> axes;
  for (const VaryBox& box : p.vary) {
    std::vector<std::string> texts;
    if (box.kind == VaryKind::Integer) {
      for (long v = std::lround(box.low); v <= std::lround(box.high); ++v) texts.push_back(std::to_string(v));
    } else {
      for (int i = 0; i <= 20; ++i) texts.push_back(DecimalText(box.low + (box.high - box.low) * i / 20, 6));
    }
    axes.push_back(texts);
  }
  // Counts through the grid like an odometer, with the first axis turning fastest. When the carry
  // runs past the last axis, every point has been run. The first search case has 21 × 21 × 11 =
  // 4851 runs.
  std::vector<std::size_t> at(axes.size(), 0);
  for (;;) {
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < axes.size(); ++k) texts.push_back(axes[k][at[k]]);
    const Judged j = Judge(DesignWith(design, p, texts), p);
    // Keeps the best feasible objective in the direction the problem asks for.
    if (j.feasible && (!best || (p.maximise ? j.objective > *best : j.objective < *best))) best = j.objective;
    std::size_t k = 0;
    while (k < axes.size() && ++at[k] == axes[k].size()) at[k++] = 0;
    if (k == axes.size()) break;
  }
  return best;
}

TEST(Search, FindsAtLeastTheBestOfTheGridAndItsDesignIsFeasibleWhenRunAgain) {
  const struct {
    const char* example;
    const char* problem;
    double tolerance;  // 0.1 points of efficiency; the masses to a gram, the volumes to 0.1 cm³
  } cases[] = {
      {"ferrite-arc-pear",
       "[vary]\nTxtL2 = 3.5:5.5\nTxtHj1 = 0.2:0.4\nTxtWs = 30:40 integer\n[objective]\nmaximise = eta\n"
       "[constraints]\nrules = no-red\nignore = commutation.ratio, rated.current\nrated.speed = 5\n"
       "[search]\nevaluations = 600\nseed = 3\n",
       0.1},
      {"flat-bottom-slot",
       "[vary]\nTxtL2 = 1.5:3.5\nTxtD2 = 2.2:2.8\n[objective]\nminimise = mass\n"
       "[constraints]\nrules = none\nrated.running = 30\nrated.speed = 10\n[search]\nevaluations = 400\nseed = 11\n",
       0.001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.example);
    const DesignInput design = fixtures::Example(c.example);
    const OptimizeProblem p = Parsed(c.problem);
    const std::optional<double> grid = BruteForce(design, p);
    // The comparison below means something only if the grid holds at least one feasible design.
    ASSERT_TRUE(grid) << "the grid holds no feasible design: the case tests nothing";
    const OptimizeResult result = Optimize(design, p, OnThreads(2));
    ASSERT_TRUE(result.best);
    // The search may stop early, but it never runs more than its budget of evaluations.
    EXPECT_LE(static_cast<long>(result.history.size()), p.evaluations);
    const Evaluation& best = result.Chosen();
    // The chosen texts are rebuilt into a design and judged afresh, independent of the search.
    // This confirms both feasibility and that the search's recorded objective matches a new run.
    const Judged again = Judge(DesignWith(design, p, best.texts), p);
    EXPECT_TRUE(again.feasible);
    EXPECT_NEAR(again.objective, best.objective, 1e-5);
    // The search must come within the case's tolerance of the grid's best, in the problem's
    // direction.
    if (p.maximise) EXPECT_GE(best.objective, *grid - c.tolerance);
    else EXPECT_LE(best.objective, *grid + c.tolerance);
  }
}

// A list of magnet grades is searched as an index: the best design names a grade, runs again to its
// objective with that grade's Br, and beats or meets every grade and length of the grid.
TEST(Search, AGradeListIsTriedAndTheBestDesignNamesItsGrade) {
  DesignInput design = fixtures::Example("ferrite-arc-pear");
  // Grades are resolved against the library, so the design must carry one before the search or the
  // grid runs.
  const MaterialsParse parsed = ReadMaterialsFile(TESSAVAR_MATERIALS);
  ASSERT_TRUE(parsed.library) << parsed.error;
  design.materials = std::make_shared<const MaterialLibrary>(*parsed.library);
  const OptimizeProblem p = Parsed(
      "[vary]\nmagnetGrade = Y30 Y35\nTxtL2 = 3.5:5.5\n[objective]\nmaximise = eta\n[constraints]\nrules = none\n"
      "[search]\nevaluations = 200\nseed = 3\n");
  // A list of names, rather than LOW:HIGH, makes a choice box.
  ASSERT_EQ(p.vary[0].kind, VaryKind::Choice);
  EXPECT_EQ(p.vary[0].choices, (std::vector<std::string>{"Y30", "Y35"}));
  // An empty string means every listed grade is in the design's library.
  EXPECT_EQ(UnknownGrade(design, p), "");
  const std::optional<double> grid = BruteForce(design, p);
  ASSERT_TRUE(grid);
  const OptimizeResult result = Optimize(design, p, OnThreads(2));
  ASSERT_TRUE(result.best);
  const Evaluation& best = result.Chosen();
  const DesignInput chosen = DesignWith(design, p, best.texts);
  // The grade is the first varied line, so texts[0] is the grade name the chosen design must
  // carry.
  EXPECT_EQ(chosen.magnetGrade, best.texts[0]);
  // Only when Y35 is chosen is TxtBr pinned, to 4050. For Y30 the expression compares the box with
  // itself.
  EXPECT_EQ(chosen.texts.at("TxtBr"), best.texts[0] == "Y35" ? "4050" : chosen.texts.at("TxtBr"));
  const Judged again = Judge(chosen, p);
  EXPECT_TRUE(again.feasible);
  EXPECT_NEAR(again.objective, best.objective, 1e-5);
  EXPECT_GE(best.objective, *grid - 0.1);

  const OptimizeProblem unknown = Parsed(
      "[vary]\nTxtL2 = 3.5:5.5\nmagnetGrade = Y30 Y99\n[objective]\nmaximise = eta\n[search]\nevaluations = 20\n");
  EXPECT_NE(UnknownGrade(design, unknown).find("line 3: magnetGrade \"Y99\""), std::string::npos)
      << UnknownGrade(design, unknown);
}

TEST(Search, NothingFeasibleGivesTheLeastBrokenDesignAndHowOftenEachConstraintBroke) {
  const DesignInput design = fixtures::Example("ferrite-arc-pear");
  const OptimizeProblem p = Parsed(
      "[vary]\nTxtL2 = 3.5:5.5\n[objective]\nmaximise = eta\n[constraints]\nrules = none\nrated.running = 99\n"
      "[search]\nevaluations = 40\n");
  const OptimizeResult result = Optimize(design, p, OptimizeSettings{});
  EXPECT_FALSE(result.best);
  // Two constraints: the run being refused, counted first, and the bound on rated.running.
  ASSERT_EQ(result.constraints.size(), 2u);
  // Each run either was refused (the first constraint) or missed the bound.
  EXPECT_EQ(result.brokenCounts[0] + result.brokenCounts[1], static_cast<long>(result.history.size()));
  // The least broken design has the highest efficiency: the bound is on the efficiency itself.
  for (const Evaluation& e : result.history) EXPECT_LE(e.objective, result.Chosen().objective);
  // The report takes the design's file text, into which the chosen boxes are written.
  const std::string text = OptimizeReport(p, result, "TxtL2=4.5\n");
  EXPECT_EQ(text.rfind("# no design kept the constraints", 0), 0u) << text;
  EXPECT_NE(text.find("# constraint rated.running >= 99 %: "), std::string::npos) << text;
  EXPECT_NE(text.find(" BROKEN; broken in " + std::to_string(result.brokenCounts[1]) + " of "), std::string::npos);
}

TEST(Search, AStopEndsTheSearchWithWhatItHas) {
  const OptimizeProblem p = Parsed("[vary]\nTxtL2 = 3.5:5.5\n[search]\nevaluations = 1000\n");
  // An atomic flag that the search reads while the progress callback sets it.
  std::atomic<bool> stop{false};
  OptimizeSettings settings;
  settings.stop = &stop;
  settings.progress = [&](long done, long, std::optional<double>) {
    // The stop is raised once 30 evaluations are done. Those stay in the history, and the search
    // ends well short of its budget of 1000.
    if (done == 30) stop = true;
  };
  const OptimizeResult result = Optimize(fixtures::Example("ferrite-arc-pear"), p, settings);
  EXPECT_TRUE(result.stopped);
  EXPECT_GE(result.history.size(), 30u);
  EXPECT_LT(result.history.size(), 1000u);
}

// Gives each test a folder per process id, removed afterwards. Problem writes each text to a new
// numbered file there and returns its path.
class Command : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tessavar-opt-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Problem(const std::string& text) {
    const fs::path path = folder_ / ("p" + std::to_string(count_++) + ".ini");
    // Binary mode writes the text with no newline translation.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  fs::path folder_;
  int count_ = 0;
};

TEST_F(Command, TheSameSeedPrintsTheSameBytesForAnyThreadCount) {
  const std::string design = fixtures::ExamplePath("ferrite-arc-pear");
  const std::string problem = Problem(
      "[vary]\nTxtL2 = 3.5:5.5\nTxtHj1 = 0.2:0.4\nTxtWs = 30:40 integer\n[constraints]\n"
      "ignore = commutation.ratio rated.current\nrated.speed = 5\n[search]\nevaluations = 300\nseed = 5\n");
  // -j sets the thread count. With the same seed, one and two threads must print identical bytes.
  const fixtures::Outcome one = fixtures::Calc(design + " --optimize " + problem + " -j 1");
  const fixtures::Outcome two = fixtures::Calc(design + " --optimize " + problem + " -j 2");
  EXPECT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(one.out, two.out);
  EXPECT_EQ(one.err, "");  // no progress line when standard error is not a terminal
  // The printed design is a design file the command runs as it stands.
  const fs::path printed = folder_ / "best.design";
  std::ofstream(printed, std::ios::binary) << one.out;
  // The printed output is read back as a design file and must pass --check with exit code 0.
  EXPECT_EQ(fixtures::Calc(printed.string() + " --check").code, 0);
  const fixtures::Outcome other = fixtures::Calc(design + " --optimize " + Problem(
      "[vary]\nTxtL2 = 3.5:5.5\nTxtHj1 = 0.2:0.4\nTxtWs = 30:40 integer\n[constraints]\n"
      "ignore = commutation.ratio rated.current\nrated.speed = 5\n[search]\nevaluations = 300\nseed = 6\n"));
  EXPECT_NE(other.out, one.out);  // the seed does lead the search
}

TEST_F(Command, ExitCodesAndMessages) {
  const std::string design = fixtures::ExamplePath("ferrite-arc-pear");
  const fixtures::Outcome impossible = fixtures::Calc(
      design + " --optimize " +
      Problem("[vary]\nTxtL2 = 3.5:5.5\n[constraints]\nrated.running = 99\n[search]\nevaluations = 20\n"));
  // When nothing is feasible the command exits with 4, yet it still prints the report on standard
  // output.
  EXPECT_EQ(impossible.code, 4);
  EXPECT_EQ(impossible.out.rfind("# no design kept the constraints", 0), 0u);
  const std::string bad = Problem("[vary]\nTxtL2 = 3.5:5.5\nTxtQ = 1:2\n");
  const fixtures::Outcome refused = fixtures::Calc(design + " --optimize " + bad);
  EXPECT_EQ(refused.code, 1);
  // A bad problem file gives exit code 1, nothing on standard output, and one line on standard
  // error prefixed with the program name.
  EXPECT_EQ(refused.err, "tessavar-calc: " + bad + ":3: \"TxtQ\" is not a box of a design file\n");
  EXPECT_EQ(refused.out, "");
  // Combining --optimize with --sweep is refused with exit code 1. Only part of the message is
  // pinned.
  const fixtures::Outcome mixed = fixtures::Calc(design + " --optimize " + bad + " --sweep TxtL2=1:2:1");
  EXPECT_EQ(mixed.code, 1);
  EXPECT_NE(mixed.err.find("--optimize goes only with"), std::string::npos) << mixed.err;
}

TEST(WorkedExample, TheReadmesProblemFindsAFeasibleDesign) {
  // Reads the worked problem file kept beside the example designs.
  const ProblemParse parse = ReadProblemFile(std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.optimize.ini");
  ASSERT_TRUE(parse.problem) << parse.error;
  OptimizeProblem p = *parse.problem;
  p.evaluations = 200;  // a quick look: the file's own budget is the README's run
  const OptimizeResult result = Optimize(fixtures::Example("ferrite-arc-pear"), p, OnThreads(2));
  EXPECT_TRUE(result.best);
}

}  // namespace
}  // namespace tessavar
