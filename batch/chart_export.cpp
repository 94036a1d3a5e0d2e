/*
 * Runs a design with the chart turned on and turns the chart's torque-sweep points into CSV rows.
 * The BatchOptions overload only converts to RunOptions and delegates. Exit code, report lines and
 * torque notices are passed on from every run, but the CSV is filled only when the run completed.
 */
#include "batch/chart_export.h"

#include "common/numeric_text.h"
#include "batch/csv.h"

namespace tessavar {

ChartCsvResult ChartCsv(const DesignInput& design, RunOptions run) {
  run.chart = true;
  const RunResult r = RunDesign(design, run);
  ChartCsvResult result{r.exitCode, {}, r.ReportLines(), TorqueNotices(r)};
  if (r.completed()) result.csv = ChartPointsCsv(r.chart);
  return result;
}

ChartCsvResult ChartCsv(const DesignInput& design, const BatchOptions& options) {
  return ChartCsv(design, RunOptionsOf(options));
}

std::string ChartPointsCsv(const std::vector<DesignEngine::ChartPoint>& points) {
  std::string csv =
      CsvRecord({"T2 [g·cm]", "eta [%]", "P2 [W]", "AJ [A/cm·A/mm²]", "n [r/min]", "I [A]"});
  for (const DesignEngine::ChartPoint& p : points) {
    // eta arrives as a fraction, and times 100 gives the percent the header names: 0.615 becomes
    // 61.5.
    const double etaPercent = static_cast<double>(p.eta) * 100.0;
    csv += CsvRecord({G9(p.T2), G9(etaPercent), G9(p.P2), G9(p.AJ), G9(p.n), G9(p.I)});
  }
  return csv;
}

}  // namespace tessavar
