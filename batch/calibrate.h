// Calibration outside the engine: the measured points from a CSV file, the factors from a file of
// "cal.NAME=value" lines, and a calibration run of a design (its classic rated point, then the fit).
//
// A measurement CSV has a header naming the columns U, T, n and I, each with its unit, in any order:
//   U [V],T [g·cm],n [r/min],I [A]
// and one row per point, at one voltage or several: a no-load point with T = 0, a stall point with
// n = 0, load points with both. Fields may be quoted (RFC 4180); a row with another number of fields
// than the header is refused naming its line, as is a value no bench reads (1e308 A). The file may be
// UTF-8 or GBK (a spreadsheet saved on a Chinese system), a byte-order mark first is skipped; which
// encoding was found is said in the result.
#pragma once

#include <array>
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
  // "读入 N 个测量点（U = 12 V，编码 UTF-8）" (voltages joined by "、") and the units converted.
  std::string notice;
};

MeasurementsParse ParseMeasurementsCsv(std::string_view bytes);
MeasurementsParse ReadMeasurementsFile(const std::string& path);

// The measured points as such a CSV (UTF-8, units in the engine's own).
std::string MeasurementsCsv(const Measurements& m);

struct FactorsParse {
  std::optional<CalibrationFactors> factors;
  std::array<std::string, kFactorCount> origin;  // "FILE:LINE" of each factor's line; empty: not given
  std::string error;  // "FILE:LINE: message"
};
// "cal.NAME=value" lines; blank lines and lines starting with '#' are skipped, a byte-order mark first
// too. A factor given twice is refused naming both lines.
FactorsParse ParseFactorsText(std::string_view text, std::string_view fileName);
FactorsParse ReadFactorsFile(const std::string& path);

struct CalibrationRun {
  int exitCode = 0;       // 0 fitted, 2 the design run stopped, 3 the points were refused
  std::string reports;    // the design run's report lines
  ModelConstants constants;
  CalibrationResult result;
};
// The design's rated point in its model, any factors of the design left out (exit code 2 and the
// reports when the design's checks stop it).
CalibrationRun RatedConstants(const DesignInput& design, const BatchOptions& options);
// The design's rated point, then the fit.
CalibrationRun RunCalibration(const DesignInput& design, const BatchOptions& options, const Measurements& m);

// Why the design's factors cannot be applied (empty when they can): a factor outside the fit's own
// bounds (the brush drop within 0 .. Un/2), cal.ct other than 1 in the consistent model. Names the
// factor's line when the design knows it. Runs the design's rated point only when a check needs it.
std::string CheckDesignFactors(const DesignInput& design, const BatchOptions& options);

// The fit as text: the factors as "cal.NAME=value" lines (a factors file as it stands), then
// "# rms=X %", one "# se cal.NAME=V" per fitted factor, "# warning: …" when the model does not fit,
// and the residuals, all as '#' lines.
std::string CalibrationText(const CalibrationResult& r, const Measurements& m);
// The warning's text (without "# warning: "), empty when the fit is good.
std::string PoorFitWarning(const CalibrationResult& r);
// The same as CSV: "name,point,U [V],measured,model,error [%],se,rms [%],warning" with the fitted
// factors first (value under model, its standard error under se); rms and warning on every row.
std::string CalibrationCsv(const CalibrationResult& r);

}  // namespace tessavar
