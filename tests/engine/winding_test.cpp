/*
 * Drives the engine's winding design on the sample motor and checks what it produces. The checks
 * cover coil span and pitch factor, turns per coil from the formula or the TxtWs box, and wire
 * diameter from a 35 % slot fill or the TxtDm box. The insulation and hot-resistance lookup bands
 * are tested directly. The last test checks the order in which ReadWindingOverrides refuses bad
 * box texts.
 */
#include <gtest/gtest.h>

#include "engine/winding.h"
#include "tests/engine/engine_rig.h"

namespace tessavar::testing {
namespace {

TEST(CoilSpan, EvenSlotsGiveFullPitchOddSlotsOneShort) {
  struct Case {
    float z;
    int16_t span;
    float kp;
  };
  // Even Z gives a span of Z and odd Z one slot less; the pitch factor drops below 1 only for the
  // shortened span.
  const Case cases[] = {{12, 12, 1.0f}, {7, 6, 0.9749279f}, {9, 8, 0.9848078f}};
  for (const Case& c : cases) {
    EngineRig rig;
    FillSampleMotor(rig);
    rig.d().Z = c.z;
    rig.engine.DesignWinding();
    EXPECT_EQ(rig.d().coilSpan, c.span) << "Z=" << c.z;
    EXPECT_NEAR(rig.d().kp, c.kp, 1e-6) << "Z=" << c.z;
  }
}

// Z = 12, Un = 3, etaRated = 0.5, p = 2, Nn = 4000, phiDelta = 10000: Ea = 2, Ncalc = 300 exactly,
// so Ncalc/(2Z) is exactly 12.5.
void FillHalfTurnMotor(EngineRig& rig) {
  FillSampleMotor(rig);
  MotorDesign& d = rig.d();
  d.Z = 12;
  d.Un = 3;
  d.etaRated = 0.5f;
  d.p = 2;
  d.Nn = 4000;
  d.phiDelta = 10000;
}

TEST(TurnsPerCoil, ComputedHalvesRoundUpTypedHalvesToEven) {
  struct Case {
    const char* box;
    int16_t ws;
    const char* boxAfter;
  };
  const Case cases[] = {
      {"", 13, "13"},          // computed: 12.5 rounds up
      {"0", 13, "13"},         // zero asks for the value too
      {"计算", 13, "13"},      // text without a number reads as 0
      {"12.5", 12, "12.5"},    // typed half goes to the even neighbour, box untouched
      {"13.5", 14, "13.5"},
      {"53", 53, "53"},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    FillHalfTurnMotor(rig);
    rig.fields.SetText("TxtWs", c.box);
    rig.engine.DesignWinding();
    EXPECT_EQ(rig.d().Ws, c.ws) << c.box;
    EXPECT_EQ(rig.d().Ns, 2 * c.ws) << c.box;
    // N is 2·Z·Ws with Z = 12, so 24·Ws; for 13 turns Ns = 26 and N = 312.
    EXPECT_EQ(rig.d().N, 24 * c.ws) << c.box;
    EXPECT_EQ(rig.fields.Text("TxtWs"), c.boxAfter) << c.box;
  }
}

TEST(TurnsPerCoil, NumberInBoxIsKeptWhenMotorDataChange) {
  EngineRig rig;
  FillHalfTurnMotor(rig);
  rig.engine.DesignWinding();
  // The computed 13 is written back to the box, so the next run finds a number there and treats it
  // as typed.
  ASSERT_EQ(rig.fields.Text("TxtWs"), "13");
  rig.d().phiDelta = 5000;  // would need twice the turns
  rig.engine.DesignWinding();
  EXPECT_EQ(rig.d().Ws, 13);
  EXPECT_FLOAT_EQ(rig.d().Ncalc, 300.0f);  // not recomputed either
}

TEST(TurnsPerCoil, FailingFormulaKeepsPreviousValues) {
  EngineRig rig;
  FillHalfTurnMotor(rig);
  rig.d().Ncalc = 77;
  rig.d().phiDelta = 0;  // Ncalc cannot be computed
  rig.engine.DesignWinding();
  EXPECT_FLOAT_EQ(rig.d().Ncalc, 77.0f);
  EXPECT_EQ(rig.d().Ws, 3);  // floor(77/24 + 0.5), from the old Ncalc
}

// Ws = 20000 would give Ns = 40000, above the 32767 an int16_t holds, so Ns is not assigned and
// the preset 11 survives.
TEST(TurnsPerCoil, SixteenBitOverflowOfNsSkipsIt) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.d().Ns = 11;
  rig.fields.SetText("TxtWs", "20000");  // 2·Ws does not fit 16 bits
  rig.fields.SetText("TxtDm", "0.3");
  rig.engine.DesignWinding();
  EXPECT_EQ(rig.d().Ws, 20000);
  EXPECT_EQ(rig.d().Ns, 11);
}

TEST(WireDiameter, ComputedFromThirtyFivePercentFill) {
  EngineRig rig;
  FillHalfTurnMotor(rig);  // Ns = 26
  rig.d().As = 0.2247f;    // √(35·As/26) = 0.5500… mm
  rig.engine.DesignWinding();
  EXPECT_FLOAT_EQ(rig.d().dIns, 0.55f);
  EXPECT_FLOAT_EQ(rig.d().Dm, 0.48f);
  EXPECT_EQ(rig.fields.Text("TxtDm"), "0.48");
  EXPECT_EQ(rig.d().slotFill, 35.0f);
}

// A typed 0.3 lies in the 0.23–0.35 band, so 0.05 is added; the fill is then Ns·dIns²/As, the
// formula the computed case inverts.
TEST(WireDiameter, TypedDiameterGivesItsSlotFill) {
  EngineRig rig;
  FillHalfTurnMotor(rig);  // Ns = 26
  rig.d().As = 0.2f;
  rig.fields.SetText("TxtDm", "0.3");
  rig.engine.DesignWinding();
  EXPECT_FLOAT_EQ(rig.d().Dm, 0.3f);
  EXPECT_FLOAT_EQ(rig.d().dIns, 0.35f);            // 0.3 + 0.05
  EXPECT_NEAR(rig.d().slotFill, 26 * 0.35 * 0.35 / 0.2, 1e-4);  // 15.925 %
  EXPECT_EQ(rig.fields.Text("TxtDm"), "0.3");
}

TEST(WireDiameter, NoConductorsLeaveInsulatedDiameterAlone) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.d().dIns = 0.77f;
  rig.d().Ncalc = 0.1f;
  rig.d().phiDelta = 0;  // Ncalc stays 0.1, Ws = 0, Ns = 0: the 35 % formula divides by zero
  rig.engine.DesignWinding();
  EXPECT_EQ(rig.d().Ws, 0);
  EXPECT_EQ(rig.d().N, 0);
  EXPECT_FLOAT_EQ(rig.d().dIns, 0.77f);
}

// Each listed diameter starts a new allowance, so 0.05 already gets 0.03 while 0.049 keeps 0.02;
// from 2.6 up the allowance stays 0.16.
TEST(InsulationAllowance, BandsStartAtTheirLowerBoundary) {
  const std::pair<float, float> cases[] = {
      {0.0f, 0.02f},  {0.049f, 0.02f}, {0.05f, 0.03f}, {0.1399f, 0.03f}, {0.14f, 0.04f},
      {0.23f, 0.05f}, {0.35f, 0.06f},  {0.5099f, 0.06f}, {0.51f, 0.07f}, {0.55f, 0.07f},
      {0.64f, 0.08f}, {0.74f, 0.09f},  {0.999f, 0.09f}, {1.0f, 0.11f},   {1.2f, 0.13f},
      {1.8f, 0.14f},  {2.599f, 0.14f}, {2.6f, 0.16f},   {5.0f, 0.16f},
  };
  for (const auto& [d, allowance] : cases) {
    EXPECT_EQ(DesignEngine::InsulationAllowance(d), allowance) << "d=" << d;
  }
}

// Unlike the allowance bands, each limit belongs to the band below it: 100 still gives 1.02 and
// 100.01 gives 1.08; above 1100 the factor is 1.28.
TEST(HotResistance, FactorBandsIncludeTheirUpperBoundary) {
  const std::pair<float, double> cases[] = {
      {0.0f, 1.02},    {100.0f, 1.02},  {100.01f, 1.08}, {400.0f, 1.08}, {400.01f, 1.14},
      {700.0f, 1.14},  {700.01f, 1.22}, {1100.0f, 1.22}, {1100.01f, 1.28},
  };
  for (const auto& [aj, factor] : cases) EXPECT_EQ(HotResistanceFactor(aj), factor) << "AJ=" << aj;
}

// The diameter box is checked before the turns box, so "abc" with "-2" reports only the diameter.
// Empty, zero, negative and non-numeric texts each get one stopping warning that selects the
// field's text, and Ns staying 0 shows the design did not run.
TEST(ReadWindingOverrides, RefusesBadDiameterFirstThenBadTurns) {
  struct Case {
    const char* dm;
    const char* ws;
    const char* focus;  // "" when the winding design runs
  };
  const Case cases[] = {
      {"", "53", "TxtDm"},     {"0", "53", "TxtDm"},   {"-0.3", "53", "TxtDm"},
      {"abc", "-2", "TxtDm"},  {"0.3", "", "TxtWs"},   {"0.3", "0", "TxtWs"},
      {"0.3", "-5", "TxtWs"},  {"0.3", "x", "TxtWs"},  {"0.3", "53", ""},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    FillSampleMotor(rig);
    rig.fields.SetText("Txtujb", "1.5");
    rig.fields.SetText("TxtDm", c.dm);
    rig.fields.SetText("TxtWs", c.ws);
    rig.engine.ReadWindingOverrides();
    EXPECT_FLOAT_EQ(rig.d().ujb, 1.5f);  // read before any check
    // An empty focus marks the accepted case, where 53 turns give Ns = 106.
    if (*c.focus == 0) {
      EXPECT_TRUE(rig.reports.reports.empty()) << c.dm << "/" << c.ws;
      EXPECT_EQ(rig.d().Ns, 106);
      continue;
    }
    ASSERT_EQ(rig.reports.reports.size(), 1u) << c.dm << "/" << c.ws;
    const InputReport& r = rig.reports.reports[0];
    EXPECT_EQ(r.focusField, c.focus);
    EXPECT_EQ(r.text, std::string(c.focus) == "TxtDm"
                          ? "绕组裸线直径输入错误或没有输入，请重新输入"
                          : "绕组每线圈匝数（槽导体数的一半）Ws 输入错误或没有输入，请重新输入");
    EXPECT_EQ(r.kind, InputReport::Kind::Warning);
    EXPECT_FALSE(r.tabIndex.has_value());
    EXPECT_TRUE(r.selectText);
    EXPECT_TRUE(r.stops);
    EXPECT_EQ(rig.d().Ns, 0);  // no winding design
  }
}

}  // namespace
}  // namespace tessavar::testing
