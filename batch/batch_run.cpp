/*
 * Turns batch options into one design run and keeps the one text the output mode asks for.
 * RunOptionsOf copies the shared settings. RunBatch then sets the single text flag that matches
 * the mode, runs RunDesign and moves that text, the reports, the rules and the torque notices into
 * the result.
 */
#include "batch/batch_run.h"

#include <utility>

namespace tessavar {

RunOptions RunOptionsOf(const BatchOptions& options) {
  RunOptions run;
  run.date = options.date;
  run.recalc = options.recalc;
  run.torques = options.torques;
  run.rules = options.rules;
  run.pictures = options.pictures;
  return run;
}

std::vector<std::string> TorqueNotices(const RunResult& run) {
  std::vector<std::string> notices;
  for (const ChosenPoint& point : run.points) {
    if (std::string notice = TorqueNotice(point); !notice.empty()) notices.push_back(std::move(notice));
  }
  return notices;
}

BatchResult RunBatch(const DesignInput& design, const BatchOptions& options) {
  RunOptions run = RunOptionsOf(options);
  // Only the chosen mode's text is requested; None requests none.
  run.texts.sheet = options.output == BatchOutput::Sheet;
  run.texts.summary = options.output == BatchOutput::Summary;
  run.texts.dump = options.output == BatchOutput::Dump;
  run.texts.chart = options.output == BatchOutput::Chart;
  RunResult r = RunDesign(design, run);

  BatchResult result;
  result.exitCode = r.exitCode;
  result.reports = r.ReportLines();
  result.rules = std::move(r.rules);
  result.notices = TorqueNotices(r);
  switch (options.output) {
    case BatchOutput::Sheet: result.out = std::move(r.sheet); break;
    case BatchOutput::Summary: result.out = std::move(r.summary); break;
    case BatchOutput::Dump: result.out = std::move(r.dump); break;
    case BatchOutput::Chart: result.out = std::move(r.chartText); break;
    case BatchOutput::None: break;
  }
  // With check, the rule lines follow the output; with None they are the whole output.
  if (options.check) result.out += RuleLines(result.rules);
  return result;
}

}  // namespace tessavar
