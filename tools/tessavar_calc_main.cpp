// tessavar-calc: one design file through the engine, the result on standard output.
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "common/gbk_text.h"
#include "tools/batch_run.h"
#include "tools/chart_export.h"
#include "tools/cli_args.h"
#include "tools/design_file.h"
#include "tools/sweep.h"

#ifdef TESSAVAR_CHART_RENDER
#include <QGuiApplication>
#include <clocale>

#include "tools/chart_render.h"
#endif

namespace {

// The format matches IsSheetDate's MM-DD-YYYY, so today's date reads like a --date value.
std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &local);
  return buf;
}

// Write errors here are not checked; stdout failures show up at the fflush that follows.
void Write(std::FILE* f, const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), f); }

bool WantsPictures(const tessavar::CliArgs& cli) {
  return !cli.png.empty() || !cli.svg.empty() || !cli.pdf.empty();
}

// The sweep's CSV, written as the rows come; the variants' reports are in the rows, not on stderr.
int RunSweepCommand(const tessavar::DesignInput& design, const tessavar::CliArgs& cli) {
  tessavar::SweepPlan plan;
  plan.axes = cli.sweeps;
  plan.options = cli.options;
  // hardware_concurrency may report 0, hence the floor of one thread.
  plan.threads = cli.threads ? *cli.threads : std::max(1u, std::thread::hardware_concurrency());
  if (cli.shard) plan.shard = *cli.shard;
  // The writer returns false on a short write, so RunSweep can report that the output failed.
  const bool written = tessavar::RunSweep(design, plan, [](std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  });
  if (!written || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "tessavar-calc: cannot write the output\n");
    return 1;
  }
  return 0;
}

#ifdef TESSAVAR_CHART_RENDER
// The chart pictures of one design run. Qt runs without a display: nothing is shown.
int WritePictures(const tessavar::DesignInput& design, const tessavar::CliArgs& cli, bool printReports) {
  using namespace tessavar;
  // QGuiApplication keeps references to argc and argv, so they and the app are static and live
  // until exit. The offscreen platform needs no display.
  static char arg0[] = "tessavar-calc", arg1[] = "-platform", arg2[] = "offscreen";
  static char* qtArgs[] = {arg0, arg1, arg2, nullptr};
  static int qtArgc = 3;
  // Qt's own notices (no runtime folder and the like) are not the batch command's business.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
      std::fprintf(stderr, "tessavar-calc: %s\n", message.toLocal8Bit().constData());
    }
  });
  static QGuiApplication app(qtArgc, qtArgs);
  // Resetting numeric formatting after the app exists keeps "." as the decimal point in printed
  // numbers.
  std::setlocale(LC_NUMERIC, "C");  // Qt took the user's locale; numbers keep their "."

  ChartSession session(design, cli.options);
  const bool completed = session.Run();
  // The reports are printed only when no earlier run in this process has already printed them.
  if (printReports) Write(stderr, session.reports());
  // A stopped session exits with 2 and writes no pictures.
  if (!completed) return 2;
  const struct {
    const std::string& path;
    ChartFileFormat format;
  } files[] = {{cli.png, ChartFileFormat::Png}, {cli.svg, ChartFileFormat::Svg}, {cli.pdf, ChartFileFormat::Pdf}};
  for (const auto& f : files) {
    if (f.path.empty()) continue;
    const std::string error =
        SaveChart(session, f.format, QString::fromStdString(f.path), QSize(cli.width, cli.height));
    if (!error.empty()) {
      std::fprintf(stderr, "tessavar-calc: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
#endif

int Run(int argc, char** argv) {
  using namespace tessavar;
  const CliParse parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.args) {
    std::fprintf(stderr, "tessavar-calc: %s\n%s\n", parsed.error.c_str(), kUsage);
    // Export usage is appended only when the parse asks for it.
    if (parsed.exportUsage) std::fprintf(stderr, "%s\n", kExportUsage);
    return 1;
  }
  CliArgs cli = *parsed.args;
  if (cli.help) {
    std::printf("%s\n", kUsage);
    return 0;
  }
  const DesignParse design = ReadDesignFile(cli.designPath);
  if (!design.design) {
    std::fprintf(stderr, "tessavar-calc: %s\n", design.error.c_str());
    return 1;
  }
  // Sets the options' date before any run, which the CliArgs comment leaves to the caller.
  cli.options.date = cli.date ? *cli.date : TodayText();
  // A sweep takes precedence over the CSV, the pictures and the output modes.
  if (!cli.sweeps.empty()) return RunSweepCommand(*design.design, cli);
#ifndef TESSAVAR_CHART_RENDER
  if (WantsPictures(cli)) {
    std::fprintf(stderr, "tessavar-calc: --png, --svg and --pdf are not available in this build (no Qt)\n");
    return 1;
  }
#endif
  // The CSV path writes its data unconverted, even with --gbk. Pictures follow only if the chart
  // run succeeded, and they run the engine again in a new session.
  if (cli.csv) {
    const ChartCsvResult chart = ChartCsv(*design.design, cli.options);
    Write(stderr, chart.reports);
    Write(stdout, chart.csv);
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "tessavar-calc: cannot write the output\n");
      return 1;
    }
#ifdef TESSAVAR_CHART_RENDER
    if (chart.exitCode == 0 && WantsPictures(cli)) return WritePictures(*design.design, cli, false);
#endif
    return chart.exitCode;
  }
#ifdef TESSAVAR_CHART_RENDER
  // Pictures alone print nothing on standard output; with an output mode, that output comes first.
  if (WantsPictures(cli) && !cli.outputGiven) return WritePictures(*design.design, cli, true);
#endif
  const BatchResult result = RunBatch(*design.design, cli.options);
  Write(stderr, result.reports);
  // --gbk converts only this batch output; reports on stderr stay as they are.
  Write(stdout, cli.gbk ? Utf8ToGbk(result.out).bytes : result.out);
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "tessavar-calc: cannot write the output\n");
    return 1;
  }
#ifdef TESSAVAR_CHART_RENDER
  if (result.exitCode == 0 && WantsPictures(cli)) return WritePictures(*design.design, cli, false);
#endif
  return result.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  // Any escaping standard exception becomes a one-line message and exit code 1.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessavar-calc: %s\n", e.what());
    return 1;
  }
}
