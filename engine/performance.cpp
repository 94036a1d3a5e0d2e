// One performance point at the load torque T2 (g·cm); T2 = 0 stands for the rated torque.
//
// 97500 turns watts at r/min into g·cm: 60/(2π) s per minute and turn, times 10^5/9.8 g·cm per N·m,
// is 97 442, which the method rounds to 97 500 for the rated torque and the output power.
//
// The consistent model (engine/calc_model.h) uses one exact conversion, kPowerTorque, in place of
// 97500, 1.0273 and 9.81·1000, one constant pair kE/kT for every torque and speed, and the full Rhot.
//
// The design-only quantities (torque constant, iron weights, losses, no-load and starting values) are
// computed whenever the point asked for is the rated one; other points reuse them.
#include "engine/design_engine.h"

namespace tessavar {

void DesignEngine::CalcPerformancePoint() {
  auto& d = d_;
  ratedPoint_ = {};
  if (d.T2 == 0.0f) ratedPoint_.torqueFormed = Step([&] { Set(d.T2, RatedTorque()); });
  CalcPointAt(RatedTorque32() == d.T2);
}

std::optional<float> DesignEngine::RatedTorque32() {
  std::optional<float> torque;
  Step([&] { torque = F32(RatedTorque()); });
  return torque;
}

void DesignEngine::CalcPointAt(bool rated) {
  if (rated) CalcDesignConstants();
  CalcPointQuantities();
  if (rated) rated_ = d_;
}

R DesignEngine::RatedTorque() const {
  const auto& d = d_;
  if (Consistent()) return R(kPowerTorque) * d.P2n / d.Nn;
  return R(97500) * d.P2n / d.Nn;
}

void DesignEngine::CalcDesignConstants() {
  auto& d = d_;
  const CalibrationFactors& f = calibration_;
  // EMF constant (V per r/min) of the winding: E = p·N·kp·phi·n/(120·10^8), as in the winding design.
  const auto emfConstant = [&](double scale) {
    return R(d.p) * d.N * d.kp * Scaled(d.phiDelta, scale) * 1e-8 / 120;
  };
  if (Consistent()) {
    // One machine constant: the torque constant is the EMF constant in g·cm/A (kT·I·n/KP = kE·n·I).
    // Calibration factors act as in the classic model: phi on the flux, ct on the load points' torque
    // constant only (a calibrated ct is the bench's departure from kT = kE·KP).
    Step([&] { Set(d.kE, emfConstant(f.phi)); });
    Step([&] { Set(d.kT, Scaled(R(d.kE) * kPowerTorque, f.ct)); });
    Step([&] { Set(d.CT, R(d.kT)); });
  } else {
    // Torque constant (g·cm/A) from the conductors per slot, the poles and the magnet flux (maxwell):
    // 8.4301/4·10^−5 is the method's own empirical figure, not the starting torque's relation below.
    Step([&] { Set(d.CT, Scaled(R(8.4301) / 4 * d.N / d.Z * d.p * d.phiM * 1e-5, f.ct * f.phi)); });
    // The same constants as the classic speed and torque use them, so their mismatch can be read.
    Step([&] { Set(d.kT, R(d.CT)); });
    Step([&] { Set(d.kE, emfConstant(f.phi)); });
  }
  if (Consistent()) {
    // Teeth: Z teeth of width bt2 and height hs (the classic ring-less-slots form below can come out
    // negative, e.g. for round slots).
    Step([&] { Set(d.Gt2, R(7.8) * d.Kfe * d.L2 * d.Z * d.bt2 * d.hs / 1000); });
  } else {
    // Teeth: the ring between the armature surface and the slot bottoms, less the Z slots; 7.8 g/cm³
    // of lamination steel, /1000 from g to kg.
    Step([&] {
      const R slotBottom = R(d.D2) - R(2) * d.hs;
      const R outerSq = R(d.D2) * d.D2;
      const R bottomSq = slotBottom * slotBottom;
      const R slots = R(d.As) + R(d.W20) * d.d20 + R(d.d21) * (R(d.W21) + d.W20) / 2;
      Set(d.Gt2, R(7.8) * d.Kfe * d.L2 * kPi / 4 * (outerSq - bottomSq - R(d.Z) * slots) / 1000);
    });
  }
  Step([&] {
    const R slotBottom = R(d.D2) - R(2) * d.hs;
    const R bottomSq = slotBottom * slotBottom;
    const R boreSq = R(d.D2i) * d.D2i;
    Set(d.Gj2, R(7.8) * d.Kfe * d.L2 * kPi / 4 * (bottomSq - boreSq) / 1000);
  });
  // Iron loss scales with the reversal frequency over 50 Hz to the power 1.3 (hysteresis and eddy
  // currents together) and with B² in tesla (10 000 Gs): the grade's loss is given at 1 T and 50 Hz.
  // The frequency is p·Nn/120 Hz, so over 50 Hz it is p·Nn/6000.
  Step([&] {
    const R bt = R(d.Bt2) / 10000;
    const R bj = R(d.Bj2) / 10000;
    const R btSq = bt * bt;
    const R bjSq = bj * bj;
    Set(d.pFe, R(d.pFePerKg) * Pow(R(d.p) * d.Nn / 6000, 1.3) * (R(d.Gt2) * btSq + R(d.Gj2) * bjSq));
  });
  // Rotor weight (g): copper and iron, and a tenth more for shaft, commutator and insulation.
  Step([&] { Set(d.Grot, R(1.1) * (R(d.Gcu) + d.Gt2 + d.Gj2) * 1000); });
  // Friction and windage: the method's empirical law in the rotor weight and the bore's surface
  // speed, Nn·π·D2i/6000 m/s (cm per minute to m/s).
  Step([&] {
    const R surfaceSpeed = Pow(R(d.Nn) * kPi * d.D2i / 6000, 1.5);
    Set(d.pMec, R(0.01) * d.Lk * d.D2i * Sqrt(R(d.Grot) / d.D2i * surfaceSpeed));
  });
  Step([&] { Set(d.strayLossW, BoxValue("TxtBing")); });
  Step([&] { Set(d.p0, Scaled(R(d.pFe) + d.pMec + d.strayLossW, f.p0)); });
  // No-load torque (g·cm) of the losses: 10^5/1.0273 = 97 343 ≈ 60/(2π)·10^5/9.81, watts at r/min
  // into g·cm, more exactly than the rated torque's 97500.
  if (Consistent()) {
    Step([&] { Set(d.T0, R(d.p0) * kPowerTorque / d.Nn); });
  } else {
    Step([&] { Set(d.T0, R(d.p0) / d.Nn / 1.0273 * 1e5); });
  }
  Step([&] { Set(d.I0, R(d.T0) / d.CT); });
  Step([&] { Set(d.n0, SpeedAt(d.I0)); });
  Step([&] { Set(d.Ist, (R(d.Un) - Shifted(d.ujb, f.ujb)) / Scaled(d.Rhot, f.r)); });
  Step([&] { Set(d.IstRatio, R(d.Ist) / d.In); });
  // Starting torque: p·N·kp·phi·I/(4π) (two paths, p counting poles) is in 10^−8 N·m with phi in
  // maxwell; 10^5/9.81 g·cm per N·m makes the divisor 9.81·1000.
  if (Consistent()) {
    // The torque at the shaft at standstill: the electromagnetic torque less the no-load torque.
    ratedPoint_.startTorqueFormed = Step([&] { Set(d.Tst, R(d.kT) * d.Ist - d.T0); });
  } else {
    ratedPoint_.startTorqueFormed = Step([&] { Set(d.Tst, R(d.p) * d.N * d.kp * Scaled(d.phiDelta, f.phi) / 4 / kPi / 9.81 / 1000 * d.Ist); });
  }
  Step([&] { Set(d.TstRatio, R(d.Tst) / RatedTorque()); });
}

R DesignEngine::SpeedAt(float current) const {
  const auto& d = d_;
  const CalibrationFactors& f = calibration_;
  if (Consistent()) {
    // The whole resistance between the brushes carries the current, as in the starting current.
    return (R(d.Un) - R(current) * Scaled(d.Rhot, f.r) - Shifted(d.ujb, f.ujb)) / d.kE;
  }
  // Supply less the brush drop and the armature drop, turned into speed by the EMF relation of the
  // winding (120 and 10^8 as there). The armature drop weighs the current through Rhot by
  // 4/(3·Z) + 0.5, the method's allowance.
  return R(120) * (R(d.Un) - R(current) * Scaled(d.Rhot, f.r) * (R(4) / 3 / d.Z + 0.5) - Shifted(d.ujb, f.ujb)) *
         1e8 / d.p / d.kp / Scaled(d.phiDelta, f.phi) / d.N;
}

void DesignEngine::CalcPointQuantities() {
  auto& d = d_;
  Step([&] { Set(d.I, (R(d.T0) + d.T2) / d.CT); });
  Step([&] { Set(d.n, SpeedAt(d.I)); });
  if (Consistent()) {
    Step([&] { Set(d.P2, R(d.T2) * d.n / kPowerTorque); });
  } else {
    Step([&] { Set(d.P2, R(d.T2) * d.n / 97500); });
  }
  Step([&] { Set(d.P1, R(d.Un) * d.I); });
  Step([&] { Set(d.eta, R(d.P2) / d.P1); });
  Step([&] { Set(d.J, R(2) * d.I / kPi / (R(d.Dm) * d.Dm)); });
  Step([&] { Set(d.Aload, R(d.I) * d.N / 2 / kPi / d.D2); });
  Step([&] { Set(d.AJ, R(d.J) * d.Aload); });
  CalcPointLosses();
}

// The losses of the point: copper and brushes with the resistance and drop the speed uses, the
// no-load loss at the point's speed. In the consistent model P1 = P2 + Pcu + Pb + P0n; in the classic
// one the same terms show how far its balance misses.
void DesignEngine::CalcPointLosses() {
  auto& d = d_;
  const CalibrationFactors& f = calibration_;
  Step([&] { Set(d.Pcu, R(d.I) * d.I * Scaled(d.Rhot, f.r)); });
  Step([&] { Set(d.Pb, Shifted(d.ujb, f.ujb) * d.I); });
  if (Consistent()) {
    Step([&] { Set(d.P0n, R(d.T0) * d.n / kPowerTorque); });
  } else {
    Step([&] { Set(d.P0n, R(d.p0) * d.n / d.Nn); });
  }
}

}  // namespace tessavar
