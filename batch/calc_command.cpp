#include "batch/calc_command.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/atomic_file.h"
#include "common/gbk_text.h"
#include "common/version.h"
#include "batch/batch_run.h"
#include "batch/calibrate.h"
#include "batch/chart_export.h"
#include "batch/cli_args.h"
#include "batch/compare.h"
#include "batch/design_file.h"
#include "batch/material_grades.h"
#include "batch/rules_file.h"
#include "batch/sweep.h"

namespace tessavar {
namespace {

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &local);
  return buf;
}

void Write(std::FILE* f, const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), f); }

// The library of the run: --materials FILE, else the shipped one; a message on error.
std::shared_ptr<const MaterialLibrary> LoadMaterials(const CliArgs& cli) {
  MaterialsParse parsed = ReadMaterialsFile(cli.materialsPath.empty() ? ShippedMaterialsPath() : cli.materialsPath);
  if (!parsed.library) {
    std::fprintf(stderr, "tessavar-calc: %s\n", parsed.error.c_str());
    return nullptr;
  }
  return std::make_shared<const MaterialLibrary>(std::move(*parsed.library));
}

// Gives the design the library and applies the grades it names; false (message written) when one
// is unknown. where names the design in the message.
bool UseMaterials(DesignInput& design, const std::shared_ptr<const MaterialLibrary>& library, RuleSettings& rules,
                  const std::string& where) {
  design.materials = library;
  const std::string error = ApplyGrades(design, rules);
  if (error.empty()) return true;
  std::fprintf(stderr, "tessavar-calc: %s: %s (tessavar-calc --list-materials lists the library)\n", where.c_str(),
               error.c_str());
  return false;
}

// What became of the chosen torques the engine passed over without a word.
void WriteNotices(const std::vector<std::string>& notices) {
  for (const std::string& notice : notices) std::fprintf(stderr, "tessavar-calc: %s\n", notice.c_str());
}

void OutputFailed(const std::string& reason) {
  std::fprintf(stderr, "tessavar-calc: cannot write the output: %s\n", reason.c_str());
}

// Writes to standard output and flushes it; false, with the reason on stderr, when not all of it
// got there (a full disk, a closed pipe …).
bool WriteOutput(std::string_view bytes) {
  const std::optional<std::string> reason = WriteToStream(stdout, bytes);
  if (reason) OutputFailed(*reason);
  return !reason;
}

// The sweep's CSV, written as the rows come; the variants' reports are in the rows, not on stderr.
int RunSweepCommand(const DesignInput& design, const CliArgs& cli) {
  SweepPlan plan;
  plan.axes = cli.sweeps;
  plan.options = cli.options;
  plan.threads = cli.threads ? *cli.threads : std::max(1u, std::thread::hardware_concurrency());
  if (cli.shard) plan.shard = *cli.shard;
  std::optional<std::string> failure;
  const bool written = RunSweep(design, plan, [&failure](std::string_view text) {
    failure = WriteToStream(stdout, text);
    return !failure;
  });
  if (!written) {
    OutputFailed(failure ? *failure : std::string("the output stopped"));
    return 1;
  }
  return 0;
}

// Fits the factors to the measured points and prints them (exit 3 when the points are refused).
int RunCalibrateCommand(const DesignInput& design, const CliArgs& cli) {
  const MeasurementsParse measured = ReadMeasurementsFile(cli.calibrate);
  if (!measured.measurements) {
    std::fprintf(stderr, "tessavar-calc: %s\n", measured.error.c_str());
    return 1;
  }
  std::fprintf(stderr, "tessavar-calc: %s\n", measured.notice.c_str());
  const CalibrationRun run = RunCalibration(design, cli.options, *measured.measurements);
  Write(stderr, run.reports);
  if (run.exitCode == 3) std::fprintf(stderr, "tessavar-calc: %s\n", run.result.refusal.c_str());
  if (run.exitCode != 0) return run.exitCode;
  return WriteOutput(cli.csv ? CalibrationCsv(run.result) : CalibrationText(run.result, *measured.measurements)) ? 0
                                                                                                                : 1;
}

// --factors FILE replaces the design's own cal.* lines whole (a factor the file leaves out is at its
// default, not the design's), and says so when the design had any. False after a message: the file
// cannot be read.
bool ApplyFactorsFile(const std::string& path, DesignInput& design) {
  const FactorsParse factors = ReadFactorsFile(path);
  if (!factors.factors) {
    std::fprintf(stderr, "tessavar-calc: %s\n", factors.error.c_str());
    return false;
  }
  std::string replaced;
  for (const std::string& origin : design.calibrationOrigin) {
    if (!origin.empty()) replaced += (replaced.empty() ? "" : ", ") + origin;
  }
  if (!replaced.empty()) {
    std::fprintf(stderr, "tessavar-calc: the factors of %s replace the design's own cal.* lines (%s)\n", path.c_str(),
                 replaced.c_str());
  }
  design.calibration = *factors.factors;
  design.calibrationOrigin = factors.origin;
  return true;
}

// The design of the run: the design file, or the stored design --store FILE --record N.
DesignParse LoadDesign(const CliArgs& cli, const CalcExtras& extras) {
  if (cli.storePath.empty()) return ReadDesignFile(cli.designPath);
  StoredPicks picks = extras.pickStored(cli.storePath, {cli.records.front()});
  if (!picks.error.empty()) return {std::nullopt, picks.error};
  if (!picks.notices.front().empty()) {
    std::fprintf(stderr, "tessavar-calc: %s: %s\n", cli.storePath.c_str(), picks.notices.front().c_str());
  }
  return {std::move(picks.designs.front()), {}};
}

int RunListCommand(const CliArgs& cli, const CalcExtras& extras) {
  std::string error;
  const std::optional<std::string> listing = extras.listStored(cli.storePath, &error);
  if (!listing) {
    std::fprintf(stderr, "tessavar-calc: %s\n", error.c_str());
    return 1;
  }
  return WriteOutput(*listing) ? 0 : 1;
}

// The designs side by side; exit 1 when one cannot be read, else 0 (a stopped run shows as "中止").
int RunCompareCommand(const CliArgs& cli, const CalcExtras& extras) {
  std::vector<ComparedDesign> designs;
  RuleSettings rules = cli.options.rules;  // the comparison shows no rules: the grades' limits go unused
  for (const std::string& path : cli.designPaths) {
    DesignParse parsed = ReadDesignFile(path);
    if (!parsed.design) {
      std::fprintf(stderr, "tessavar-calc: %s\n", parsed.error.c_str());
      return 1;
    }
    if (!UseMaterials(*parsed.design, cli.materials, rules, path)) return 1;
    designs.push_back({std::filesystem::path(path).filename().string(), std::move(*parsed.design)});
  }
  if (!cli.records.empty()) {
    StoredPicks picks = extras.pickStored(cli.storePath, cli.records);
    if (!picks.error.empty()) {
      std::fprintf(stderr, "tessavar-calc: %s\n", picks.error.c_str());
      return 1;
    }
    for (std::size_t i = 0; i < picks.designs.size(); ++i) {
      if (!UseMaterials(picks.designs[i], cli.materials, rules, cli.storePath)) return 1;
      designs.push_back({"记录 " + std::to_string(cli.records[i]), std::move(picks.designs[i])});
    }
  }
  for (ComparedDesign& d : designs) {
    if (cli.model) d.design.model = *cli.model;  // before the factors' check, which depends on the model
    if (!cli.factors.empty() && !ApplyFactorsFile(cli.factors, d.design)) return 1;
    if (const std::string why = CheckDesignFactors(d.design, cli.options); !why.empty()) {
      std::fprintf(stderr, "tessavar-calc: %s\n", why.c_str());
      return 1;
    }
  }
  const CompareTable table = CompareDesigns(designs, cli.options);
  Write(stderr, table.reports);
  return WriteOutput(cli.csv ? CompareCsv(table) : CompareText(table)) ? 0 : 1;
}

int RunListMaterialsCommand(const CliArgs& cli) {
  const std::shared_ptr<const MaterialLibrary> library = LoadMaterials(cli);
  if (!library) return 1;
  Write(stdout, MaterialListing(*library));
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

bool WantsPictures(const CliArgs& cli) { return !cli.png.empty() || !cli.svg.empty() || !cli.pdf.empty(); }

bool WantsStoreOrSearch(const CliArgs& cli) { return !cli.storePath.empty() || !cli.optimize.empty(); }

int RunCalcCommand(int argc, char** argv, const CalcExtras& extras) {
  const CliParse parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.args) {
    std::fprintf(stderr, "tessavar-calc: %s\n%s\n", parsed.error.c_str(), kUsage);
    if (parsed.exportUsage) std::fprintf(stderr, "%s\n", kExportUsage);
    return 1;
  }
  CliArgs cli = *parsed.args;
  if (cli.help) {
    return WriteOutput(HelpText()) ? 0 : 1;
  }
  if (cli.version) {
    const std::string self = argv[0];
    const std::size_t slash = self.rfind('/');
    return WriteOutput((slash == std::string::npos ? self : self.substr(slash + 1)) + " " + kVersion + "\n") ? 0 : 1;
  }
  if (cli.list) return RunListCommand(cli, extras);
  if (cli.listMaterials) return RunListMaterialsCommand(cli);
  const std::shared_ptr<const MaterialLibrary> materials = LoadMaterials(cli);
  if (!materials) return 1;
  cli.materials = materials;
  if (!cli.rulesPath.empty()) {
    const RulesParse rules = ReadRulesFile(cli.rulesPath);
    if (!rules.settings) {
      std::fprintf(stderr, "tessavar-calc: %s\n", rules.error.c_str());
      return 1;
    }
    cli.options.rules = *rules.settings;
  }
  if (cli.compare) {
    cli.options.date = cli.date ? *cli.date : TodayText();
    return RunCompareCommand(cli, extras);
  }
  DesignParse design = LoadDesign(cli, extras);
  if (!design.design) {
    std::fprintf(stderr, "tessavar-calc: %s\n", design.error.c_str());
    return 1;
  }
  if (!UseMaterials(*design.design, materials, cli.options.rules,
                    cli.storePath.empty() ? cli.designPath : cli.storePath)) {
    return 1;
  }
  if (cli.model) design.design->model = *cli.model;
  cli.options.date = cli.date ? *cli.date : TodayText();
  if (!cli.calibrate.empty()) return RunCalibrateCommand(*design.design, cli);
  if (!cli.factors.empty() && !ApplyFactorsFile(cli.factors, *design.design)) return 1;
  if (const std::string why = CheckDesignFactors(*design.design, cli.options); !why.empty()) {
    std::fprintf(stderr, "tessavar-calc: %s\n", why.c_str());
    return 1;
  }
  if (!cli.sweeps.empty()) return RunSweepCommand(*design.design, cli);
  if (!cli.optimize.empty()) return extras.optimize(*design.design, cli);
  // One run gives the output and the pictures; a picture that cannot be written is told after the
  // output and the reports.
  std::string pictureError;
  if (WantsPictures(cli)) {
    cli.options.pictures = [&](const ChartDraw& draw) { pictureError = extras.pictures(draw, cli); };
  }
  const auto finish = [&](const std::string& out, int exitCode) {
    if (!WriteOutput(out)) return 1;
    if (exitCode == 0 && !pictureError.empty()) {
      std::fprintf(stderr, "tessavar-calc: %s\n", pictureError.c_str());
      return 1;
    }
    return exitCode;
  };
  if (cli.csv) {
    const ChartCsvResult chart = ChartCsv(*design.design, cli.options);
    WriteNotices(chart.notices);
    Write(stderr, chart.reports);
    return finish(chart.csv, chart.exitCode);
  }
  // Pictures alone print nothing on standard output; with an output mode, that output comes first.
  if (WantsPictures(cli) && !cli.outputGiven && !cli.options.check) cli.options.output = BatchOutput::None;
  const BatchResult result = RunBatch(*design.design, cli.options);
  WriteNotices(result.notices);
  Write(stderr, result.reports);
  return finish(cli.gbk ? Utf8ToGbk(result.out).bytes : result.out, result.exitCode);
}

}  // namespace tessavar
