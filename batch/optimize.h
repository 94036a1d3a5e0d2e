// Design search: the boxes of a design varied inside the designer's ranges to the best value of one
// objective, every accepted design keeping the design rules' levels and bounds the problem asks for.
//
// A problem file (UTF-8 INI) names the boxes and their ranges ([vary]), the objective
// ([objective]), the constraints ([constraints]) and the budget and seed ([search]). The search
// runs in two phases: a seeded Latin hypercube over the ranges, evaluated in batches on several
// threads, and then local refinements (NLopt's COBYLA over the continuous boxes, a neighbour
// search over the integer ones) from the best distinct points of the first phase, each on its own
// thread. Every evaluation is one complete design run on its own engine. Which points are tried
// and in what order the results are taken depends on the seed alone, never on the thread count,
// so the same problem gives the same result byte for byte for any number of threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/design_rules.h"
#include "batch/design_file.h"

namespace tessavar {

// A problem file larger than this is refused: a real one holds a few dozen lines.
inline constexpr std::size_t kMaxProblemFileBytes = 1u << 20;
// The budget's bounds: fewer evaluations than this cannot form both phases, more would run for
// hours at a few milliseconds a design (the sweep's own limit).
inline constexpr long kMinOptimizeEvaluations = 10;
inline constexpr long kMaxOptimizeEvaluations = 1'000'000;

// How a [vary] entry takes its values. Choice, a list of texts tried as they stand (the grades of
// "magnetGrade = Y30 Y35 N35"), has its place in the search as an index rounded like an integer box.
enum class VaryKind { Continuous, Integer, Choice };

struct VaryBox {
  std::string name;   // a box of a design file
  VaryKind kind = VaryKind::Continuous;
  double low = 0;     // the box's own unit; Choice: 0
  double high = 0;    // the box's own unit, >= low; Choice: choices.size() - 1
  std::vector<std::string> choices;  // Choice: the texts in the order given
  int decimals = 0;   // Continuous: decimals of the texts tried (the resolution of the search)
  int line = 0;       // of the problem file, for messages
};

enum class ObjectiveKind { Eta, Mass, MagnetVolume };
enum class RuleCondition { None, NoRed, NoYellow };

// "rule id = bound": |value| <= bound for a deviation, value >= bound for a rule that warns at or
// below its limit (rated.running), value <= bound for the others.
struct RuleBound {
  std::size_t rule = 0;  // index into DesignRules()
  double bound = 0;      // in the rule's unit
};

struct OptimizeProblem {
  std::vector<VaryBox> vary;
  ObjectiveKind objective = ObjectiveKind::Eta;
  bool maximise = true;
  RuleCondition rules = RuleCondition::NoRed;
  std::vector<bool> ignored = std::vector<bool>(kRuleCount, false);  // per rule, left out of `rules`
  std::vector<RuleBound> bounds;
  std::vector<std::size_t> grades;  // indexes into vary of the grade entries (magnetGrade, brushGrade)
  long evaluations = 1000;  // budget of design runs
  std::uint64_t seed = 1;
};

struct ProblemParse {
  std::optional<OptimizeProblem> problem;
  std::string error;  // "FILE:LINE: message" (or "FILE: message"); empty when problem is set
};

// Parses a problem file's text; fileName only names the file in messages.
ProblemParse ParseProblemText(std::string_view text, std::string_view fileName);
ProblemParse ReadProblemFile(const std::string& path);

// "eta", "mass", "magnet_volume" and the unit of each ("%", "kg", "cm³").
std::string_view ObjectiveName(ObjectiveKind kind);
std::string_view ObjectiveUnit(ObjectiveKind kind);

// One design run of the search.
struct Evaluation {
  std::vector<std::string> texts;  // per vary box, the text typed into it
  bool completed = false;          // the run was not stopped and the objective is a number
  double objective = 0;            // in ObjectiveUnit; meaningless when not completed
  bool feasible = false;           // completed and no constraint broken
  double violation = 0;            // 0 when feasible; grows with how far and how many constraints broke
  std::vector<double> values;      // per constraint (see OptimizeResult::constraints); NaN: not formed
  std::vector<bool> broken;        // per constraint
  std::vector<double> margins;     // per constraint: > 0 broken, scaled by its limit (for the local search)
  int phase = 0;                   // 0 the global phase, 1 + k the local refinement from start k
};

struct OptimizeSettings {
  std::string date;                         // the sheets' date, MM-DD-YYYY (no sheet is printed)
  bool recalc = false;                      // as --recalc, for every run
  RuleSettings rules = DefaultRuleSettings();
  unsigned threads = 1;
  // Called after each evaluation from the thread that made it, one call at a time: evaluations
  // done, the budget, the best feasible objective so far (none yet: nullopt). For a progress
  // display only: the order of the calls depends on the threads.
  std::function<void(long, long, std::optional<double>)> progress;
  const std::atomic<bool>* stop = nullptr;  // when it turns true the search ends with what it has
};

struct OptimizeResult {
  std::vector<std::string> constraints;  // what each constraint asks, in the order of Evaluation::values
  std::vector<std::string> constraintUnits;  // the unit of each constraint's value ("" for the run's)
  std::vector<Evaluation> history;       // every evaluation, in an order that depends on the seed only
  std::optional<std::size_t> best;       // the best feasible one (index into history)
  std::size_t leastBroken = 0;           // when none is feasible: the one with the least violation
  long feasibleCount = 0;
  std::vector<long> brokenCounts;        // per constraint: in how many evaluations it broke
  bool stopped = false;                  // the stop flag ended the search early
  // The evaluation the search gives: the best feasible one, else the least broken.
  const Evaluation& Chosen() const { return history.at(best ? *best : leastBroken); }
};

// Runs the search. An empty history (a budget of 0 evaluations left after a stop) gives no choice.
OptimizeResult Optimize(const DesignInput& design, const OptimizeProblem& problem, const OptimizeSettings& settings);

// The design with the texts of one evaluation in the varied boxes.
DesignInput DesignWith(const DesignInput& design, const OptimizeProblem& problem, const std::vector<std::string>& texts);
// The first grade of a [vary] list the design's materials library does not hold, as a message
// naming its line; empty when every grade is known.
std::string UnknownGrade(const DesignInput& design, const OptimizeProblem& problem);

// A design file's text with the varied boxes' lines set to texts (a box the file does not name gets
// a line at the end); every other line as it stands.
std::string DesignLinesWith(std::string_view designText, const OptimizeProblem& problem,
                            const std::vector<std::string>& texts);

// What the command prints: '#' lines (the objective, each constraint's value and how often it
// broke, the evaluations used and feasible), then the chosen design as DesignLinesWith gives it.
std::string OptimizeReport(const OptimizeProblem& problem, const OptimizeResult& result, std::string_view designText);

}  // namespace tessavar
