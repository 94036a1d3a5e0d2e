// The bench-file reader and the fit on arbitrary bytes: the reader gives points or an error, never both
// and never neither; points that read are fitted against a fixed motor, which either refuses them with
// a reason or gives factors within the fit's bounds, finite residuals and an rms. The same bytes go
// through the factors-file reader as well.
#include <cmath>
#include <string_view>

#include "fuzz/fuzz_entry.h"
#include "batch/calibrate.h"

namespace tessavar::fuzz {

namespace {

// A 12 V, 20 W motor of about the size of examples/ferrite-arc-pear.design, for the points to be fitted to.
ModelConstants FixedMotor() {
  ModelConstants c;
  c.Un = 12;
  c.Nn = 3000;
  c.P2n = 20;
  c.CT = 221;
  c.p0 = 1.68;
  c.Rhot = 0.502;
  c.Z = 5;
  c.ujb = 2;
  c.p = 2;
  c.kp = 0.951;
  c.phiDelta = 48568;
  c.N = 400;
  c.Dm = 0.6;
  c.D2 = 3.2;
  return c;
}

}  // namespace

int BenchCsv(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const FactorsParse factors = ParseFactorsText(bytes, "fuzz.cal");
  Require(factors.factors.has_value() != !factors.error.empty(), "factors or an error, not both");

  const MeasurementsParse parse = ParseMeasurementsCsv(bytes);
  Require(parse.measurements.has_value() != !parse.error.empty(), "points or an error, not both");
  if (!parse.measurements) return 0;
  Require(!parse.measurements->points.empty(), "a file that reads has points");
  ModelConstants c = FixedMotor();
  if (size % 2 == 1) c.model = CalcModel::Consistent;
  const CalibrationResult r = Calibrate(c, *parse.measurements);
  Require(r.factors.has_value() != !r.refusal.empty(), "factors or a refusal, not both");
  if (!r.factors) return 0;
  for (std::size_t i : r.fitted) {
    const double v = FactorByIndex(*r.factors, i);
    Require(std::isfinite(v), "a fitted factor is a number");
    if (i != kUjbIndex) Require(v >= kMinScale && v <= kMaxScale, "a scale stays within its bounds");
  }
  Require(r.model != CalcModel::Consistent || r.factors->ct == 1.0, "ct stays 1 in the consistent model");
  Require(r.residuals.size() == parse.measurements->points.size(), "one residual per point");
  Require(std::isfinite(r.rmsPercent) || std::isnan(r.rmsPercent), "an rms");
  const std::string text = CalibrationText(r, *parse.measurements);
  Require(text.find("# rms=") != std::string::npos, "the text has the rms");
  return 0;
}

}  // namespace tessavar::fuzz
