// Magnet and armature geometry, the magnetic circuit, the search for the magnet working point and
// the performance window's brush-drop and stray-loss defaults.
#include <cmath>
#include <iterator>
#include <optional>

#include "common/numeric_text.h"
#include "engine/design_engine.h"

namespace tessavar {

namespace {

// A condition whose operands cannot be evaluated gives nullopt: neither branch of its if/else runs.
template <class F>
std::optional<bool> Condition(F&& f) {
  try {
    return f();
  } catch (const StepFailure&) {
    return std::nullopt;
  }
}

// A local intermediate rounded to 32 bits; 0 when it cannot be computed.
template <class F>
float Local32(F&& f) {
  try {
    return F32(f());
  } catch (const StepFailure&) {
    return 0.0f;
  }
}

}  // namespace

// After the armature diameter: the magnets lie between the housing wall and the air gap.
void DesignEngine::ComputeMagnetDiameters() {
  Step([&] { Set(d_.Dmo, R(d_.D1) - R(2) * d_.Hj1); });
  Step([&] { Set(d_.Dmi, R(d_.D2) + R(2) * d_.g); });
  Step([&] { Set(d_.hM, (R(d_.Dmo) - d_.Dmi) / 2); });
}

// After the core length: the calculated armature length and the magnet area per pole.
void DesignEngine::ComputeLengthAndPoleArea() {
  // A magnet much longer than the core adds a tenth of the diameter (its overhang feeds the core
  // only so far); else the mean of the two lengths plus two gaps of fringing.
  if (const auto overhang = Condition([&] { return F32(R(d_.L1) - d_.L2) > F32(R(0.1) * d_.D2); })) {
    if (*overhang) {
      Step([&] { Set(d_.Lef, R(d_.L2) + R(0.1) * d_.D2); });
    } else {
      Step([&] { Set(d_.Lef, (R(d_.L2) + d_.L1) / 2 + R(2) * d_.g); });
    }
  }
  const bool overMagnetArc =
      d_.magnetShape == MagnetShape::Arc ||
      (d_.magnetShape == MagnetShape::Ring && d_.magnetMaterial == MagnetMaterial::Ferrite);
  const bool overArmature =
      d_.magnetShape == MagnetShape::Ring && (d_.magnetMaterial == MagnetMaterial::AlNiCo ||
                                              d_.magnetMaterial == MagnetMaterial::RareEarthCobalt);
  if (overMagnetArc) {
    Step([&] { Set(d_.Am, R(d_.ag) * kPi * (R(d_.Dmi) + d_.hM) / d_.p * d_.L1); });
  } else if (overArmature) {
    Step([&] { Set(d_.Am, R(d_.ag) * kPi * (R(d_.D2) + d_.hM) / d_.p * d_.Lef); });
  }
}

// After the slot checks: pitches, tooth width, slot depth and area, yoke height and path.
void DesignEngine::ComputeArmatureGeometry() {
  Step([&] { Set(d_.t2, R(kPi) * d_.D2 / d_.Z); });
  Step([&] { Set(d_.tau, R(kPi) * d_.D2 / d_.p); });
  ComputeToothWidth();
  switch (d_.slotShape) {
    // The yoke below a pear slot starts 0.8·r23 below the body (the round bottom leaves the corners
    // of iron); a circular slot counts two thirds of its radius as tooth height and takes 1.8·r21 of
    // the yoke. Both are the method's approximations of the round shapes.
    case SlotShape::Pear:
      Step([&] { Set(d_.hs, R(d_.d20) + d_.r23 + d_.d24); });
      Step([&] {
        Set(d_.hj2, (R(d_.D2) - d_.D2i) / 2 - d_.d20 - R(0.8) * d_.r23 - d_.d24);
      });
      Step([&] {
        const R halfW21 = R(d_.W21) / 2;
        Set(d_.As, (halfW21 + d_.r23) * d_.d24 +
                       R(kPi) / 2 * (halfW21 * halfW21 + R(d_.r23) * d_.r23));
      });
      break;
    case SlotShape::FlatBottom:
      Step([&] { Set(d_.hs, R(d_.d20) + d_.d21 + d_.d24); });
      Step([&] { Set(d_.hj2, (R(d_.D2) - d_.D2i) / 2 - d_.hs); });
      Step([&] {
        Set(d_.As, R(0.5) * ((R(d_.W20) + d_.W21) * d_.d21 + (R(d_.W21) + d_.W23) * d_.d24));
      });
      break;
    case SlotShape::Circular:
      Step([&] { Set(d_.hs, R(2) * d_.r21 / 3); });
      Step([&] { Set(d_.hj2, (R(d_.D2) - d_.D2i) / 2 - d_.d20 - R(1.8) * d_.r21); });
      Step([&] { Set(d_.As, R(kPi) * (R(d_.r21) * d_.r21)); });
      break;
    case SlotShape::None:
      break;
  }
  Step([&] { Set(d_.Lj2, R(kPi) * (R(d_.D2i) + d_.hj2) / 2 / d_.p); });
}

// A typed tooth width is used as it stands; 0 (the box's "计算") asks for it to be computed.
void DesignEngine::ComputeToothWidth() {
  Step([&] { Set(d_.bt2, BoxValue("Txtbt2")); });
  if (d_.bt2 != 0.0f) return;
  if (d_.slotShape == SlotShape::Pear || d_.slotShape == SlotShape::FlatBottom) {
    // Tooth width at the top and at the bottom of the slot body; take the narrower plus a third
    // of the difference.
    const float top = Local32([&] {
      return R(kPi) * (R(d_.D2) - R(2) * d_.d20 - R(2) * d_.d21) / d_.Z - d_.W21;
    });
    const float bottom = Local32([&] {
      return R(kPi) * (R(d_.D2) - R(2) * d_.d20 - R(2) * d_.d21 - R(2) * d_.d24) / d_.Z - d_.W23;
    });
    if (top > bottom) {
      Step([&] { Set(d_.bt2, R(bottom) + (R(top) - bottom) / 3); });
    } else {
      Step([&] { Set(d_.bt2, R(top) + (R(bottom) - top) / 3); });
    }
  } else if (d_.slotShape == SlotShape::Circular) {
    Step([&] {
      Set(d_.bt2, R(kPi) * (R(d_.D2) - R(2) * d_.d20 - R(2) * d_.r21) / d_.Z - R(2) * d_.r21);
    });
  }
}

// Carter coefficient of the slotted armature and the magnetising path through the magnets.
void DesignEngine::ComputeCarterAndMagnetPath() {
  if (d_.magnetMaterial == MagnetMaterial::Ferrite) {
    // The ferrite's low permeability widens the effective gap; x, y, z are per slot pitch.
    const float x = Local32([&] { return R(d_.W20) / d_.t2; });
    const float y = Local32([&] { return R(d_.g) / d_.t2; });
    const float z = Local32([&] {
      return R(d_.hM) / d_.ur / d_.t2 * (R(d_.D2) - d_.g) / (R(d_.D2) + d_.hM);
    });
    Step([&] {
      const R yz = R(y) + z;
      Set(d_.kdelta,
          R(1) / y * (R(1) / (R(2) * Ln(R(1) + R(0.5) * x / yz) + (R(1) - x) / yz) - z));
    });
    Step([&] { Set(d_.hMp, R(2) * d_.hM); });
  } else if (d_.magnetMaterial == MagnetMaterial::AlNiCo ||
             d_.magnetMaterial == MagnetMaterial::RareEarthCobalt) {
    // Carter's coefficient in its usual approximation, the slot opening W20 against 5 gaps.
    Step([&] {
      const R opening = R(5) * d_.g + d_.W20;
      Set(d_.kdelta, R(d_.t2) * opening / (R(d_.t2) * opening - R(d_.W20) * d_.W20));
    });
    // A ring is magnetised along its circumference: the mean path between two poles.
    Step([&] { Set(d_.hMp, R(kPi) / 2 * (R(d_.Dmo) + d_.Dmi) * (R(1) - R(d_.ag) / 2)); });
  }
}

// The circuit for the trial air-gap flux density Bdelta: the MMF it needs (Fsum) and the MMF the
// magnets deliver at the flux it implies (Fm), both for the whole loop of one pole pair: two gaps,
// two teeth, the armature yoke and the housing, through two magnets.
//
// 0.8 is 10/(4π) = 0.796 A per Gs·cm (and per Oe·cm): H = B/µ0 in these units. Hence 1.6 for the two
// gaps. The lamination curves take kGs (Bquery = B/1000) and give A/cm. The housing path is half a
// pole pitch on its mean diameter, as the method takes it.
void DesignEngine::EvaluateCircuit() {
  Yield();
  const bool consistent = Consistent();
  const R fluxPaths = consistent ? R(2) : R(d_.p);  // the paths the yoke flux divides into
  Step([&] { Set(d_.phiTrial, R(d_.sigma) * d_.Bdelta * Round32(R(d_.ag) * d_.tau * d_.Lef)); });
  Step([&] { Set(d_.Fdelta, R(1.6) * d_.kdelta * d_.g * d_.Bdelta); });

  // The classic circuit divides the tooth, armature-yoke and housing flux densities by p where the
  // flux divides in two: right at p = 2, too low from p = 4 on. The consistent model divides by 2
  // (the yokes) or not at all (a tooth carries the gap flux of one slot pitch), in the same order of
  // operations, so at p = 2 both models store the same bits.
  if (consistent) {
    Step([&] { Set(d_.Bt2, R(d_.Bdelta) * d_.t2 * d_.Lef / d_.bt2 / d_.L2 / d_.Kfe); });
  } else {
    Step([&] { Set(d_.Bt2, R(d_.Bdelta) * d_.t2 * d_.Lef / d_.bt2 / d_.L2 / d_.Kfe * 2 / d_.p); });
  }
  Step([&] { Set(d_.Bquery, R(d_.Bt2) / 1000); });
  LaminationH();
  Step([&] { Set(d_.Ft2, R(2) * d_.Hquery * d_.hs); });

  Step([&] { Set(d_.Bj2, R(d_.phiTrial) / fluxPaths / d_.Kfe / d_.L2 / d_.hj2 / d_.sigma); });
  Step([&] { Set(d_.Bquery, R(d_.Bj2) / 1000); });
  LaminationH();
  Step([&] { Set(d_.Fj2, R(d_.Hquery) * d_.Lj2 * 2); });

  Step([&] { Set(d_.Bj1, R(d_.phiTrial) / fluxPaths / d_.Hj1 / d_.Lk); });
  Step([&] { Set(d_.Bquery, R(d_.Bj1) / 1000); });
  LaminationH();
  Step([&] { Set(d_.Fj1, R(d_.Hquery) / 2 * kPi * (R(d_.D1) - d_.Hj1) / d_.p); });

  Step([&] { Set(d_.Fsum, R(d_.Fdelta) + d_.Ft2 + d_.Fj2 + d_.Fj1); });
  Step([&] { Set(d_.BmMag, R(d_.phiTrial) / d_.Am); });
  Step([&] { Set(d_.Hm, (R(d_.Br) - d_.BmMag) / d_.um); });
  Step([&] { Set(d_.Fm, R(0.8) * d_.hMp * d_.Hm); });
}

// Steps Bdelta down from Br in 1 Gs steps to Br/2; the first step whose magnet MMF is within 5 %
// of the circuit's need is the working point. phiDelta stays 0 when none is.
void DesignEngine::SolveWorkingPoint() {
  Step([&] { Set(d_.phiM, R(0)); });
  Step([&] { Set(d_.phiDelta, R(0)); });
  const float last = F32(R(0.5) * d_.Br);
  Step([&] { Set(d_.Bdelta, R(d_.Br)); });
  if (!fullSearch_) {
    if (const std::optional<float> start = FirstStepThatCanBalance(last)) {
      Step([&] { Set(d_.Bdelta, R(*start)); });
    }
  }
  StepDownToBalance(last);
}

// The search loop proper, from the Bdelta now in the record.
void DesignEngine::StepDownToBalance(float last) {
  while (d_.Bdelta >= last) {
    Yield();
    EvaluateCircuit();
    // Only a magnet that still delivers MMF (Fm > 0) can balance the circuit: at Fm = 0 the
    // quotient cannot be formed, and below it (the magnet driven past Br) q turns negative and would
    // pass any bound. A quotient beyond 32 bits cannot be judged either.
    std::optional<bool> balanced;
    if (d_.Fm > 0.0f) balanced = Condition([&] { return F32(Abs(R(d_.Fsum) - d_.Fm) / d_.Fm) < 0.05f; });
    if (balanced && *balanced) {
      Step([&] { Set(d_.phiM, R(d_.phiTrial)); });
      Step([&] { Set(d_.phiDelta, R(d_.phiTrial) / d_.sigma); });
      return;
    }
    const float next = static_cast<float>(d_.Bdelta - 1.0);
    if (next == d_.Bdelta) return;  // beyond 2^24 Gs a step of 1 no longer moves
    Step([&] { Set(d_.Bdelta, R(next)); });
  }
}

namespace {

// The fields one step of the search writes.
constexpr float MotorDesign::*kStepFields[] = {
    &MotorDesign::Bdelta, &MotorDesign::phiTrial, &MotorDesign::Fdelta, &MotorDesign::Bt2,
    &MotorDesign::Ft2,    &MotorDesign::Bj2,      &MotorDesign::Fj2,    &MotorDesign::Bj1,
    &MotorDesign::Fj1,    &MotorDesign::Fsum,     &MotorDesign::BmMag,  &MotorDesign::Hm,
    &MotorDesign::Fm,     &MotorDesign::Bquery,   &MotorDesign::Hquery};

bool PositiveFinite(double x) { return std::isfinite(x) && x > 0.0; }

}  // namespace

// Where the search loop can start without changing its outcome: the highest step that can end it.
// nullopt when the circuit's constants are outside the rule below (the loop then starts at Br).
//
// The rule. Let the constants sigma, the bracket ag*tau*Lef (as a 32-bit real), kdelta, g, t2, Lef,
// bt2, L2, Kfe, p, hs, hj2, Lj2, Hj1, Lk, D1 - Hj1, Am, um and hMp all be positive and finite, and
// 2 <= Br < 2^24. Then:
//  (a) Step j (j = 0, 1, ...) tries Bdelta = Br - j exactly: every value stepped from lies in
//      [Br/2, Br] with Br/2 >= 1 and is below 2^24, so subtracting 1 is exact in 32 bits.
//  (b) Each formula of EvaluateCircuit is a chain of additions, and of multiplications and divisions
//      by positive constants, of Bdelta or of fields stored earlier in the same step; the lamination
//      curves never fall (their slopes are >= 0 and no segment starts below where the one before it
//      ends, as evaluated; the tables are tested for this). Correctly rounded operations and the
//      rounding to 32 bits are monotone, so phiTrial, Fdelta, Bt2, Bquery, Hquery, Ft2, Bj2, Fj2,
//      Bj1, Fj1 and Fsum never rise from one step to the next, and BmMag never rises while
//      Hm = (Br - BmMag)/um and Fm = 0.8*hMp*Hm never fall.
//  (c) Every intermediate of every formula is monotone in Bdelta, so it lies between its values
//      at the first and the last step. When both of those steps complete every statement, no step
//      between fails (no division by zero: the divisors are the positive constants; no overflow:
//      the values are bounded by finite ones). Each step then writes every step field afresh.
//  (d) Let C(j) be "Fm > 0, and Fsum < Fm or F32((Fsum - Fm)/Fm) < 0.05f" at step j (a quotient
//      that cannot be formed in 32 bits counting as not below). A step the loop accepts (Fm > 0 and
//      F32(|Fsum - Fm|/Fm) < 0.05f) has C: when Fsum >= Fm the two quotients are the same. Once C
//      holds it holds at every later step: Fm > 0 stays (Fm never falls); Fsum < Fm stays (Fsum never
//      rises, Fm never falls); and while Fsum >= Fm the difference, never rising, divided by an Fm
//      that never falls gives a quotient that never rises.
// Hence the steps before the first j with C are not accepted and leave nothing behind that a later
// step does not overwrite (c), and halving finds that j with C evaluated at a few steps (d). The loop
// run from there accepts the same step as the full loop and leaves every field as the full loop
// does; when no step has C the last step alone is run, as the full loop would end with it. A probe
// whose statement fails, or constants outside the rule, leave the full loop to run from Br. The
// probes leave the step fields and the touched marks as they found them.
std::optional<float> DesignEngine::FirstStepThatCanBalance(float last) {
  const MotorDesign& d = d_;
  const double br = d.Br;
  if (!(br >= 2.0 && br < 16777216.0)) return std::nullopt;
  double bracket = 0.0;
  try {
    bracket = F32(R(d.ag) * d.tau * d.Lef);
  } catch (const StepFailure&) {
    return std::nullopt;
  }
  for (const double c : {double(d.sigma), bracket, double(d.kdelta),
                         double(d.g), double(d.t2), double(d.Lef), double(d.bt2), double(d.L2),
                         double(d.Kfe), double(d.p), double(d.hs), double(d.hj2), double(d.Lj2),
                         double(d.Hj1), double(d.Lk), double(d.D1) - d.Hj1, double(d.Am),
                         double(d.um), double(d.hMp)}) {
    if (!PositiveFinite(c)) return std::nullopt;
  }

  float saved[std::size(kStepFields)];
  for (std::size_t i = 0; i < std::size(kStepFields); ++i) saved[i] = d_.*kStepFields[i];
  const auto savedTouched = touched_;
  const auto restore = [&] {
    for (std::size_t i = 0; i < std::size(kStepFields); ++i) d_.*kStepFields[i] = saved[i];
    touched_ = savedTouched;
  };

  // Evaluates step j; nullopt when one of its statements fails.
  const auto canBalance = [&](long j) -> std::optional<bool> {
    d_.Bdelta = static_cast<float>(br - static_cast<double>(j));
    const long failedBefore = failedSteps_;
    EvaluateCircuit();
    if (failedSteps_ != failedBefore) return std::nullopt;
    if (!(d_.Fm > 0.0f)) return false;
    if (d_.Fsum < d_.Fm) return true;
    const std::optional<bool> below =
        Condition([&] { return F32((R(d_.Fsum) - d_.Fm) / d_.Fm) < 0.05f; });
    return below && *below;
  };

  const long lastStep = static_cast<long>(std::floor(br - static_cast<double>(last)));
  const std::optional<bool> first = canBalance(0);
  const std::optional<bool> atLast = canBalance(lastStep);
  if (!first || !atLast) {
    restore();
    return std::nullopt;
  }
  long start = lastStep;
  if (*first) {
    start = 0;
  } else if (*atLast) {
    long lo = 0, hi = lastStep;  // C fails at lo and holds at hi
    while (hi - lo > 1) {
      const long mid = lo + (hi - lo) / 2;
      const std::optional<bool> c = canBalance(mid);
      if (!c) {
        restore();
        return std::nullopt;
      }
      (*c ? hi : lo) = mid;
    }
    start = hi;
  }
  restore();
  return static_cast<float>(br - static_cast<double>(start));
}

// Brush drop and stray loss: the performance window's boxes get a default where they read as 0. A
// brush pair drops 1.4 V plus a twentieth of the supply, a motor of 10 V or less a twentieth alone.
void DesignEngine::FillPerformanceDefaults() {
  if (d_.Un > 10.0f) {
    if (const auto empty = Condition([&] { return BoxValue("Txtujb") == R(0); }); empty && *empty) {
      Step([&] { SetBoxText("Txtujb", TextOf64(1.4 + static_cast<double>(F32(R(d_.Un) / 20)))); });
      // The drop of a carbon brush pair stays below 2.7 V.
      if (const auto high = Condition([&] { return BoxValue("Txtujb") > R(2.7); }); high && *high) {
        SetBoxText("Txtujb", "2.7");
      }
    }
  } else {
    if (const auto empty = Condition([&] { return BoxValue("Txtujb") == R(0); }); empty && *empty) {
      Step([&] { SetBoxText("Txtujb", TextOf32(F32(R(d_.Un) / 20))); });
    }
  }
  Step([&] { Set(d_.ujb, BoxValue("Txtujb")); });

  const auto empty = Condition([&] { return BoxValue("TxtBing") == R(0); });
  if (!empty || !*empty) return;
  // Stray loss as a share of the rated output, larger for the smaller motors.
  Step([&] {
    const float p2n = d_.P2n;
    std::string text;
    if (p2n > 109.0f) {
      text = TextOf64(static_cast<double>(F32(R(p2n) / 100)) * 2.5);
    } else {
      double share = 65;
      if (p2n > 19.0f) share = 3;
      else if (p2n > 9.0f) share = 5;
      else if (p2n > 2.9f) share = 8;
      else if (p2n > 0.9f) share = 12;
      else if (p2n > 0.09f) share = 23;
      else if (p2n > 0.05f) share = 45;
      text = TextOf32(F32(R(p2n) / 100 * share));
    }
    SetBoxText("TxtBing", text);
  });
}

}  // namespace tessavar
