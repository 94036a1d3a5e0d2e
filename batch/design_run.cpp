#include "batch/design_run.h"

#include "batch/active_mass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "common/numeric_text.h"
#include "engine/recording_surface.h"
#include "batch/memory_sheet_files.h"

namespace tessavar {

namespace {

// Keeps each report and remembers whether one stopped the run.
class WatchingReports : public ReportPort {
 public:
  explicit WatchingReports(std::vector<InputReport>& reports) : reports_(reports) {}
  void Present(const InputReport& report) override {
    reports_.push_back(report);
    if (report.stops) stopped = true;
  }
  bool stopped = false;

 private:
  std::vector<InputReport>& reports_;
};

const FieldInfo* FindField(std::string_view name, std::size_t* row) {
  const std::span<const FieldInfo> table = FieldTable();
  const auto f = std::lower_bound(table.begin(), table.end(), name,
                                  [](const FieldInfo& i, std::string_view n) { return i.name < n; });
  if (f == table.end() || f->name != name) return nullptr;
  *row = static_cast<std::size_t>(f - table.begin());
  return &*f;
}

RunRecord Snapshot(const DesignEngine& engine) {
  RunRecord record;
  record.values = engine.design();
  const std::span<const FieldInfo> table = FieldTable();
  record.reached.reserve(table.size());
  for (const FieldInfo& field : table) record.reached.push_back(engine.WasTouched(FieldAddress(engine.design(), field)));
  return record;
}

// The label texts of the chart, picked from the recorded operations by where they were printed:
// torque labels at (X − 5, −3), value labels at x = −9, −19, −29, −39, −51 on grid line y.
struct ChartLabels {
  std::string torque[11];
  std::string grid[11][5];
};

ChartLabels CollectLabels(const RecordingSurface& surface) {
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
  for (const SurfaceOp& op : surface.Ops()) {
    switch (op.kind) {
      case SurfaceOp::Kind::CurrentX: x = op.a; continuing = false; break;
      case SurfaceOp::Kind::CurrentY: y = op.a; continuing = false; break;
      case SurfaceOp::Kind::Line: x = op.c; y = op.d; continuing = false; break;
      case SurfaceOp::Kind::Dot: x = op.a; y = op.b; continuing = false; break;
      case SurfaceOp::Kind::Clear: x = y = unknown; continuing = false; break;
      case SurfaceOp::Kind::Print:
        if (!continuing) target = slotAt(x, y);
        if (target) *target += surface.TextOf(op);
        continuing = !op.endLine;
        x = y = unknown;
        break;
      default: break;
    }
  }
  return labels;
}

// The chart listing: the points of the torque sweep (numbered from 1), their maxima, the labels.
std::string ChartText(const std::vector<DesignEngine::ChartPoint>& points, const RecordingSurface& surface) {
  std::string out = "points=" + std::to_string(points.size()) + "\n";
  float etaMax = 0, p2Max = 0, ajMax = 0, nMax = 0, iMax = 0;
  int k = 0;
  for (const DesignEngine::ChartPoint& p : points) {
    out += std::to_string(++k) + " " + G9(p.T2) + " " + G9(p.eta) + " " + G9(p.P2) + " " + G9(p.AJ) + " " +
           G9(p.n) + " " + G9(p.I) + "\n";
    if (p.eta > etaMax) etaMax = p.eta;
    if (p.P2 > p2Max) p2Max = p.P2;
    if (p.AJ > ajMax) ajMax = p.AJ;
    if (p.n > nMax) nMax = p.n;
    if (p.I > iMax) iMax = p.I;
  }
  out += "max eta=" + G9(etaMax) + " P2=" + G9(p2Max) + " AJ=" + G9(ajMax) + " n=" + G9(nMax) +
         " I=" + G9(iMax) + "\n";
  const ChartLabels labels = CollectLabels(surface);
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
  // The magnets' volume once the magnetic circuit's geometry stands, the active mass once the
  // performance quantities weigh copper and lamination.
  const MotorDesign& d = engine.design();
  if (engine.WasTouched(&d.Dmo) && engine.WasTouched(&d.Dmi)) {
    InsertDumpLine(out, "magnetVolume", MagnetVolume(d));
    if (engine.WasTouched(&d.Gcu) && engine.WasTouched(&d.Gt2) && engine.WasTouched(&d.Gj2)) {
      InsertDumpLine(out, "mass", ActiveMassOf(d).total());
    }
  }
  for (std::string_view box : kPerformanceBoxNames) {
    out += "box." + std::string(box) + "=" + fields.Text(box) + "\n";
  }
  return out;
}

// What the engine made of a chosen-torque request, read from the record after it with the
// engine's own conditions: a text that gives no 32-bit number leaves the torque as it was, a torque
// outside 0.000001 … Tst computes nothing, a speed of 0 or less shows no block.
TorqueOutcome OutcomeOf(std::string_view typed, const MotorDesign& d) {
  const std::optional<double> v = ValOf(typed);
  if (!v || !std::isfinite(*v) || !std::isfinite(static_cast<float>(*v))) return TorqueOutcome::Unstorable;
  if (d.T2 < 0.000001f || d.T2 > d.Tst) return TorqueOutcome::OutOfRange;
  if (d.n <= 0.0f) return TorqueOutcome::NoSpeed;
  return TorqueOutcome::Shown;
}

}  // namespace

bool RunRecord::Reached(std::string_view field) const {
  std::size_t row = 0;
  return FindField(field, &row) != nullptr && row < reached.size() && reached[row];
}

std::optional<std::string> RunRecord::Text(std::string_view field) const {
  std::size_t row = 0;
  const FieldInfo* f = FindField(field, &row);
  if (f == nullptr || row >= reached.size() || !reached[row]) return std::nullopt;
  return FieldValueText(values, *f);
}

std::optional<double> RunRecord::Number(std::string_view field) const {
  std::size_t row = 0;
  const FieldInfo* f = FindField(field, &row);
  if (f == nullptr || row >= reached.size() || !reached[row]) return std::nullopt;
  if (const auto* real = std::get_if<float MotorDesign::*>(&f->member)) return static_cast<double>(values.**real);
  if (const auto* count = std::get_if<int16_t MotorDesign::*>(&f->member)) return static_cast<double>(values.**count);
  return std::nullopt;
}

std::string TorqueNotice(const ChosenPoint& point) {
  const MotorDesign& d = point.record.values;
  switch (point.outcome) {
    case TorqueOutcome::OutOfRange:
      return "torque " + point.torque + ": outside 0.000001 … " + TextOf32(d.Tst) +
             " g·cm (up to the starting torque); no point computed";
    case TorqueOutcome::Unstorable:
      return "torque \"" + point.torque + "\" is not a number that can be stored; the previous torque " +
             TextOf32(d.T2) + " g·cm was used again";
    case TorqueOutcome::Shown:
    case TorqueOutcome::NoSpeed:
      break;
  }
  return {};
}

std::string RunResult::ReportLines() const {
  std::string lines;
  for (const InputReport& r : reports) lines += ReportLine(r) + "\n";
  return lines;
}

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
  MapFieldPort fields(&design.texts);
  fields.magnetShape_ = design.magnetShape;
  fields.magnetMaterial_ = design.magnetMaterial;
  fields.slotShape_ = design.slotShape;
  fields.grade_ = design.grade;
  return fields;
}

RunResult RunDesign(const DesignInput& design, const RunOptions& options) {
  RunResult result;
  WatchingReports reports(result.reports);
  MapFieldPort fields = DesignBoxes(design);
  RecordingSurface surface;
  MemorySheetFiles sheetFiles;
  TextSheetView sheetView;
  FixedAsk ask;
  FixedClock clock(options.date);
  // Only a run that shows the sheet gets sheet files, and only one that shows the picture box's text,
  // the chart's labels or its pictures gets a picture box: the engine composes no sheet or summary
  // for a run without them (the chart's points alone need no picture box).
  const bool sheetWanted = options.texts.sheet;
  const bool pictureBoxWanted = options.texts.summary || options.texts.chart || options.pictures;
  DesignEngine engine(EnginePorts{&fields, &reports, pictureBoxWanted ? &surface : nullptr,
                                  sheetWanted ? &sheetFiles : nullptr, sheetWanted ? &sheetView : nullptr, &ask,
                                  &clock});
  engine.SetCalibration(options.factors ? *options.factors : design.calibration);
  engine.SetMaterials(design.materials);
  engine.SetModel(options.model ? *options.model : design.model);

  const auto keepBoxes = [&] {
    for (std::size_t i = 0; i < kPerformanceBoxNames.size(); ++i) {
      result.performanceBoxes[i] = fields.Text(kPerformanceBoxNames[i]);
    }
  };
  bool ratedKept = false;
  const auto stopped = [&] {
    result.outcome = RunOutcome::Stopped;
    result.exitCode = 2;
    if (!ratedKept) result.rated = Snapshot(engine);
    keepBoxes();
    if (options.texts.dump) result.dump = DumpText(engine, fields);
    result.rules = EvaluateDesignRules(nullptr, options.rules);
    return std::move(result);
  };

  if (engine.RunInputStage() == DesignEngine::RunOutcome::Stopped || reports.stopped) return stopped();
  if (options.recalc) {
    engine.ReadWindingOverrides();
    if (reports.stopped) return stopped();
  }
  result.rated = Snapshot(engine);
  ratedKept = true;
  for (const std::string& torque : options.torques) {
    ask.answer = torque;
    engine.CalcChosenTorquePoint();
    if (reports.stopped) return stopped();
    result.points.push_back({torque, OutcomeOf(torque, engine.design()), Snapshot(engine)});
  }
  result.outcome = RunOutcome::Completed;
  result.exitCode = 0;
  result.rules = EvaluateDesignRules(engine.RatedRecord(), options.rules);
  keepBoxes();

  // The record and the picture box's text first, the sheet from the sheet files, the chart last:
  // its torque sweep writes the record's point fields and clears the picture box.
  if (options.texts.dump) result.dump = DumpText(engine, fields);
  if (options.texts.summary) result.summary = surface.SummaryText();
  if (options.texts.sheet) {
    engine.ShowDesignSheet();
    result.sheet = std::move(sheetView.text);
  }
  if (options.chart || options.texts.chart || options.pictures) {
    surface.ForgetOps();
    engine.DrawWorkingCharacteristics();
    result.chart = engine.LastChartPoints();
    if (options.texts.chart) result.chartText = ChartText(result.chart, surface);
  }
  if (options.pictures) {
    options.pictures([&](OutputSurface& onto) {
      onto.SetForeColor(surface.ForeColor());
      const PortOverride drawing(engine.ports().surface, &onto);
      engine.DrawWorkingCharacteristics();
    });
  }
  return result;
}

}  // namespace tessavar
