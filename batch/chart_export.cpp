#include "batch/chart_export.h"

#include "common/numeric_text.h"
#include "batch/csv.h"

namespace tessavar {

ChartCsvResult ChartCsv(const DesignInput& design, const BatchOptions& options) {
  ChartSession session(design, options);
  const bool completed = session.Run();
  ChartCsvResult result{completed ? 0 : 2, {}, session.reports(), session.notes()};
  if (!completed) return result;
  RecordingSurface surface;  // the drawing itself is not needed, only the points of its sweep
  session.Draw(surface);
  result.csv = ChartPointsCsv(session.points());
  return result;
}

std::string ChartPointsCsv(const std::vector<DesignEngine::ChartPoint>& points) {
  std::string csv =
      CsvRecord({"T2 [g·cm]", "eta [%]", "P2 [W]", "AJ [A/cm·A/mm²]", "n [r/min]", "I [A]"});
  for (const DesignEngine::ChartPoint& p : points) {
    const double etaPercent = static_cast<double>(p.eta) * 100.0;
    csv += CsvRecord({G9(p.T2), G9(etaPercent), G9(p.P2), G9(p.AJ), G9(p.n), G9(p.I)});
  }
  return csv;
}

void ChartSession::LinePort::Present(const InputReport& report) {
  lines += ReportLine(report);
  lines += '\n';
  if (report.stops) stopped = true;
}

ChartSession::ChartSession(const DesignInput& design, const BatchOptions& options)
    : options_(options),
      engine_(EnginePorts{&fields_, &reports_, &recording_, &sheetFiles_, &sheetView_, &ask_, &clock_}) {
  fields_ = DesignBoxes(design);
  clock_.date = options.date;
  engine_.SetCalibration(design.calibration);
}

bool ChartSession::Run() {
  if (engine_.RunInputStage() == DesignEngine::RunOutcome::Stopped || reports_.stopped) return false;
  if (options_.recalc) {
    engine_.ReadWindingOverrides();
    if (reports_.stopped) return false;
  }
  for (const std::string& torque : options_.torques) {
    notes_ += RunChosenTorque(engine_, ask_, torque);
    if (reports_.stopped) return false;
  }
  return true;
}

void ChartSession::Draw(OutputSurface& surface) {
  surface.SetForeColor(recording_.ForeColor());
  const PortOverride drawing(engine_.ports().surface, &surface);
  engine_.DrawWorkingCharacteristics();
}

}  // namespace tessavar
