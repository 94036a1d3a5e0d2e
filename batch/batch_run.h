// One design as the batch command prints it: the run (RunDesign) and the text of the output mode.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/design_rules.h"
#include "batch/design_file.h"
#include "batch/design_run.h"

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
  std::function<void(const ChartDraw& draw)> pictures;  // see RunOptions::pictures
};

struct BatchResult {
  int exitCode = 0;     // 0 after a completed run, 2 after a stopping report
  std::string out;      // UTF-8; the sheet keeps its CR LF
  std::string reports;  // one report line each, LF-ended
  std::vector<RuleResult> rules;  // after the run, the recalculation and the chosen torques; all
                                  // n/a after a stopping report
  std::vector<std::string> notices;  // TorqueNotice of each chosen torque that has one, in order
};

// TorqueNotice of each chosen torque of the run that has one, in order.
std::vector<std::string> TorqueNotices(const RunResult& run);

// The run options of the batch options: date, recalculation, torques, rules and pictures, no text
// asked.
RunOptions RunOptionsOf(const BatchOptions& options);

BatchResult RunBatch(const DesignInput& design, const BatchOptions& options);

}  // namespace tessavar
