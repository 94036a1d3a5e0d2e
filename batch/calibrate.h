// Calibration outside the engine: the measured points from a CSV file, the factors from a file of
// "cal.NAME=value" lines, and a calibration run of a design (its classic rated point, then the fit).
//
// A measurement CSV has a header naming the columns U, T, n and I, each with its unit, in any order:
//   U [V],T [g·cm],n [r/min],I [A]
// and one row per point, all at one voltage: the no-load point with T = 0, the stall point with
// n = 0, load points with both. The file may be UTF-8 or GBK (a spreadsheet saved on a Chinese
// system); which one was found is said in the result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/calibration.h"
#include "batch/batch_run.h"
#include "batch/design_file.h"

namespace tessavar {

struct MeasurementsParse {
  std::optional<Measurements> measurements;
  std::string encoding;  // "UTF-8" or "GBK"
  std::string error;     // empty when measurements is set
  // "读入 N 个测量点（U = 12 V，编码 UTF-8）" and the units converted, when read.
  std::string notice;
};

MeasurementsParse ParseMeasurementsCsv(std::string_view bytes);
MeasurementsParse ReadMeasurementsFile(const std::string& path);

// The measured points as such a CSV (UTF-8, units in the engine's own).
std::string MeasurementsCsv(const Measurements& m);

struct FactorsParse {
  std::optional<CalibrationFactors> factors;
  std::string error;  // "FILE:LINE: message"
};
// "cal.NAME=value" lines; blank lines and lines starting with '#' are skipped.
FactorsParse ParseFactorsText(std::string_view text, std::string_view fileName);
FactorsParse ReadFactorsFile(const std::string& path);

struct CalibrationRun {
  int exitCode = 0;       // 0 fitted, 2 the design run stopped, 3 the points were refused
  std::string reports;    // the design run's report lines
  ModelConstants constants;
  CalibrationResult result;
};
// The design's rated point in its model (any factors of the design left out), then the fit.
CalibrationRun RunCalibration(const DesignInput& design, const BatchOptions& options, const Measurements& m);

// The fit as text: the factors as "cal.NAME=value" lines (a factors file as it stands), the
// residuals as '#' lines after them.
std::string CalibrationText(const CalibrationResult& r, const Measurements& m);
// The same as CSV: "name,point,measured,model,error [%]" with the factors first (value under model).
std::string CalibrationCsv(const CalibrationResult& r);

}  // namespace tessavar
