// Field strength of the armature lamination (and the housing, looked up on the same curve).
#include <algorithm>
#include <cmath>
#include <span>

#include "engine/design_engine.h"
#include "engine/lamination_tables.h"

namespace tessavar {

namespace {

std::span<const CurveSegment> CurveOf(const std::string& material) {
  if (material == "DR530-50") return kCurveDR530;
  if (material == "DR490-50") return kCurveDR490;
  return kCurveGeneral;
}

}  // namespace

std::span<const CurveSegment> DesignEngine::LaminationCurve() const {
  return materials_ ? materials_->CurveOf(d_.material) : CurveOf(d_.material);
}

// Whether the curve never falls as LaminationH evaluates it: no slope below 0, and each segment at
// the bound where it starts not below the segment before it there (a library's curve may be given
// otherwise; the built-in ones are tested to be so).
bool DesignEngine::LaminationCurveNeverFalls() const {
  const std::span<const CurveSegment> curve = LaminationCurve();
  for (std::size_t i = 0; i < curve.size(); ++i) {
    if (!(curve[i].k >= 0.0) || !std::isfinite(curve[i].c)) return false;
    if (i == 0) continue;
    const double at = curve[i - 1].upper;
    if (!(curve[i].k * at + curve[i].c >= curve[i - 1].k * at + curve[i - 1].c)) return false;
  }
  return true;
}

// Bquery (kGs) to Hquery (A/cm). The segment is the first whose upper bound is not below Bquery, the
// one with lower < Bquery <= upper (the bounds rise, so halving finds it); the open last one catches
// the rest.
void DesignEngine::LaminationH() {
  Yield();
  Step([&] { Set(d_.Hquery, R(0.0)); });
  const std::span<const CurveSegment> curve = LaminationCurve();
  const float b = d_.Bquery;
  if (std::isnan(b)) return;
  const auto s = std::lower_bound(curve.begin(), curve.end(), b,
                                  [](const CurveSegment& seg, float v) { return seg.upper < v; });
  if (s != curve.end()) Step([&] { Set(d_.Hquery, R(s->k) * b + s->c); });
}

}  // namespace tessavar
