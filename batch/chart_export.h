// The working-characteristic chart outside the performance window: its points as CSV, and a design
// run kept open so that the chart can be drawn onto any surface (an image, SVG or PDF).
#pragma once

#include <string>
#include <vector>

#include "engine/design_engine.h"
#include "engine/memory_ports.h"
#include "engine/recording_surface.h"
#include "batch/batch_run.h"
#include "batch/design_file.h"
#include "batch/memory_sheet_files.h"

namespace tessavar {

struct ChartCsvResult {
  int exitCode = 0;     // 0, or 2 after a stopping report (then csv is empty)
  std::string csv;      // header and one record per point of the torque sweep
  std::string reports;  // report lines, LF-ended
  std::string notes;    // RunChosenTorque's lines for the chosen torques, LF-ended
};

// The points of the chart's torque sweep, as --chart lists them (all of them, also a last one
// beyond the drawn 150), under the headers "T2 [g·cm]",
// "eta [%]", "P2 [W]", "AJ [A/cm·A/mm²]", "n [r/min]", "I [A]" (efficiency in percent).
ChartCsvResult ChartCsv(const DesignInput& design, const BatchOptions& options);

// The points under those headers, efficiency in percent.
std::string ChartPointsCsv(const std::vector<DesignEngine::ChartPoint>& points);

// One design run whose engine stays alive for drawing the chart. The run goes as the batch command
// runs it (design, then the recalculation and the torque requests of the options) with the picture
// box's text going to a recording surface; Draw then draws the chart onto the given surface,
// starting from the pen the run left, as the performance window does.
class ChartSession {
 public:
  ChartSession(const DesignInput& design, const BatchOptions& options);
  ChartSession(const ChartSession&) = delete;
  ChartSession& operator=(const ChartSession&) = delete;

  // False after a stopping report.
  bool Run();
  const std::string& reports() const { return reports_.lines; }
  // RunChosenTorque's lines for the chosen torques, LF-ended.
  const std::string& notes() const { return notes_; }
  void Draw(OutputSurface& surface);
  // The points of the torque sweep of the last Draw.
  const std::vector<DesignEngine::ChartPoint>& points() const { return engine_.LastChartPoints(); }

 private:
  class LinePort : public ReportPort {
   public:
    void Present(const InputReport& report) override;
    std::string lines;
    bool stopped = false;
  };
  BatchOptions options_;
  MapFieldPort fields_;
  LinePort reports_;
  RecordingSurface recording_;
  MemorySheetFiles sheetFiles_;
  TextSheetView sheetView_;
  FixedAsk ask_;
  std::string notes_;
  FixedClock clock_;
  DesignEngine engine_;
};

}  // namespace tessavar
