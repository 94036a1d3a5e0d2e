// tessavar._core: the engine and the batch library's sweeps for Python (pybind11).
//
// Every call builds its own engine and in-memory ports, as the batch command does, and lets go of
// the interpreter lock while designs run, so several Python threads may run designs at once. The
// texts handed back are the batch command's own: the sheet, the summary, the sweep's CSV records.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/design_rules.h"
#include "engine/design_engine.h"
#include "engine/memory_ports.h"
#include "engine/recording_surface.h"
#include "batch/batch_run.h"
#include "batch/design_file.h"
#include "batch/material_grades.h"
#include "batch/memory_sheet_files.h"
#include "batch/sweep.h"

namespace py = pybind11;

namespace tessavar {
namespace {

constexpr const char* kOptionNames[] = {"magnetShape", "magnetMaterial", "slotShape"};

bool IsOptionName(std::string_view name) {
  for (const char* option : kOptionNames) {
    if (name == option) return true;
  }
  return false;
}

// The text a design-file line would hold for a Python value (a text as it is, an integer in
// decimal, a float as the shortest decimal that reads back as it, never in exponent form);
// ValueError naming where it stands (design["TxtUn"], torques[0] …) otherwise.
std::string ValueText(const std::string& where, py::handle value, bool numbers = true) {
  const auto fail = [&](const std::string& why) { return py::value_error(where + ": " + why); };
  const auto typeName = [&] {
    return py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>();
  };
  if (py::isinstance<py::str>(value)) {
    std::string text = value.cast<std::string>();
    // A design file holds one value a line: a line end inside a value would be read as a new name.
    if (text.find_first_of("\r\n") != std::string::npos) throw fail("a box text cannot hold a line end");
    return text;
  }
  if (!numbers || py::isinstance<py::bool_>(value)) throw fail("expected a text, not " + typeName());
  if (py::isinstance<py::int_>(value)) return py::str(value).cast<std::string>();
  if (py::isinstance<py::float_>(value) || py::hasattr(value, "__float__")) {
    const double v = value.cast<double>();
    if (!std::isfinite(v)) throw fail("the number is not finite");
    return ShortestDecimal(v);
  }
  throw fail("expected a text or a number, not " + typeName());
}

// A design from a dict of box texts (over the windows' initial texts) or from a design file.
DesignInput DesignOf(py::handle design) {
  if (py::isinstance<py::dict>(design)) {
    DesignInput d;
    for (const auto& [k, v] : py::reinterpret_borrow<py::dict>(design)) {
      if (!py::isinstance<py::str>(k)) {
        throw py::value_error("design key " + py::repr(k).cast<std::string>() + " is not a box name");
      }
      const std::string key = k.cast<std::string>();
      if (key == "magnetGrade" || key == "brushGrade") {
        (key == "magnetGrade" ? d.magnetGrade : d.brushGrade) = ValueText("design[\"" + key + "\"]", v, false);
        continue;
      }
      if (!IsDesignBoxName(key) && key != "CmbCL" && !IsOptionName(key)) {
        throw py::value_error("design[\"" + key + "\"]: \"" + key + "\" is not a box of a design file");
      }
      // One line parsed by the design-file reader: the options are checked exactly as in a file.
      const bool numbers = IsDesignBoxName(key);  // the grade and the options are names
      const DesignParse one = ParseDesignText(key + "=" + ValueText("design[\"" + key + "\"]", v, numbers), "design");
      if (!one.design) {
        const std::string& error = one.error;
        const std::size_t at = error.find(": ");
        throw py::value_error("design[\"" + key + "\"]: " +
                              (at == std::string::npos ? error : error.substr(at + 2)));
      }
      if (IsDesignBoxName(key)) {
        d.texts[key] = one.design->texts.at(key);
      } else if (key == "CmbCL") {
        d.grade = one.design->grade;
      } else if (key == "magnetShape") {
        d.magnetShape = one.design->magnetShape;
      } else if (key == "magnetMaterial") {
        d.magnetMaterial = one.design->magnetMaterial;
      } else {
        d.slotShape = one.design->slotShape;
      }
    }
    return d;
  }
  if (py::isinstance<py::str>(design) || py::hasattr(design, "__fspath__")) {
    const std::string path = py::module_::import("os").attr("fspath")(design).cast<std::string>();
    DesignParse parse;
    {
      py::gil_scoped_release release;
      parse = ReadDesignFile(path);
    }
    if (!parse.design) throw py::value_error(parse.error);
    return std::move(*parse.design);
  }
  throw py::type_error("design: expected a dict of box texts or a design file's path, not " +
                       py::str(py::type::handle_of(design).attr("__name__")).cast<std::string>());
}

py::dict DesignDict(const DesignInput& d) {
  py::dict out;
  for (const auto& [name, text] : d.texts) {
    if (IsDesignBoxName(name)) out[py::str(name)] = text;
  }
  out["CmbCL"] = d.grade;
  out["magnetShape"] = std::string(NameOf(d.magnetShape));
  out["magnetMaterial"] = std::string(NameOf(d.magnetMaterial));
  out["slotShape"] = std::string(NameOf(d.slotShape));
  if (!d.magnetGrade.empty()) out["magnetGrade"] = d.magnetGrade;
  if (!d.brushGrade.empty()) out["brushGrade"] = d.brushGrade;
  return out;
}

// Everything one run gives, gathered without the interpreter lock.
struct RunOutput {
  bool completed = false;
  std::vector<InputReport> reports;
  MotorDesign record;          // as the run left it, before the chart's sweep
  std::vector<bool> reached;   // per row of FieldTable: whether a statement of the run set it
  std::string sheet;
  std::string summary;
  std::vector<DesignEngine::ChartPoint> chart;
  std::vector<RuleResult> checks;  // the design rules with their default limits (and the grades'), as --check
};

class StopWatchingReports : public ReportPort {
 public:
  explicit StopWatchingReports(std::vector<InputReport>& reports) : reports_(reports) {}
  void Present(const InputReport& report) override {
    reports_.push_back(report);
    if (report.stops) stopped = true;
  }
  bool stopped = false;

 private:
  std::vector<InputReport>& reports_;
};

// The run of the batch command (design, recalculation, chosen torques), then from the same engine
// what --dump, --summary, the sheet and --chart print, in an order in which none disturbs the next:
// the record and the picture box's text first, the sheet from the sheet files, the chart last (its
// torque sweep writes the record and clears the picture box).
RunOutput RunAll(const DesignInput& design, const BatchOptions& options) {
  RunOutput out;
  StopWatchingReports reports(out.reports);
  BatchRig rig(design, options.date, reports);
  auto& surface = rig.surface;
  auto& sheetView = rig.sheetView;
  auto& ask = rig.ask;
  auto& engine = rig.engine;

  const auto keepRecord = [&] {
    out.record = engine.design();
    for (const FieldInfo& field : FieldTable()) {
      out.reached.push_back(engine.WasTouched(FieldAddress(engine.design(), field)));
    }
  };
  const auto run = [&] {
    if (engine.RunInputStage() == DesignEngine::RunOutcome::Stopped || reports.stopped) return false;
    if (options.recalc) {
      engine.ReadWindingOverrides();
      if (reports.stopped) return false;
    }
    for (const std::string& torque : options.torques) {
      ask.answer = torque;
      engine.CalcChosenTorquePoint();
      if (reports.stopped) return false;
    }
    return true;
  };
  out.completed = run();
  keepRecord();
  out.checks = EvaluateDesignRules(out.completed ? engine.RatedRecord() : nullptr, options.rules);
  if (!out.completed) return out;
  out.summary = surface.SummaryText();
  engine.ShowDesignSheet();
  out.sheet = sheetView.SheetText();
  engine.DrawWorkingCharacteristics();
  out.chart = engine.LastChartPoints();
  return out;
}

py::object FieldValue(const MotorDesign& d, const FieldInfo& f) {
  if (const auto* real = std::get_if<float MotorDesign::*>(&f.member)) {
    return py::float_(static_cast<double>(d.**real));
  }
  if (const auto* integer = std::get_if<int16_t MotorDesign::*>(&f.member)) return py::int_(d.**integer);
  return py::str(FieldValueText(d, f));
}

py::dict RunToPython(const RunOutput& out) {
  py::dict result;
  result["completed"] = out.completed;
  py::list reports;
  for (const InputReport& r : out.reports) {
    py::dict report;
    report["kind"] = r.kind == InputReport::Kind::Warning ? "Warning" : "Plain";
    report["tab"] = r.tabIndex ? py::object(py::int_(*r.tabIndex)) : py::object(py::none());
    report["focus"] = r.focusField.empty() ? py::object(py::none()) : py::object(py::str(r.focusField));
    report["text"] = r.text;
    report["stops"] = r.stops;
    reports.append(report);
  }
  result["reports"] = reports;
  py::dict values;
  const auto table = FieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    values[py::str(std::string(table[i].name))] = out.reached[i] ? FieldValue(out.record, table[i]) : py::none();
  }
  result["values"] = values;
  result["sheet"] = out.sheet;
  result["summary"] = out.summary;
  // The chart's points under the headers of --chart --csv, the efficiency in percent as there.
  std::vector<double> T2, eta, P2, AJ, n, I;
  for (const DesignEngine::ChartPoint& p : out.chart) {
    T2.push_back(p.T2);
    eta.push_back(static_cast<double>(p.eta) * 100.0);
    P2.push_back(p.P2);
    AJ.push_back(p.AJ);
    n.push_back(p.n);
    I.push_back(p.I);
  }
  py::dict chart;
  chart["T2 [g·cm]"] = T2;
  chart["eta [%]"] = eta;
  chart["P2 [W]"] = P2;
  chart["AJ [A/cm·A/mm²]"] = AJ;
  chart["n [r/min]"] = n;
  chart["I [A]"] = I;
  result["chart"] = chart;
  // The design rules as --check prints them; the value None where the rule is n/a.
  py::list checks;
  for (const RuleResult& r : out.checks) {
    const bool formed = r.level != RuleLevel::NotAvailable;
    checks.append(py::make_tuple(std::string(r.id), std::string(LevelName(r.level)),
                                 formed ? py::object(py::float_(r.value)) : py::object(py::none()),
                                 std::string(r.unit), r.yellow, r.red, std::string(r.text)));
  }
  result["checks"] = checks;
  return result;
}

BatchOptions OptionsOf(py::iterable torques, bool recalc, const std::string& date) {
  BatchOptions options;
  options.date = date;
  options.recalc = recalc;
  for (py::handle torque : torques) {
    options.torques.push_back(ValueText("torques[" + std::to_string(options.torques.size()) + "]", torque));
  }
  return options;
}

// An axis from "FROM:TO:STEP" (read as --sweep reads it) or from the texts of its values.
SweepAxis AxisOf(const std::string& name, py::handle values) {
  if (!IsDesignBoxName(name)) {
    throw py::value_error("grid[\"" + name + "\"]: \"" + name + "\" is not a box of a design file");
  }
  if (py::isinstance<py::str>(values)) {
    const SweepAxisParse parse = ParseSweepAxis(name + "=" + values.cast<std::string>());
    if (!parse.axis) throw py::value_error("grid[\"" + name + "\"]: " + parse.error);
    return *parse.axis;
  }
  SweepAxis axis;
  axis.name = name;
  py::iterator it;
  try {
    it = py::iter(values);
  } catch (py::error_already_set&) {
    throw py::value_error("grid[\"" + name + "\"]: expected a \"FROM:TO:STEP\" text or a sequence of values");
  }
  for (py::handle v : it) axis.texts.push_back(ValueText("grid[\"" + name + "\"]", v));
  if (axis.texts.empty()) throw py::value_error("grid[\"" + name + "\"]: no values");
  return axis;
}

std::vector<SweepAxis> AxesOf(const py::dict& grid) {
  std::vector<SweepAxis> axes;
  for (const auto& [k, v] : grid) {
    if (!py::isinstance<py::str>(k)) {
      throw py::value_error("grid key " + py::repr(k).cast<std::string>() + " is not a box name");
    }
    axes.push_back(AxisOf(k.cast<std::string>(), v));
  }
  if (axes.empty()) throw py::value_error("grid: no box to sweep");
  if (SweepGrid(axes).size() == 0) {
    throw py::value_error("grid: more than " + std::to_string(kMaxSweepVariants) + " variants");
  }
  return axes;
}

// Gives the design the library at path ("" none: the classic curves) and applies the grades it
// names to it and to the rule settings; a bad library or an unknown grade raises ValueError.
void UseMaterials(DesignInput& design, const std::string& path, RuleSettings& rules) {
  if (!path.empty()) {
    MaterialsParse parsed;
    {
      py::gil_scoped_release release;
      parsed = ReadMaterialsFile(path);
    }
    if (!parsed.library) throw py::value_error(parsed.error);
    design.materials = std::make_shared<const MaterialLibrary>(std::move(*parsed.library));
  }
  if (const std::string error = ApplyGrades(design, rules); !error.empty()) throw py::value_error(error);
}

}  // namespace
}  // namespace tessavar

PYBIND11_MODULE(_core, m) {
  using namespace tessavar;
  m.doc() = "The Tessavar engine and the batch library's sweeps (use the tessavar package instead).";

  m.def("read_design", [](py::handle design) { return DesignDict(DesignOf(design)); }, py::arg("design"),
        "The design's box texts and options as a dict (a design file, or a dict checked and completed).");

  m.def("run",
        [](py::handle design, py::iterable torques, bool recalc, const std::string& date, const std::string& materials) {
          DesignInput input = DesignOf(design);
          BatchOptions options = OptionsOf(torques, recalc, date);
          UseMaterials(input, materials, options.rules);
          RunOutput out;
          {
            py::gil_scoped_release release;
            out = RunAll(input, options);
          }
          return RunToPython(out);
        },
        py::arg("design"), py::arg("torques"), py::arg("recalc"), py::arg("date"), py::arg("materials") = "",
        "One run as a dict: completed, reports, values, sheet, summary, chart.");

  m.def("axes",
        [](const py::dict& grid) {
          std::vector<std::pair<std::string, std::vector<std::string>>> out;
          for (SweepAxis& axis : AxesOf(grid)) out.emplace_back(std::move(axis.name), std::move(axis.texts));
          return out;
        },
        py::arg("grid"), "The grid's axes as (box name, texts) pairs, as the sweep types them.");

  m.def("sweep_csv",
        [](py::handle design, const py::dict& grid, unsigned threads, const std::string& date, bool recalc) {
          const DesignInput input = DesignOf(design);
          SweepPlan plan;
          plan.axes = AxesOf(grid);
          plan.options = OptionsOf(py::tuple(), recalc, date);
          plan.threads = std::max(1u, threads);
          std::string csv;
          {
            py::gil_scoped_release release;
            csv = SweepCsv(input, plan);
          }
          return py::bytes(csv);
        },
        py::arg("design"), py::arg("grid"), py::arg("threads"), py::arg("date"), py::arg("recalc"),
        "The whole sweep's CSV (UTF-8 bytes), as tessavar-calc --sweep … --csv writes it.");

  m.def("sweep_records",
        [](py::handle design, const py::dict& grid, std::size_t start, std::size_t stop, const std::string& date,
           bool recalc) {
          const DesignInput input = DesignOf(design);
          const SweepGrid sweepGrid(AxesOf(grid));
          const BatchOptions options = OptionsOf(py::tuple(), recalc, date);
          if (start > stop || stop > sweepGrid.size()) throw py::value_error("variants out of the grid");
          std::string records;
          {
            py::gil_scoped_release release;
            for (std::size_t v = start; v < stop; ++v) records += SweepRecord(input, options, sweepGrid, v);
          }
          return py::bytes(records);
        },
        py::arg("design"), py::arg("grid"), py::arg("start"), py::arg("stop"), py::arg("date"),
        py::arg("recalc"), "The CSV records of variants start … stop-1 (UTF-8 bytes), on this thread.");

  m.def("sweep_header",
        [](const py::dict& grid) { return py::bytes(SweepHeader(AxesOf(grid))); }, py::arg("grid"),
        "The sweep CSV's header record (UTF-8 bytes).");

  m.def("grid_size", [](const py::dict& grid) { return SweepGrid(AxesOf(grid)).size(); }, py::arg("grid"),
        "The number of variants of the grid.");

  m.def("list_materials",
        [](const std::string& path) {
          const MaterialsParse parsed = ReadMaterialsFile(path);
          if (!parsed.library) throw py::value_error(parsed.error);
          return MaterialListing(*parsed.library);
        },
        py::arg("path"), "The library's materials as tessavar-calc --list-materials prints them.");

  m.attr("MAX_VARIANTS") = kMaxSweepVariants;
}
