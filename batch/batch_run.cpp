#include "batch/batch_run.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "engine/box_names.h"
#include "engine/design_engine.h"
#include "engine/memory_ports.h"
#include "engine/recording_surface.h"
#include "batch/memory_sheet_files.h"

namespace tessavar {

namespace {

// Prints each report as a line and remembers whether one stopped the run.
class LineReportPort : public ReportPort {
 public:
  explicit LineReportPort(std::string& lines) : lines_(lines) {}
  void Present(const InputReport& report) override {
    lines_ += ReportLine(report);
    lines_ += '\n';
    if (report.stops) stopped = true;
  }
  bool stopped = false;

 private:
  std::string& lines_;
};

std::string G9(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// The points of the chart's torque sweep as the engine computed them (k counts from 1).
std::vector<ChartPoint> SweepPoints(const DesignEngine& engine) {
  std::vector<ChartPoint> points;
  for (const DesignEngine::ChartPoint& p : engine.LastChartPoints()) {
    points.push_back({static_cast<int>(points.size()) + 1, p.T2, p.eta, p.P2, p.AJ, p.n, p.I});
  }
  return points;
}

// The label texts of the chart, picked from the recorded operations by where they were printed:
// torque labels at (X − 5, −3), value labels at x = −9, −19, −29, −39, −51 on grid line y.
struct ChartLabels {
  std::string torque[11];
  std::string grid[11][5];
};

ChartLabels CollectLabels(const std::vector<SurfaceOp>& ops) {
  static constexpr double kValueX[5] = {-9, -19, -29, -39, -51};
  const double unknown = std::numeric_limits<double>::quiet_NaN();
  ChartLabels labels;
  double x = unknown, y = unknown;
  std::string* target = nullptr;
  bool continuing = false;  // the last print did not end its line
  const auto slotAt = [&](double px, double py) -> std::string* {
    for (int i = 0; i <= 10; ++i) {
      if (py == -3 && px == i * 10 - 5) return &labels.torque[i];
      if (py != i * 10) continue;
      for (int j = 0; j < 5; ++j) {
        if (px == kValueX[j]) return &labels.grid[i][j];
      }
    }
    return nullptr;
  };
  for (const SurfaceOp& op : ops) {
    switch (op.kind) {
      case SurfaceOp::Kind::CurrentX: x = op.a; continuing = false; break;
      case SurfaceOp::Kind::CurrentY: y = op.a; continuing = false; break;
      case SurfaceOp::Kind::Line: x = op.c; y = op.d; continuing = false; break;
      case SurfaceOp::Kind::Dot: x = op.a; y = op.b; continuing = false; break;
      case SurfaceOp::Kind::Clear: x = y = unknown; continuing = false; break;
      case SurfaceOp::Kind::Print:
        if (!continuing) target = slotAt(x, y);
        if (target) *target += op.text;
        continuing = !op.endLine;
        x = y = unknown;
        break;
      default: break;
    }
  }
  return labels;
}

std::string ChartText(const std::vector<ChartPoint>& points, const std::vector<SurfaceOp>& ops) {
  std::string out = "points=" + std::to_string(points.size()) + "\n";
  float etaMax = 0, p2Max = 0, ajMax = 0, nMax = 0, iMax = 0;
  for (const ChartPoint& p : points) {
    out += std::to_string(p.k) + " " + G9(p.T2) + " " + G9(p.eta) + " " + G9(p.P2) + " " + G9(p.AJ) +
           " " + G9(p.n) + " " + G9(p.I) + "\n";
    if (p.eta > etaMax) etaMax = p.eta;
    if (p.P2 > p2Max) p2Max = p.P2;
    if (p.AJ > ajMax) ajMax = p.AJ;
    if (p.n > nMax) nMax = p.n;
    if (p.I > iMax) iMax = p.I;
  }
  out += "max eta=" + G9(etaMax) + " P2=" + G9(p2Max) + " AJ=" + G9(ajMax) + " n=" + G9(nMax) +
         " I=" + G9(iMax) + "\n";
  const ChartLabels labels = CollectLabels(ops);
  for (int i = 0; i <= 10; ++i) out += "torque " + std::to_string(i * 10) + " |" + labels.torque[i] + "\n";
  for (int i = 0; i <= 10; ++i) {
    out += "grid " + std::to_string(i * 10);
    for (const auto& label : labels.grid[i]) out += " |" + label;
    out += "\n";
  }
  return out;
}

std::string DumpText(const DesignEngine& engine, const MapFieldPort& fields) {
  std::string out = engine.DumpTouchedFields();
  for (std::string_view box : kPerformanceBoxNames) {
    out += "box." + std::string(box) + "=" + fields.Text(box) + "\n";
  }
  return out;
}

}  // namespace

std::string ReportLine(const InputReport& report) {
  std::string line = "report: ";
  line += report.kind == InputReport::Kind::Warning ? "Warning" : "Plain";
  line += " tab=" + (report.tabIndex ? std::to_string(*report.tabIndex) : std::string("-"));
  line += " focus=" + (report.focusField.empty() ? std::string("-") : report.focusField);
  line += report.selectText ? " select=1" : " select=0";
  line += report.stops ? " stops=1 " : " stops=0 ";
  line += report.text;
  return line;
}

MapFieldPort DesignBoxes(const DesignInput& design) {
  MapFieldPort fields;
  fields.texts = design.texts;
  fields.magnetShape_ = design.magnetShape;
  fields.magnetMaterial_ = design.magnetMaterial;
  fields.slotShape_ = design.slotShape;
  fields.grade_ = design.grade;
  return fields;
}

BatchRig::BatchRig(const DesignInput& design, const std::string& date, ReportPort& reports)
    : fields(DesignBoxes(design)),
      clock(date),
      engine(EnginePorts{&fields, &reports, &surface, &sheetFiles, &sheetView, &ask, &clock}) {
  engine.SetCalibration(design.calibration);
  engine.SetMaterials(design.materials);
}

BatchResult RunBatch(const DesignInput& design, const BatchOptions& options) {
  BatchResult result;
  LineReportPort reports(result.reports);
  BatchRig rig(design, options.date, reports);
  auto& fields = rig.fields;
  auto& surface = rig.surface;
  auto& sheetView = rig.sheetView;
  auto& ask = rig.ask;
  auto& engine = rig.engine;

  const auto stopped = [&] {
    result.exitCode = 2;
    if (options.output == BatchOutput::Dump) result.out = DumpText(engine, fields);
    result.rules = EvaluateDesignRules(nullptr, options.rules);
    if (options.check) result.out += RuleLines(result.rules);
    return result;
  };
  if (engine.RunInputStage() == DesignEngine::RunOutcome::Stopped || reports.stopped) return stopped();
  if (options.recalc) {
    engine.ReadWindingOverrides();
    if (reports.stopped) return stopped();
  }
  for (const std::string& torque : options.torques) {
    ask.answer = torque;
    engine.CalcChosenTorquePoint();
    if (reports.stopped) return stopped();
  }
  result.rules = EvaluateDesignRules(engine.RatedRecord(), options.rules);

  if (options.fields != nullptr) {
    const std::span<const FieldInfo> table = FieldTable();
    for (std::string_view name : *options.fields) {
      const auto f = std::lower_bound(table.begin(), table.end(), name,
                                      [](const FieldInfo& i, std::string_view n) { return i.name < n; });
      const bool touched = f != table.end() && f->name == name && engine.WasTouched(FieldAddress(engine.design(), *f));
      result.fields.push_back(touched ? FieldValueText(engine.design(), *f) : std::string());
    }
    return result;
  }

  switch (options.output) {
    case BatchOutput::Sheet:
      engine.ShowDesignSheet();
      result.out = std::move(sheetView.text);
      break;
    case BatchOutput::Summary:
      result.out = surface.SummaryText();
      break;
    case BatchOutput::Dump:
      result.out = DumpText(engine, fields);
      break;
    case BatchOutput::Chart: {
      surface.ops.clear();
      engine.DrawWorkingCharacteristics();
      result.out = ChartText(SweepPoints(engine), surface.ops);
      break;
    }
    case BatchOutput::None:
      break;
  }
  if (options.check) result.out += RuleLines(result.rules);
  return result;
}

}  // namespace tessavar
