// Designs side by side: the inputs of two to four designs and the results of their runs in one
// table, rows that differ marked, and the points of each design's chart sweep for drawing the five
// characteristic curves over each other. The batch command prints the table; the compare window
// shows the same table and draws the points.
#pragma once

#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/design_file.h"
#include "engine/design_engine.h"

namespace tessavar {

inline constexpr std::size_t kMinCompared = 2;
inline constexpr std::size_t kMaxCompared = 4;

struct ComparedDesign {
  std::string title;  // the file name or "记录 N"
  DesignInput design;
};

struct CompareRow {
  std::string name;   // box, option or record field name
  std::string label;  // Chinese caption
  std::string unit;   // empty when the value has none
  bool result = false;  // a result of the run (false: an input)
  std::vector<std::string> values;  // one per design; "-" when the run did not get there
  // The values the runs used differ: the numbers the engine stored from the box texts (not the
  // texts), the options, the results' 32-bit values, the rules' levels.
  bool differs = false;
};

struct CompareTable {
  std::vector<std::string> titles;
  std::vector<CompareRow> rows;
  std::vector<std::vector<DesignEngine::ChartPoint>> points;  // per design; empty when its run stopped
  std::string reports;  // every design's report lines, each after "TITLE: "
};

// Runs every design (the design run, then the options' recalculation and torques) and its chart
// sweep; the results are those of the rated point, the rules' levels with the options' limits.
CompareTable CompareDesigns(const std::vector<ComparedDesign>& designs, const BatchOptions& options);

// The table as aligned text (a '*' before each row that differs) or as CSV with a "differs" column.
std::string CompareText(const CompareTable& table);
std::string CompareCsv(const CompareTable& table);

}  // namespace tessavar
