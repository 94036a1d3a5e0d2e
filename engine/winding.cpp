// Armature winding: turns per coil, wire diameter, slot fill, loadings, resistance and copper weight.
//
// Two parallel paths through the winding (the constants 120, 2 and 8 below carry them). TxtWs and
// TxtDm hold the designer's free choices; a box reading zero asks for the value to be computed and
// receives it, so that later runs reuse it.
#include "common/numeric_text.h"
#include "engine/design_engine.h"
#include "engine/winding.h"

namespace tessavar {

namespace {

InputReport OverrideError(std::string text, std::string focus) {
  InputReport r;
  r.text = std::move(text);
  r.kind = InputReport::Kind::Warning;
  r.focusField = std::move(focus);
  r.selectText = true;
  r.stops = true;
  return r;
}

}  // namespace

void DesignEngine::ReadWindingOverrides() {
  auto& d = d_;
  Step([&] { Set(d.ujb, BoxValue("Txtujb")); });
  Step([&] { Set(d.Dm, BoxValue("TxtDm")); });
  if (d.Dm == 0.0f || d.Dm < 0.0f) {
    Report(OverrideError("绕组裸线直径输入错误或没有输入，请重新输入", "TxtDm"));
    return;
  }
  Step([&] { Set(d.Ws, BoxValue("TxtWs")); });
  if (d.Ws != 0 && d.Ws >= 0) {
    DesignWinding();
  } else {
    Report(OverrideError("绕组每线圈匝数（槽导体数的一半）Ws 输入错误或没有输入，请重新输入", "TxtWs"));
  }
}

float DesignEngine::InsulationAllowance(float d) {
  // Enamel allowance by wire diameter (mm); a diameter on a boundary takes the band starting there.
  struct Band {
    float from;
    float allowance;
  };
  static constexpr Band kBands[] = {
      {2.6f, 0.16f}, {1.8f, 0.14f}, {1.2f, 0.13f}, {1.0f, 0.11f}, {0.74f, 0.09f}, {0.64f, 0.08f},
      {0.51f, 0.07f}, {0.35f, 0.06f}, {0.23f, 0.05f}, {0.14f, 0.04f}, {0.05f, 0.03f},
  };
  for (const Band& b : kBands) {
    if (d >= b.from) return b.allowance;
  }
  return 0.02f;
}

void DesignEngine::DesignWinding() {
  auto& d = d_;
  // Back EMF at the rated point: of the voltage lost, (1 − etaRated)·Un, two thirds are taken to
  // drop in the armature and the brushes, so Ea = Un − 2/3·(1 − etaRated)·Un.
  Step([&] { Set(d.Ea, (R(1) + R(2) * d.etaRated) * d.Un / 3); });

  // Full-pitch coils need an even slot number; an odd one is short-pitched by one slot. That holds
  // for two poles; the consistent model spans y = floor(Z/p) slots (at least one) for any pole count
  // and stores y·p, so that kp below keeps its form (at p = 2 it is the same span).
  if (Consistent()) {
    Step([&] {
      const R y = Floor(R(d.Z) / d.p);
      Set(d.coilSpan, (y < R(1) ? R(1) : y) * d.p);
    });
  } else {
    Step([&] {
      const R half = Round32(R(d.Z) / 2);
      if (Round32(Floor(R(d.Z) / 2)) == half) {
        Set(d.coilSpan, R(d.Z));
      } else {
        Set(d.coilSpan, R(d.Z) - 1);
      }
    });
  }
  Step([&] { Set(d.kp, Sin(R(d.coilSpan) / d.Z * kPi / 2)); });

  bool wsFromBox = false;
  const bool wsKnown = Step([&] { wsFromBox = BoxValue("TxtWs") != R(0); });
  if (wsKnown && !wsFromBox) {
    // Conductors for the EMF E = p·N·kp·phi·n/(120·10^8): 60 s a minute times 2, as p counts poles
    // and the two parallel paths are one pair; 10^8 maxwell in a weber.
    Step([&] { Set(d.Ncalc, R(120) * d.Ea * 1e8 / d.p / d.Nn / d.kp / d.phiDelta); });
    Step([&] { Set(d.Ws, Floor(R(d.Ncalc) / 2 / d.Z + 0.5)); });
    Step([&] { SetBoxText("TxtWs", std::to_string(d.Ws)); });
  } else if (wsKnown) {
    Step([&] { Set(d.Ws, BoxValue("TxtWs")); });
  }

  Step([&] { Set(d.Ns, R(2) * d.Ws); });
  Step([&] { Set(d.N, R(d.Ns) * d.Z); });
  // Mean turn (cm): two core lengths and two end connections, each an empirical 1.3 armature
  // diameters, shortened by (Z − 2)/Z as a coil of few slots spans less of the circumference.
  Step([&] { Set(d.lav, R(2) * d.L2 + R(2.6) * (R(d.Z) - 2) / d.Z * d.D2); });

  bool dmFromBox = false;
  const bool dmKnown = Step([&] { dmFromBox = BoxValue("TxtDm") != R(0); });
  if (dmKnown && !dmFromBox) {
    // Insulated diameter filling 35 % of the slot, to 0.01 mm with halves up: 35 is the fill 0.35
    // times 100 mm² in a cm² of As.
    Step([&] { Set(d.dIns, Floor(Sqrt(R(35) * d.As / d.Ns) * 100 + 0.5) / 100); });
    Step([&] { Set(d.Dm, R(d.dIns) - R(InsulationAllowance(d.dIns))); });
    Step([&] { SetBoxText("TxtDm", TextOf32(d.Dm)); });
    Step([&] { Set(d.slotFill, R(35)); });
  } else if (dmKnown) {
    Step([&] { Set(d.Dm, BoxValue("TxtDm")); });
    Step([&] { Set(d.dIns, R(d.Dm) + R(InsulationAllowance(d.Dm))); });
    Step([&] { Set(d.slotFill, R(d.Ns) * (R(d.dIns) * d.dIns) / d.As); });
  }

  // Half the current in each of the two paths, over the bare wire area π·Dm²/4 (A/mm²); the
  // electric loading is that conductor current times N over the circumference π·D2 (A/cm).
  Step([&] { Set(d.J, R(2) * d.In / kPi / (R(d.Dm) * d.Dm)); });
  Step([&] { Set(d.Aload, R(d.In) * d.N / 2 / kPi / d.D2); });
  Step([&] { Set(d.AJ, R(d.J) * d.Aload); });
  Step([&] { Set(d.Scu, R(kPi) / 4 * (R(d.Dm) * d.Dm)); });
  // Resistance at 20 °C: 1.879/10000 Ω·mm²/cm is the method's resistivity of enamelled copper
  // wire (0.01879 Ω·mm²/m); 8 = 2 conductors a turn (N/2 turns of lav) times 2 paths, each with half
  // the wire, times 2 for the paths in parallel.
  Step([&] { Set(d.R20, R(1.879) * d.lav * d.N / 10000 / d.Scu / 8); });
  Step([&] { Set(d.Rhot, R(d.R20) * HotResistanceFactor(d.AJ)); });
  // Copper weight (kg): N/2 turns of lav cm and Scu mm² at 9.2 g/cm³ (copper with its enamel, as the
  // method takes it): 4.6·10^−5 = 9.2/2 · 10^−2 cm² per mm² · 10^−3 kg per g.
  Step([&] { Set(d.Gcu, R(4.6) * d.lav * d.N * d.Scu * 1e-5); });
  WriteDesignSheet();
}

double HotResistanceFactor(float aj) {
  // The hotter the winding runs (thermal load A/cm·A/mm²), the more its resistance rises.
  if (aj > 1100.0f) return 1.28;
  if (aj > 700.0f) return 1.22;
  if (aj > 400.0f) return 1.14;
  if (aj > 100.0f) return 1.08;
  return 1.02;
}

}  // namespace tessavar
