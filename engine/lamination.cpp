// Field strength of the armature lamination (and the housing, looked up on the same curve).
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

// Bquery (kGs) to Hquery (A/cm). The segments are walked upwards, so the first whose upper bound is
// not below Bquery is the one with lower < Bquery <= upper; the open last one catches the rest.
void DesignEngine::LaminationH() {
  Yield();
  Step([&] { Set(d_.Hquery, R(0.0)); });
  for (const CurveSegment& s : CurveOf(d_.material)) {
    if (d_.Bquery <= s.upper) {
      Step([&] { Set(d_.Hquery, R(s.k) * d_.Bquery + s.c); });
      break;
    }
  }
}

}  // namespace tessavar
