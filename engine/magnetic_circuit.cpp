// Magnet and armature geometry, the magnetic circuit, the search for the magnet working point and
// the performance window's brush-drop and stray-loss defaults.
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
  Step([&] { Set(d_.phiTrial, R(d_.sigma) * d_.Bdelta * Round32(R(d_.ag) * d_.tau * d_.Lef)); });
  Step([&] { Set(d_.Fdelta, R(1.6) * d_.kdelta * d_.g * d_.Bdelta); });

  Step([&] { Set(d_.Bt2, R(d_.Bdelta) * d_.t2 * d_.Lef / d_.bt2 / d_.L2 / d_.Kfe * 2 / d_.p); });
  Step([&] { Set(d_.Bquery, R(d_.Bt2) / 1000); });
  LaminationH();
  Step([&] { Set(d_.Ft2, R(2) * d_.Hquery * d_.hs); });

  Step([&] { Set(d_.Bj2, R(d_.phiTrial) / d_.p / d_.Kfe / d_.L2 / d_.hj2 / d_.sigma); });
  Step([&] { Set(d_.Bquery, R(d_.Bj2) / 1000); });
  LaminationH();
  Step([&] { Set(d_.Fj2, R(d_.Hquery) * d_.Lj2 * 2); });

  Step([&] { Set(d_.Bj1, R(d_.phiTrial) / d_.p / d_.Hj1 / d_.Lk); });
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
