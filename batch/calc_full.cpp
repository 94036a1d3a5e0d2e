// The parts of the batch command only its full builds link: the design store (SQLite) and the
// design search (NLopt). tessavar-calc-full and tessavar-calc-pictures run the command with them.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "batch/calc_command.h"
#include "batch/design_file_writer.h"
#include "batch/optimize.h"
#include "batch/stored_design.h"

namespace tessavar {
namespace {

void Write(std::FILE* f, const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), f); }

// The design search: the best feasible design on standard output (exit 0), or the one that broke
// the constraints least (exit 4). A progress line on standard error when that is a terminal.
int RunOptimizeCommand(const DesignInput& design, const CliArgs& cli) {
  const ProblemParse problem = ReadProblemFile(cli.optimize);
  if (!problem.problem) {
    std::fprintf(stderr, "tessavar-calc: %s\n", problem.error.c_str());
    return 1;
  }
  if (const std::string unknown = UnknownGrade(design, *problem.problem); !unknown.empty()) {
    std::fprintf(stderr, "tessavar-calc: %s: %s\n", cli.optimize.c_str(), unknown.c_str());
    return 1;
  }
  // The printed design keeps the lines of the design file; a stored design is written out whole.
  std::string designText;
  if (cli.storePath.empty()) {
    std::ifstream in(cli.designPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    designText = text.str();
  } else {
    const DesignTextResult text = DesignFileText(design);
    if (!text.error.empty()) {
      std::fprintf(stderr, "tessavar-calc: %s\n", text.error.c_str());
      return 1;
    }
    designText = text.text;
  }
  OptimizeSettings settings;
  settings.date = cli.options.date;
  settings.recalc = cli.options.recalc;
  settings.rules = cli.options.rules;
  settings.threads = cli.threads ? *cli.threads : std::max(1u, std::thread::hardware_concurrency());
  const bool terminal = isatty(STDERR_FILENO) == 1;
  if (terminal) {
    const std::string name(ObjectiveName(problem.problem->objective));
    settings.progress = [name, shown = long{-1}](long done, long budget, std::optional<double> best) mutable {
      // About a hundred updates over the search: a line per design would cost more than the design.
      if (done != budget && shown >= 0 && (done - shown) * 100 < budget) return;
      shown = done;
      std::fprintf(stderr, "\rtessavar-calc: %ld of %ld evaluations, best %s %s\x1b[K", done, budget, name.c_str(),
                   best ? std::to_string(*best).c_str() : "none yet");
      std::fflush(stderr);
    };
  }
  const OptimizeResult result = Optimize(design, *problem.problem, settings);
  if (terminal) std::fputs("\n", stderr);
  Write(stdout, OptimizeReport(*problem.problem, result, designText));
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "tessavar-calc: cannot write the output\n");
    return 1;
  }
  return result.best ? 0 : 4;
}

StoredPicks PickStored(const std::string& store, const std::vector<long>& numbers) {
  StoredPicks picks;
  const StoredDesigns stored = ReadStoredDesigns(store);
  if (!stored.error.empty()) {
    picks.error = stored.error;
    return picks;
  }
  for (long number : numbers) {
    StoredDesignPick pick = PickStoredDesign(stored, number);
    if (!pick.design) {
      picks = StoredPicks{};
      picks.error = store + ": " + pick.error;
      return picks;
    }
    picks.designs.push_back(std::move(*pick.design));
    picks.notices.push_back(pick.notice);
  }
  return picks;
}

std::optional<std::string> ListStored(const std::string& store, std::string* error) {
  const StoredDesigns stored = ReadStoredDesigns(store);
  if (!stored.error.empty()) {
    *error = stored.error;
    return std::nullopt;
  }
  return StoredDesignListing(stored);
}

}  // namespace

CalcExtras FullCalcExtras(PictureWriter pictures) {
  return CalcExtras{std::move(pictures), PickStored, ListStored, RunOptimizeCommand};
}

}  // namespace tessavar
