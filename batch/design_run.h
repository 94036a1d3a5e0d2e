// One design run without windows: the design's boxes into a fresh engine, the input stage, the
// recalculation, the chosen torques, the chart and the design rules, and whatever the caller wants
// of it (records, texts, the chart's points, pictures). Every program that runs a design without
// the windows (the batch command and its modes, sweeps, compare, calibration, Python, the fuzz
// driver, the chart pictures) runs it through RunDesign.
//
// Every run builds its own engine, field boxes, picture box and in-memory sheet files, so several
// runs may go on at once on different threads. Nothing here touches the disk or the terminal.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/box_names.h"
#include "engine/calc_model.h"
#include "engine/calibration.h"
#include "engine/design_engine.h"
#include "engine/design_rules.h"
#include "engine/memory_ports.h"
#include "engine/motor_design.h"
#include "engine/ports.h"
#include "batch/design_file.h"

namespace tessavar {

// The texts a run composes after it completes; a run composes none it is not asked for.
struct RunTexts {
  bool sheet = false;    // the design sheet as the main window shows it (UTF-8, CR LF)
  bool summary = false;  // the performance window's text
  bool dump = false;     // "name=value" of every field a statement set, then "box.NAME=text" of the
                         // performance window's boxes (also after a stopping report)
  bool chart = false;    // the chart listing: "points=N", one line per point, the maxima, the labels
};

// Draws the working-characteristic chart of a completed run onto a surface, from the pen the run
// left (as the performance window draws it); may be called any number of times.
using ChartDraw = std::function<void(OutputSurface& surface)>;

struct RunOptions {
  std::string date;                  // the sheet's date, MM-DD-YYYY
  bool recalc = false;               // press "确认输入并计算性能(&J)" once after the design run
  std::vector<std::string> torques;  // one chosen-torque request per text, in order
  bool chart = false;                // sweep the chart's torques after the texts (RunResult::chart)
  RuleSettings rules = DefaultRuleSettings();
  // Replaces the design's cal.* lines when set (all at their defaults: the classic formulas).
  std::optional<CalibrationFactors> factors;
  // Replaces the design's model line when set (tessavar-calc --model, Python model=).
  std::optional<CalcModel> model;
  RunTexts texts;
  // Called once after a completed run (after the texts and the chart) with the drawing of the chart.
  std::function<void(const ChartDraw& draw)> pictures;
};

enum class RunOutcome { Completed, Stopped };

// The record of the run at one moment: every field's value and whether a statement set it.
struct RunRecord {
  MotorDesign values;
  std::vector<bool> reached;  // one per row of FieldTable(): whether a completed statement set it

  bool Reached(std::string_view field) const;
  // The field's value as the dump writes it (reals %.9g of the 32-bit value); nullopt when the
  // field was not reached or there is no such field.
  std::optional<std::string> Text(std::string_view field) const;
  // The field's value as a number (reals and counts); nullopt when not reached or not a number.
  std::optional<double> Number(std::string_view field) const;
};

// What became of a chosen-torque request.
enum class TorqueOutcome {
  Shown,       // its block was shown (picture box and sheet)
  NoSpeed,     // the speed came out at 0 r/min or less: a report instead of the block
  OutOfRange,  // outside 0.000001 … Tst g·cm: nothing happened (the classic ends silently)
  Unstorable,  // the text does not give a storable number: the previous torque was used again
};

struct ChosenPoint {
  std::string torque;  // the request's text
  TorqueOutcome outcome = TorqueOutcome::Shown;
  RunRecord record;    // the record after the request
};

struct RunResult {
  RunOutcome outcome = RunOutcome::Stopped;
  int exitCode = 2;                  // 0 after a completed run, 2 after a stopping report
  std::vector<InputReport> reports;  // every report of the run, in order
  // The record after the input stage and the recalculation (the rated point), or where a stopping
  // report left it.
  RunRecord rated;
  std::vector<ChosenPoint> points;  // one per chosen-torque request, in order
  // The texts of the performance window's four boxes after the run (the run fills empty ones).
  std::array<std::string, kPerformanceBoxNames.size()> performanceBoxes;
  std::string sheet, summary, dump, chartText;  // as asked by RunOptions::texts
  std::vector<DesignEngine::ChartPoint> chart;  // the chart's sweep, when asked
  std::vector<RuleResult> rules;  // at the rated point; all n/a after a stopping report

  bool completed() const { return outcome == RunOutcome::Completed; }
  // One ReportLine each, LF-ended.
  std::string ReportLines() const;
};

RunResult RunDesign(const DesignInput& design, const RunOptions& options);

// One line on what became of a chosen-torque request that was not shown ("torque 650: outside
// 0.000001 … 644.1409 g·cm …"); empty for a shown one and for one whose report already says why.
std::string TorqueNotice(const ChosenPoint& point);

// The design's box texts, options and grade as the windows would hand them to the engine (the texts
// are read from design, which must outlive the port, not copied).
MapFieldPort DesignBoxes(const DesignInput& design);

// "report: KIND tab=N|- focus=NAME|- select=0|1 stops=0|1 TEXT" (no line end).
std::string ReportLine(const InputReport& report);

}  // namespace tessavar
