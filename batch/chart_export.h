// The working-characteristic chart outside the performance window: its points as CSV. Pictures
// of the chart are drawn through RunOptions::pictures (windows/painting draws them with Qt).
#pragma once

#include <string>
#include <vector>

#include "engine/design_engine.h"
#include "batch/batch_run.h"
#include "batch/design_file.h"

namespace tessavar {

struct ChartCsvResult {
  int exitCode = 0;     // 0, or 2 after a stopping report (then csv is empty)
  std::string csv;      // header and one record per point of the torque sweep
  std::string reports;  // report lines, LF-ended
  std::vector<std::string> notices;  // TorqueNotices of the run
};

// The points of the chart's torque sweep, as --chart lists them (all of them, also a last one
// beyond the drawn 150), under the headers "T2 [g·cm]",
// "eta [%]", "P2 [W]", "AJ [A/cm·A/mm²]", "n [r/min]", "I [A]" (efficiency in percent).
// run's texts are left as they are; the chart is added. A picture drawer in it runs as well.
ChartCsvResult ChartCsv(const DesignInput& design, RunOptions run);
ChartCsvResult ChartCsv(const DesignInput& design, const BatchOptions& options);

// The points under those headers, efficiency in percent.
std::string ChartPointsCsv(const std::vector<DesignEngine::ChartPoint>& points);

}  // namespace tessavar
