#include "batch/optimize.h"

#include <nlopt.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include "common/gbk_text.h"
#include "common/numeric_text.h"
#include "common/atomic_file.h"
#include "common/utf8.h"
#include "batch/active_mass.h"
#include "batch/design_run.h"
#include "batch/material_grades.h"
#include "batch/sweep.h"

namespace tessavar {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Local refinements after the global phase: enough distinct starts that one poor basin does not
// decide the result, few enough that each keeps a useful share of the budget.
constexpr std::size_t kLocalStarts = 4;
// Share of the budget the global phase spends; the local refinements share the rest.
constexpr double kGlobalShare = 0.5;
// Starts closer than this (in ranges scaled to 0..1, largest coordinate difference) count as one.
constexpr double kDistinctStarts = 0.05;
// COBYLA's first step, as a share of each range: large enough to leave a flat spot, small enough
// to stay in the basin the start lies in.
constexpr double kFirstStep = 0.1;
// A broken constraint adds this to the violation besides its scaled excess, so that a design on the
// wrong side of a limit by a hair still ranks behind one that keeps it.
constexpr double kBrokenStep = 1e-3;
// The violation of a design the engine refused: behind every design that ran.
constexpr double kRefusedViolation = 1e9;
// What the local search sees for a refused design: worse than any objective a design gives (the
// objectives are percent, kg and cm³) and every constraint far broken.
constexpr double kRefusedObjective = 1e9;
constexpr double kRefusedMargin = 1e3;

std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A number as the problem file and the design's boxes hold it: the one strict reader.
std::optional<double> NumberOf(std::string_view text) { return ParseStrictNumber(text); }

template <class T>
std::optional<T> WholeOf(std::string_view text) {
  T v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Decimals after the point of a number as typed ("0.10" has 2, "5" none).
int TypedDecimals(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || text.find_first_of("eE") != std::string_view::npos) return 0;
  return static_cast<int>(text.size() - point - 1);
}

bool IsGradeName(std::string_view key) { return key == "magnetGrade" || key == "brushGrade"; }

std::optional<std::size_t> RuleIndex(std::string_view id) {
  const auto& rules = DesignRules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (rules[i].id == id) return i;
  }
  return std::nullopt;
}

// Parses "LOW:HIGH" or "LOW:HIGH integer" into box; the message when it is not that.
std::string ParseRange(std::string_view value, VaryBox& box) {
  std::string_view range = value;
  const std::size_t space = value.find_first_of(" \t");
  if (space != std::string_view::npos) {
    const std::string_view kind = Trimmed(value.substr(space));
    if (kind != "integer") return "\"" + std::string(kind) + "\" after the range: only \"integer\" may stand there";
    box.kind = VaryKind::Integer;
    range = value.substr(0, space);
  }
  const std::size_t colon = range.find(':');
  if (colon == std::string_view::npos || range.find(':', colon + 1) != std::string_view::npos) {
    return "expected LOW:HIGH or LOW:HIGH integer, not \"" + std::string(value) + "\"";
  }
  const std::string_view lowText = range.substr(0, colon), highText = range.substr(colon + 1);
  const std::optional<double> low = NumberOf(lowText), high = NumberOf(highText);
  if (!low) return "\"" + std::string(lowText) + "\" is not a number";
  if (!high) return "\"" + std::string(highText) + "\" is not a number";
  if (*low > *high) return "the range " + std::string(range) + " runs backwards (LOW must not pass HIGH)";
  if (box.kind == VaryKind::Integer) {
    if (*low != std::floor(*low) || *high != std::floor(*high)) return "an integer range takes whole numbers";
    if (std::fabs(*low) > 32767 || std::fabs(*high) > 32767) return "an integer range stays within -32767 … 32767";
  }
  box.low = *low;
  box.high = *high;
  if (box.kind == VaryKind::Continuous) {
    // Fine enough that a step is a ten-thousandth of the range, never coarser than the range typed.
    const double span = *high - *low;
    const int fine = span > 0 ? static_cast<int>(std::ceil(-std::log10(span * 1e-4))) : 0;
    box.decimals = std::clamp(std::max({fine, TypedDecimals(lowText), TypedDecimals(highText)}), 0, 12);
  }
  return {};
}

// The text of a coordinate in the box: rounded to the box's resolution, integers and choices to
// the nearest whole index.
std::string TextAt(const VaryBox& box, double x) {
  x = std::clamp(x, box.low, box.high);
  switch (box.kind) {
    case VaryKind::Continuous: return DecimalText(x, box.decimals);
    case VaryKind::Integer: return std::to_string(static_cast<long>(std::lround(x)));
    case VaryKind::Choice: return box.choices.at(static_cast<std::size_t>(std::lround(x)));
  }
  return {};
}

// The search's coordinate of a text (for the base design's own values); nullopt when out of range.
std::optional<double> CoordinateOf(const VaryBox& box, std::string_view text) {
  if (box.kind == VaryKind::Choice) {
    for (std::size_t i = 0; i < box.choices.size(); ++i) {
      if (box.choices[i] == text) return static_cast<double>(i);
    }
    return std::nullopt;
  }
  const std::optional<double> v = NumberOf(Trimmed(text));
  if (!v || *v < box.low || *v > box.high) return std::nullopt;
  return *v;
}

// The bounds the search moves in: a whole index i stands for [i - 0.5, i + 0.5), so every integer
// of the range is as likely as the others in the global phase.
double SearchLow(const VaryBox& box) { return box.kind == VaryKind::Continuous ? box.low : box.low - 0.4999; }
double SearchHigh(const VaryBox& box) { return box.kind == VaryKind::Continuous ? box.high : box.high + 0.4999; }

// One constraint: the run itself, a rule kept at a level, or a bound on a rule's value.
struct Constraint {
  enum class Kind { Run, Level, Bound } kind = Kind::Run;
  std::size_t rule = 0;
  double bound = 0;
};

std::vector<Constraint> ConstraintsOf(const OptimizeProblem& problem) {
  std::vector<Constraint> constraints{{Constraint::Kind::Run}};
  if (problem.rules != RuleCondition::None) {
    for (std::size_t i = 0; i < kRuleCount; ++i) {
      if (!problem.ignored[i]) constraints.push_back({Constraint::Kind::Level, i});
    }
  }
  for (const RuleBound& b : problem.bounds) constraints.push_back({Constraint::Kind::Bound, b.rule, b.bound});
  return constraints;
}

std::string ConstraintName(const Constraint& c, RuleCondition condition) {
  if (c.kind == Constraint::Kind::Run) return "the run completes";
  const RuleInfo& rule = DesignRules()[c.rule];
  const std::string id(rule.id);
  if (c.kind == Constraint::Kind::Level) return id + (condition == RuleCondition::NoRed ? " not red" : " green");
  if (rule.kind == RuleKind::Deviation) return "|" + id + "| <= " + G9(c.bound) + " " + std::string(rule.unit);
  if (rule.kind == RuleKind::AtOrBelow) return id + " >= " + G9(c.bound) + " " + std::string(rule.unit);
  return id + " <= " + G9(c.bound) + " " + std::string(rule.unit);
}

// How far value lies beyond limit for a rule of that kind, scaled by the limit (> 0: beyond).
double Margin(RuleKind kind, double value, double limit) {
  const double scale = limit != 0 ? std::fabs(limit) : 1.0;
  switch (kind) {
    case RuleKind::Above: return (value - limit) / scale;
    case RuleKind::AtOrAbove:
    case RuleKind::YellowOnly: return (value - limit) / scale + 1e-9;
    case RuleKind::Deviation: return (std::fabs(value) - limit) / scale;
    case RuleKind::AtOrBelow: return (limit - value) / scale + 1e-9;
  }
  return 0;
}

// Whether a is the better of two evaluations: feasible before infeasible, then the better
// objective, or among the infeasible the smaller violation. Ties go to neither.
bool Better(const Evaluation& a, const Evaluation& b, bool maximise) {
  if (a.feasible != b.feasible) return a.feasible;
  if (a.feasible) return maximise ? a.objective > b.objective : a.objective < b.objective;
  return a.violation < b.violation;
}

// The generator of the global phase: the standard's mt19937_64, turned into doubles by its top 53
// bits (the library's distributions may differ between versions; this does not).
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  double Unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }  // [0, 1)
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Unit() * static_cast<double>(n)); }

 private:
  std::mt19937_64 engine_;
};

// Runs f(i) for i in [0, count) on up to threads threads; the first exception is rethrown.
template <class F>
void InParallel(std::size_t count, unsigned threads, F&& f) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto work = [&] {
    try {
      for (std::size_t i; (i = next.fetch_add(1)) < count;) f(i);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  const std::size_t helpers = std::min<std::size_t>(std::max(1u, threads), count) - (count > 0 ? 1 : 0);
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

struct Stopped {};  // thrown out of a local refinement when the stop flag turns

class Search {
 public:
  Search(const DesignInput& design, const OptimizeProblem& problem, const OptimizeSettings& settings)
      : design_(design), problem_(problem), settings_(settings), constraints_(ConstraintsOf(problem)) {
    options_.date = settings.date;
    options_.recalc = settings.recalc;
    options_.rules = settings.rules;
  }

  OptimizeResult Run();

 private:
  bool StopAsked() const { return settings_.stop && settings_.stop->load(); }
  std::vector<std::string> TextsAt(const std::vector<double>& x) const {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < problem_.vary.size(); ++i) texts.push_back(TextAt(problem_.vary[i], x[i]));
    return texts;
  }
  Evaluation Evaluate(const std::vector<std::string>& texts, int phase);
  void Reported(const Evaluation& e);
  std::vector<Evaluation> Refine(const std::vector<double>& start, long budget, int phase);

  const DesignInput& design_;
  const OptimizeProblem& problem_;
  const OptimizeSettings& settings_;
  const std::vector<Constraint> constraints_;
  RunOptions options_;  // no texts: an evaluation reads the rated record and the rules
  std::mutex progressLock_;
  long done_ = 0;
  std::optional<double> bestSoFar_;
};

Evaluation Search::Evaluate(const std::vector<std::string>& texts, int phase) {
  Evaluation e;
  e.texts = texts;
  e.phase = phase;
  const DesignInput d = DesignWith(design_, problem_, texts);
  RunOptions options = options_;
  // A grade the search chose gives the rules its coercivity and brush limits, as a named grade does.
  if (!problem_.grades.empty()) ApplyGradeRules(d, options.rules);
  const RunResult run = RunDesign(d, options);
  if (run.completed()) {
    const MotorDesign& record = run.rated.values;
    switch (problem_.objective) {
      case ObjectiveKind::Eta: e.objective = static_cast<double>(record.eta) * 100.0; break;
      case ObjectiveKind::Mass: e.objective = ActiveMassOf(record).total(); break;
      case ObjectiveKind::MagnetVolume: e.objective = MagnetVolume(record); break;
    }
    e.completed = std::isfinite(e.objective);
  }
  const std::size_t n = constraints_.size();
  e.values.assign(n, kNaN);
  e.broken.assign(n, false);
  e.margins.assign(n, -1.0);
  if (!e.completed) {
    e.broken[0] = true;
    e.margins.assign(n, kRefusedMargin);
    e.violation = kRefusedViolation;
    e.objective = problem_.maximise ? -kRefusedObjective : kRefusedObjective;
    return e;
  }
  e.values[0] = 1;
  for (std::size_t c = 1; c < n; ++c) {
    const Constraint& k = constraints_[c];
    const RuleResult& r = run.rules.at(k.rule);
    const RuleKind kind = DesignRules()[k.rule].kind;
    const bool formed = r.level != RuleLevel::NotAvailable;
    if (formed) e.values[c] = r.value;
    if (k.kind == Constraint::Kind::Level) {
      if (!formed) continue;  // a figure that cannot be formed warns of nothing
      const bool red = problem_.rules == RuleCondition::NoRed;
      e.broken[c] = red ? r.level == RuleLevel::Red : r.level != RuleLevel::Green;
      e.margins[c] = Margin(kind, r.value, red ? r.red : r.yellow);
    } else {
      if (!formed) {  // a bound that cannot be checked is not kept
        e.broken[c] = true;
        e.margins[c] = 1;
        continue;
      }
      const double v = r.value;
      e.broken[c] = kind == RuleKind::Deviation ? !(std::fabs(v) <= k.bound)
                    : kind == RuleKind::AtOrBelow ? !(v >= k.bound)
                                                  : !(v <= k.bound);
      const RuleKind boundKind = kind == RuleKind::AtOrBelow ? RuleKind::AtOrBelow
                                 : kind == RuleKind::Deviation ? RuleKind::Deviation
                                                               : RuleKind::Above;
      e.margins[c] = Margin(boundKind, v, k.bound);
    }
    if (e.broken[c]) e.violation += kBrokenStep + std::max(0.0, e.margins[c]);
  }
  e.feasible = e.violation == 0;
  return e;
}

void Search::Reported(const Evaluation& e) {
  if (!settings_.progress) return;
  const std::lock_guard<std::mutex> lock(progressLock_);
  ++done_;
  if (e.feasible && (!bestSoFar_ || (problem_.maximise ? e.objective > *bestSoFar_ : e.objective < *bestSoFar_))) {
    bestSoFar_ = e.objective;
  }
  settings_.progress(done_, problem_.evaluations, bestSoFar_);
}

// One local refinement from start, on the calling thread: COBYLA over the continuous boxes with the
// others held, then a step of ±1 in each integer box (a choice counts as one) from the best point,
// and COBYLA again from a step that improved, until the budget is spent or nothing improves.
std::vector<Evaluation> Search::Refine(const std::vector<double>& start, long budget, int phase) {
  std::vector<Evaluation> made;
  std::map<std::vector<std::string>, std::size_t> seen;  // texts -> index into made
  bool halted = false;             // the budget or the stop flag ended the refinement
  std::exception_ptr failure;      // what went wrong inside COBYLA's calls, rethrown after it
  const auto evaluate = [&](const std::vector<double>& x) -> Evaluation {
    std::vector<std::string> texts = TextsAt(x);
    if (const auto it = seen.find(texts); it != seen.end()) return made[it->second];
    if (StopAsked() || static_cast<long>(made.size()) >= budget) {
      halted = true;
      throw Stopped{};
    }
    made.push_back(Evaluate(texts, phase));
    Reported(made.back());
    seen.emplace(std::move(texts), made.size() - 1);
    return made.back();
  };
  const bool maximise = problem_.maximise;
  std::vector<std::size_t> continuous, whole;
  for (std::size_t i = 0; i < problem_.vary.size(); ++i) {
    (problem_.vary[i].kind == VaryKind::Continuous ? continuous : whole).push_back(i);
  }
  std::vector<double> at = start;
  std::optional<Evaluation> best;
  const auto consider = [&](const std::vector<double>& x, const Evaluation& e) {
    if (!best || Better(e, *best, maximise)) {
      best = e;
      at = x;
      return true;
    }
    return false;
  };
  // COBYLA in the continuous coordinates, the others held at the current point.
  const auto cobylaFromHere = [&] {
    const std::vector<double> base = at;
    const auto full = [&](const double* y) {
      std::vector<double> x = base;
      for (std::size_t k = 0; k < continuous.size(); ++k) x[continuous[k]] = y[k];
      return x;
    };
    // Evaluates at y for COBYLA; an exception may not cross NLopt's C code, so it ends the run as
    // a forced stop and is raised again once COBYLA has returned.
    const auto call = [&](const double* y) -> Evaluation {
      try {
        const std::vector<double> x = full(y);
        Evaluation e = evaluate(x);
        consider(x, e);
        return e;
      } catch (const Stopped&) {
        throw nlopt::forced_stop();
      } catch (...) {
        if (!failure) failure = std::current_exception();
        throw nlopt::forced_stop();
      }
    };
    using Call = decltype(call);
    nlopt::opt cobyla(nlopt::LN_COBYLA, static_cast<unsigned>(continuous.size()));
    std::vector<double> lower, upper, step, y;
    for (std::size_t k : continuous) {
      const VaryBox& box = problem_.vary[k];
      lower.push_back(box.low);
      upper.push_back(box.high);
      step.push_back(std::max((box.high - box.low) * kFirstStep, std::pow(10.0, -box.decimals)));
      y.push_back(std::clamp(base[k], box.low, box.high));
    }
    cobyla.set_lower_bounds(lower);
    cobyla.set_upper_bounds(upper);
    cobyla.set_initial_step(step);
    cobyla.set_xtol_rel(1e-6);
    cobyla.set_maxeval(static_cast<int>(std::min<long>(budget, std::numeric_limits<int>::max())));
    struct Bridge {
      const Call* call;
      double sign;  // -1 when maximising: COBYLA minimises
    } bridge{&call, maximise ? -1.0 : 1.0};
    cobyla.set_min_objective(
        [](unsigned, const double* y, double*, void* d) {
          const Bridge& b = *static_cast<const Bridge*>(d);
          return b.sign * (*b.call)(y).objective;
        },
        &bridge);
    cobyla.add_inequality_mconstraint(
        [](unsigned count, double* result, unsigned, const double* y, double*, void* d) {
          const Evaluation e = (*static_cast<const Bridge*>(d)->call)(y);
          for (unsigned i = 0; i < count; ++i) result[i] = e.margins[i];
        },
        &bridge, std::vector<double>(constraints_.size(), 0.0));
    double f = 0;
    try {
      cobyla.optimize(y, f);
    } catch (const std::exception&) {
      // A forced stop, or COBYLA giving up on round-off: the points it tried are kept all the same.
    }
    if (failure) std::rethrow_exception(failure);
    if (halted) throw Stopped{};
  };
  try {
    consider(at, evaluate(at));
    for (;;) {
      if (!continuous.empty()) cobylaFromHere();
      if (whole.empty()) break;
      // One step in each integer coordinate, in a fixed order; the best improving step is taken.
      const std::vector<double> centre = at;
      bool improved = false;
      for (std::size_t k : whole) {
        for (double d : {-1.0, 1.0}) {
          std::vector<double> x = centre;
          x[k] = std::round(x[k]) + d;
          const VaryBox& box = problem_.vary[k];
          if (x[k] < box.low || x[k] > box.high) continue;
          if (consider(x, evaluate(x))) improved = true;
        }
      }
      if (!improved) break;
    }
  } catch (const Stopped&) {
  }
  return made;
}

OptimizeResult Search::Run() {
  OptimizeResult result;
  for (const Constraint& c : constraints_) {
    result.constraints.push_back(ConstraintName(c, problem_.rules));
    result.constraintUnits.emplace_back(c.kind == Constraint::Kind::Run ? "" : DesignRules()[c.rule].unit);
  }
  const std::size_t dims = problem_.vary.size();
  const long budget = problem_.evaluations;
  const unsigned threads = std::max(1u, settings_.threads);

  // The global phase: the base design's own values when they lie in the ranges, then a Latin
  // hypercube: each range cut into as many strata as points, each stratum used once per box.
  const std::size_t globalCount =
      static_cast<std::size_t>(std::max<long>(1, static_cast<long>(std::floor(static_cast<double>(budget) * kGlobalShare))));
  std::vector<std::vector<double>> points;
  {
    std::vector<double> own;
    for (const VaryBox& box : problem_.vary) {
      const auto it = design_.texts.find(box.name);
      const std::optional<double> x = it == design_.texts.end() ? std::nullopt : CoordinateOf(box, it->second);
      if (!x) break;
      own.push_back(*x);
    }
    if (own.size() == dims) points.push_back(own);
  }
  Draw draw(problem_.seed);
  const std::size_t strata = globalCount - points.size();
  std::vector<std::vector<double>> lhs(strata, std::vector<double>(dims));
  for (std::size_t k = 0; k < dims; ++k) {
    std::vector<std::size_t> order(strata);
    for (std::size_t i = 0; i < strata; ++i) order[i] = i;
    for (std::size_t i = strata; i > 1; --i) std::swap(order[i - 1], order[draw.Below(i)]);
    const double low = SearchLow(problem_.vary[k]), high = SearchHigh(problem_.vary[k]);
    for (std::size_t i = 0; i < strata; ++i) {
      lhs[i][k] = low + (high - low) * (static_cast<double>(order[i]) + draw.Unit()) / static_cast<double>(strata);
    }
  }
  for (auto& p : lhs) points.push_back(std::move(p));

  std::vector<std::optional<Evaluation>> global(points.size());
  InParallel(points.size(), threads, [&](std::size_t i) {
    if (StopAsked()) return;
    global[i] = Evaluate(TextsAt(points[i]), 0);
    Reported(*global[i]);
  });
  std::vector<std::size_t> ranked;  // indices of points, best first (ties: the earlier)
  for (std::size_t i = 0; i < global.size(); ++i) {
    if (global[i]) {
      result.history.push_back(*global[i]);
      ranked.push_back(i);
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) {
    return Better(*global[a], *global[b], problem_.maximise);
  });

  // The local phase in rounds: each round refines from the best points of the global phase that lie
  // apart from every start taken before, and shares the budget left among them; a refinement that
  // ends early (it converged) leaves its share to the next round.
  const auto scaled = [&](std::size_t i, std::size_t k) {
    const double low = SearchLow(problem_.vary[k]), high = SearchHigh(problem_.vary[k]);
    return high > low ? (points[i][k] - low) / (high - low) : 0.0;
  };
  std::vector<std::size_t> taken;
  int phase = 0;
  for (;;) {
    const long left = budget - static_cast<long>(result.history.size());
    if (left <= 0 || StopAsked()) break;
    std::vector<std::size_t> starts;
    for (std::size_t i : ranked) {
      if (starts.size() == kLocalStarts) break;
      if (!global[i]->completed) continue;
      const auto apart = [&](std::size_t s) {
        double far = 0;
        for (std::size_t k = 0; k < dims; ++k) far = std::max(far, std::fabs(scaled(i, k) - scaled(s, k)));
        return far >= kDistinctStarts;
      };
      if (std::all_of(taken.begin(), taken.end(), apart) && std::all_of(starts.begin(), starts.end(), apart)) {
        starts.push_back(i);
      }
    }
    if (starts.empty()) break;
    std::vector<long> shares(starts.size(), left / static_cast<long>(starts.size()));
    for (long i = 0; i < left % static_cast<long>(starts.size()); ++i) ++shares[static_cast<std::size_t>(i)];
    std::vector<std::vector<Evaluation>> refined(starts.size());
    InParallel(starts.size(), threads, [&](std::size_t s) {
      if (shares[s] > 0) refined[s] = Refine(points[starts[s]], shares[s], phase + static_cast<int>(s) + 1);
    });
    for (auto& made : refined) {
      for (Evaluation& e : made) result.history.push_back(std::move(e));
    }
    taken.insert(taken.end(), starts.begin(), starts.end());
    phase += static_cast<int>(starts.size());
  }

  result.stopped = StopAsked();
  result.brokenCounts.assign(constraints_.size(), 0);
  for (std::size_t i = 0; i < result.history.size(); ++i) {
    const Evaluation& e = result.history[i];
    if (e.feasible) ++result.feasibleCount;
    for (std::size_t c = 0; c < e.broken.size(); ++c) result.brokenCounts[c] += e.broken[c] ? 1 : 0;
    if (e.feasible && (!result.best || Better(e, result.history[*result.best], problem_.maximise))) result.best = i;
    if (e.violation < result.history[result.leastBroken].violation) result.leastBroken = i;
  }
  return result;
}

std::string ValueText(double v, std::string_view unit) {
  if (std::isnan(v)) return "n/a";
  return G9(v) + (unit.empty() || unit == "-" ? "" : " " + std::string(unit));
}

}  // namespace

std::string_view ObjectiveName(ObjectiveKind kind) {
  switch (kind) {
    case ObjectiveKind::Eta: return "eta";
    case ObjectiveKind::Mass: return "mass";
    case ObjectiveKind::MagnetVolume: return "magnet_volume";
  }
  return {};
}

std::string_view ObjectiveUnit(ObjectiveKind kind) {
  switch (kind) {
    case ObjectiveKind::Eta: return "%";
    case ObjectiveKind::Mass: return "kg";
    case ObjectiveKind::MagnetVolume: return "cm³";
  }
  return {};
}

ProblemParse ParseProblemText(std::string_view text, std::string_view fileName) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (const std::optional<std::size_t> bad = FirstInvalidUtf8(text)) {
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + *bad, '\n'));
    return {std::nullopt, std::string(fileName) + ":" + std::to_string(line) + ": not UTF-8 text"};
  }
  OptimizeProblem problem;
  std::string section;
  bool objectiveGiven = false, rulesGiven = false;
  std::vector<bool> bounded(kRuleCount, false);
  int lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const auto fail = [&](const std::string& why) {
      return ProblemParse{std::nullopt, std::string(fileName) + ":" + std::to_string(lineNo) + ": " + why};
    };
    line = Trimmed(line.substr(0, std::min(line.find_first_of(";#"), line.size())));  // comments
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']') return fail("a section line ends with ']'");
      section = std::string(Trimmed(line.substr(1, line.size() - 2)));
      if (section != "vary" && section != "objective" && section != "constraints" && section != "search") {
        return fail("unknown section [" + section + "] (there are [vary], [objective], [constraints], [search])");
      }
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected key = value");
    const std::string key(Trimmed(line.substr(0, eq)));
    const std::string_view value = Trimmed(line.substr(eq + 1));
    if (section.empty()) return fail("\"" + key + "\" stands before the first section");
    if (section == "vary") {
      if (!IsDesignBoxName(key) && !IsGradeName(key)) return fail("\"" + key + "\" is not a box of a design file");
      for (const VaryBox& other : problem.vary) {
        if (other.name == key) return fail(key + " is varied twice (line " + std::to_string(other.line) + ")");
      }
      VaryBox box;
      box.name = key;
      box.line = lineNo;
      if (IsGradeName(key)) {
        // A grade takes its values from a list of names, each a grade of the materials library.
        box.kind = VaryKind::Choice;
        for (std::size_t at = 0; at < value.size();) {
          const std::size_t start = value.find_first_not_of(" \t", at);
          if (start == std::string_view::npos) break;
          const std::size_t end = std::min(value.find_first_of(" \t", start), value.size());
          box.choices.emplace_back(value.substr(start, end - start));
          at = end;
        }
        if (box.choices.empty()) return fail(key + ": expected the names of grades to try, such as Y30 Y35");
        box.high = static_cast<double>(box.choices.size() - 1);
        problem.grades.push_back(problem.vary.size());
      } else if (std::string why = ParseRange(value, box); !why.empty()) {
        return fail(key + ": " + why);
      }
      problem.vary.push_back(std::move(box));
    } else if (section == "objective") {
      const bool up = key == "maximise" || key == "maximize", down = key == "minimise" || key == "minimize";
      if (!up && !down) return fail("\"" + key + "\": the objective is maximise = … or minimise = …");
      if (objectiveGiven) return fail("one objective only");
      if (value == "eta") problem.objective = ObjectiveKind::Eta;
      else if (value == "mass") problem.objective = ObjectiveKind::Mass;
      else if (value == "magnet_volume") problem.objective = ObjectiveKind::MagnetVolume;
      else return fail("\"" + std::string(value) + "\" is not an objective (eta, mass or magnet_volume)");
      problem.maximise = up;
      objectiveGiven = true;
    } else if (section == "constraints") {
      if (key == "rules") {
        if (rulesGiven) return fail("rules given twice");
        if (value == "no-red") problem.rules = RuleCondition::NoRed;
        else if (value == "no-yellow") problem.rules = RuleCondition::NoYellow;
        else if (value == "none") problem.rules = RuleCondition::None;
        else return fail("rules = \"" + std::string(value) + "\": expected no-red, no-yellow or none");
        rulesGiven = true;
      } else if (key == "ignore") {
        std::string_view ids = value;
        while (!ids.empty()) {
          const std::size_t cut = std::min(ids.find_first_of(", \t"), ids.size());
          const std::string_view id = ids.substr(0, cut);
          ids.remove_prefix(std::min(cut + 1, ids.size()));
          if (id.empty()) continue;
          const std::optional<std::size_t> rule = RuleIndex(id);
          if (!rule) return fail("ignore: \"" + std::string(id) + "\" is not a rule id (help/rules.html lists them)");
          problem.ignored[*rule] = true;
        }
      } else {
        const std::optional<std::size_t> rule = RuleIndex(key);
        if (!rule) return fail("\"" + key + "\" is not a rule id (nor rules or ignore)");
        if (bounded[*rule]) return fail(key + " is bounded twice");
        const std::optional<double> bound = NumberOf(value);
        if (!bound) return fail(key + ": \"" + std::string(value) + "\" is not a number");
        if (DesignRules()[*rule].kind == RuleKind::Deviation && *bound < 0) {
          return fail(key + ": a bound on a deviation's size is not negative");
        }
        bounded[*rule] = true;
        problem.bounds.push_back({*rule, *bound});
      }
    } else {  // search
      if (key == "evaluations") {
        const std::optional<long> n = WholeOf<long>(value);
        if (!n || *n < kMinOptimizeEvaluations || *n > kMaxOptimizeEvaluations) {
          return fail("evaluations = \"" + std::string(value) + "\": expected a whole number from " +
                      std::to_string(kMinOptimizeEvaluations) + " to " + std::to_string(kMaxOptimizeEvaluations));
        }
        problem.evaluations = *n;
      } else if (key == "seed") {
        const std::optional<std::uint64_t> seed = WholeOf<std::uint64_t>(value);
        if (!seed) return fail("seed = \"" + std::string(value) + "\": expected a whole number from 0 to 18446744073709551615");
        problem.seed = *seed;
      } else {
        return fail("\"" + key + "\" is not a setting of [search] (evaluations, seed)");
      }
    }
  }
  if (problem.vary.empty()) return {std::nullopt, std::string(fileName) + ": [vary] names no box to vary"};
  return {std::move(problem), {}};
}

ProblemParse ReadProblemFile(const std::string& path) {
  const auto fail = [&](const std::string& message) { return ProblemParse{std::nullopt, path + ": " + message}; };
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return fail("no such file");
  if (std::filesystem::is_directory(status)) return fail("is a folder, not a problem file");
  const FileRead file = ReadFileWithLimit(path, kMaxProblemFileBytes);
  switch (file.failure) {
    case FileReadFailure::None: break;
    case FileReadFailure::CannotOpen: return fail(std::string("cannot open: ") + std::strerror(file.error));
    case FileReadFailure::Folder: return fail("is a folder, not a problem file");
    case FileReadFailure::TooLarge: return fail("too large for a problem file (more than 1 MiB)");
    case FileReadFailure::CannotRead: return fail("cannot read");
  }
  const std::string& text = *file.bytes;
  return ParseProblemText(text, path);
}

DesignInput DesignWith(const DesignInput& design, const OptimizeProblem& problem, const std::vector<std::string>& texts) {
  DesignInput d = design;
  for (std::size_t i = 0; i < problem.vary.size() && i < texts.size(); ++i) {
    const std::string& name = problem.vary[i].name;
    if (name == "magnetGrade" && d.materials) ApplyMagnetGrade(d, texts[i], *d.materials);
    else if (name == "brushGrade" && d.materials) ApplyBrushGrade(d, texts[i], *d.materials);
    else d.texts[name] = texts[i];
  }
  return d;
}

std::string UnknownGrade(const DesignInput& design, const OptimizeProblem& problem) {
  for (const std::size_t i : problem.grades) {
    const VaryBox& box = problem.vary[i];
    for (const std::string& name : box.choices) {
      const bool known = design.materials && (box.name == "magnetGrade" ? design.materials->FindMagnet(name) != nullptr
                                                                        : design.materials->FindBrush(name) != nullptr);
      if (!known) {
        return "line " + std::to_string(box.line) + ": " + box.name + " \"" + name +
               "\" is not in the materials library (tessavar-calc --list-materials lists it)";
      }
    }
  }
  return {};
}

std::string DesignLinesWith(std::string_view designText, const OptimizeProblem& problem,
                            const std::vector<std::string>& texts) {
  std::string out;
  std::vector<bool> written(problem.vary.size(), false);
  while (!designText.empty()) {
    const std::size_t end = designText.find('\n');
    std::string_view line = designText.substr(0, end);
    designText.remove_prefix(end == std::string_view::npos ? designText.size() : end + 1);
    const bool cr = !line.empty() && line.back() == '\r';
    const std::size_t eq = line.find('=');
    bool replaced = false;
    if (eq != std::string_view::npos) {
      std::string_view name = line.substr(0, eq);
      if (name.substr(0, 3) == "\xEF\xBB\xBF") name.remove_prefix(3);
      for (std::size_t i = 0; i < problem.vary.size() && i < texts.size(); ++i) {
        if (name == problem.vary[i].name) {
          out += std::string(line.substr(0, eq + 1)) + texts[i] + (cr ? "\r\n" : "\n");
          written[i] = replaced = true;
          break;
        }
      }
    }
    if (!replaced) {
      out += line;
      out += '\n';
    }
  }
  for (std::size_t i = 0; i < problem.vary.size() && i < texts.size(); ++i) {
    if (!written[i]) out += problem.vary[i].name + "=" + texts[i] + "\n";
  }
  return out;
}

OptimizeResult Optimize(const DesignInput& design, const OptimizeProblem& problem, const OptimizeSettings& settings) {
  Search search(design, problem, settings);
  return search.Run();
}

std::string OptimizeReport(const OptimizeProblem& problem, const OptimizeResult& result, std::string_view designText) {
  std::string out;
  const std::string name(ObjectiveName(problem.objective));
  const std::string_view unit = ObjectiveUnit(problem.objective);
  const long count = static_cast<long>(result.history.size());
  if (result.history.empty()) return "# no design was evaluated\n";
  const Evaluation& e = result.Chosen();
  if (result.best) {
    out += "# best feasible design: " + std::string(problem.maximise ? "maximise " : "minimise ") + name + "\n";
  } else {
    out += "# no design kept the constraints; the one that broke them least:\n";
  }
  out += "# objective " + name + " = " + (e.completed ? ValueText(e.objective, unit) : "n/a (refused)") + "\n";
  for (std::size_t c = 0; c < result.constraints.size(); ++c) {
    const std::string value = c == 0 ? (e.completed ? "yes" : "no") : ValueText(e.values[c], result.constraintUnits[c]);
    out += "# constraint " + result.constraints[c] + ": " + value + (e.broken[c] ? " BROKEN" : "") + "; broken in " +
           std::to_string(result.brokenCounts[c]) + " of " + std::to_string(count) + " evaluations\n";
  }
  out += "# evaluations " + std::to_string(count) + " of " + std::to_string(problem.evaluations) + ", feasible " +
         std::to_string(result.feasibleCount) + ", seed " + std::to_string(problem.seed) +
         (result.stopped ? ", stopped early" : "") + "\n";
  out += DesignLinesWith(designText, problem, e.texts);
  return out;
}

}  // namespace tessavar
