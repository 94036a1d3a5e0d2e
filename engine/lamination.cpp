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

// Bquery (kGs) to Hquery (A/cm). The segment is the first whose upper bound is not below Bquery, the
// one with lower < Bquery <= upper (the bounds rise, so halving finds it); the open last one catches
// the rest.
void DesignEngine::LaminationH() {
  Yield();
  Step([&] { Set(d_.Hquery, R(0.0)); });
  const std::span<const CurveSegment> curve = materials_ ? materials_->CurveOf(d_.material) : CurveOf(d_.material);
  const float b = d_.Bquery;
  if (std::isnan(b)) return;
  const auto s = std::lower_bound(curve.begin(), curve.end(), b,
                                  [](const CurveSegment& seg, float v) { return seg.upper < v; });
  if (s != curve.end()) Step([&] { Set(d_.Hquery, R(s->k) * b + s->c); });
}

}  // namespace tessavar
