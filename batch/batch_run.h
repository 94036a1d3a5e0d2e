// One design through the engine without windows, as the batch command runs it.
//
// Every run builds its own engine, field boxes, picture box and in-memory sheet files, so several
// runs may go on at once on different threads. Nothing here touches the disk or the terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/design_rules.h"
#include "engine/design_engine.h"
#include "engine/memory_ports.h"
#include "engine/recording_surface.h"
#include "engine/ports.h"
#include "batch/design_file.h"
#include "batch/memory_sheet_files.h"

namespace tessavar {

// None prints nothing of the run itself (the design rules alone, with check).
enum class BatchOutput { Sheet, Summary, Dump, Chart, None };

struct BatchOptions {
  std::string date;                  // the sheet's date, MM-DD-YYYY
  bool recalc = false;               // press "确认输入并计算性能(&J)" once after the design run
  std::vector<std::string> torques;  // one chosen-torque request per text, in order
  BatchOutput output = BatchOutput::Sheet;
  bool check = false;                // the design rules' lines after the output
  RuleSettings rules = DefaultRuleSettings();
  // When set: no output text; after a completed run, the texts of these record fields as the dump
  // writes them (empty for a field no statement assigned) go to BatchResult::fields.
  const std::vector<std::string_view>* fields = nullptr;
};

struct BatchResult {
  int exitCode = 0;     // 0 after a completed run, 2 after a stopping report
  std::string out;      // UTF-8; the sheet keeps its CR LF
  std::string reports;  // one report line each, LF-ended
  std::vector<RuleResult> rules;  // after the run, the recalculation and the chosen torques; all
                                  // n/a after a stopping report
  std::vector<std::string> fields;  // see BatchOptions::fields
  std::string notes;  // ChosenTorqueNote lines of the chosen torques, LF-ended, for stderr
};

BatchResult RunBatch(const DesignInput& design, const BatchOptions& options);

// Runs one chosen torque (the text answers the engine's prompt) and returns what the classic passes
// over without a word, as a line for stderr ("" when the torque ran): a text whose value cannot be
// stored as a 32-bit real (the engine keeps the previous torque and runs it again), or a torque
// outside 0.000001 … Tst (the engine ends without a block). Report lines and blocks stay as the
// engine makes them.
std::string RunChosenTorque(DesignEngine& engine, FixedAsk& ask, const std::string& torque);

// The design's box texts, options and grade as the windows would hand them to the engine.
MapFieldPort DesignBoxes(const DesignInput& design);

// The in-memory ports of one run without windows and the engine over them: the design's boxes, a
// recording picture box, sheet files and view in memory, the prompt's answer and the sheet's date
// (MM-DD-YYYY). Reports go to the caller's port; the design's calibration factors are the engine's.
struct BatchRig {
  BatchRig(const DesignInput& design, const std::string& date, ReportPort& reports);
  BatchRig(const BatchRig&) = delete;
  BatchRig& operator=(const BatchRig&) = delete;

  MapFieldPort fields;
  RecordingSurface surface;
  MemorySheetFiles sheetFiles;
  TextSheetView sheetView;
  FixedAsk ask;
  FixedClock clock;
  DesignEngine engine;
};

// "report: KIND tab=N|- focus=NAME|- select=0|1 stops=0|1 TEXT" (no line end).
std::string ReportLine(const InputReport& report);

// One point of the chart's torque sweep (position k counts from 1).
struct ChartPoint {
  int k = 0;
  float T2 = 0, eta = 0, P2 = 0, AJ = 0, n = 0, I = 0;
};

}  // namespace tessavar
