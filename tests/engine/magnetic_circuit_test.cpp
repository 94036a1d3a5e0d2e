// Geometry, the working-point search and the performance window's defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <map>
#include <random>
#include <string>

#include "engine/design_engine.h"
#include "engine/memory_ports.h"
#include "tests/fixtures/small_motor.h"

namespace tessavar {

using fixtures::SmallFerriteMotorTexts;

namespace {

class CountingClock : public ClockPort {
 public:
  std::string Today() const override { return "01-01-2024"; }
  void Yield() override { ++yields; }
  long yields = 0;
};

struct CircuitRun {
  MapFieldPort fields;
  RecordingReportPort reports;
  CountingClock clock;
  DesignEngine engine{EnginePorts{&fields, &reports, nullptr, nullptr, nullptr, nullptr, &clock}};

  // The small ferrite motor with some boxes changed.
  explicit CircuitRun(std::initializer_list<std::pair<const char*, const char*>> changes = {}) {
    for (const auto& [control, text] : SmallFerriteMotorTexts()) fields.texts[control] = text;
    for (const auto& [control, text] : changes) fields.texts[control] = text;
  }
  DesignEngine::RunOutcome Run() {
    reports.reports.clear();
    clock.yields = 0;
    return engine.RunInputStage();
  }
  MotorDesign& d() { return engine.design(); }
};

// |Fsum - Fm| / Fm of the step now in the record, as the search judges it.
double Imbalance(const MotorDesign& d) {
  return static_cast<float>(std::fabs(double(d.Fsum) - d.Fm) / d.Fm);
}

TEST(WorkingPoint, FirstBalancedStepFromTheTop) {
  CircuitRun run;
  run.engine.UseFullSearch(true);
  ASSERT_EQ(run.Run(), DesignEngine::RunOutcome::HandedOver);
  MotorDesign& d = run.d();
  EXPECT_TRUE(run.reports.reports.empty());
  ASSERT_GT(d.Fm, 0.0f);
  EXPECT_LT(Imbalance(d), 0.05);
  EXPECT_LT(d.Bdelta, d.Br);
  EXPECT_GE(d.Bdelta, 0.5f * d.Br);
  EXPECT_EQ(d.phiM, d.phiTrial);
  EXPECT_EQ(d.phiDelta, static_cast<float>(double(d.phiTrial) / d.sigma));
  // Five yields per step: the loop, the circuit and three curve lookups.
  EXPECT_EQ(run.clock.yields, 5 * (static_cast<long>(d.Br - d.Bdelta) + 1));

  // Handed over: the winding design has filled the turns per coil.
  EXPECT_TRUE(run.engine.WasTouched(&d.Ws));
  EXPECT_EQ(run.fields.Text("TxtWs"), std::to_string(d.Ws));

  // One gauss higher the magnets are still out of balance.
  d.Bdelta += 1.0f;
  run.engine.EvaluateCircuit();
  EXPECT_GE(Imbalance(d), 0.05);
}

TEST(WorkingPoint, NoBalanceAboveHalfTheRemanence) {
  CircuitRun run({{"TxtD1", "3.36"}});  // a magnet 0.02 cm thick
  run.engine.UseFullSearch(true);
  EXPECT_EQ(run.Run(), DesignEngine::RunOutcome::Stopped);
  ASSERT_EQ(run.reports.reports.size(), 1u);
  const InputReport& r = run.reports.reports[0];
  EXPECT_EQ(r.text, "输入数据可能有问题，本软件无法计算，请检查。");
  EXPECT_EQ(r.kind, InputReport::Kind::Plain);
  EXPECT_FALSE(r.tabIndex.has_value());
  EXPECT_EQ(r.focusField, "");
  EXPECT_TRUE(r.stops);
  EXPECT_EQ(run.d().phiDelta, 0.0f);
  EXPECT_EQ(run.d().Bdelta, 1899.0f);  // one step below the last one tried, 1900
  EXPECT_EQ(run.clock.yields, 5 * 1901);
  // The performance window is left alone.
  EXPECT_EQ(run.fields.Text("Txtujb"), "");
  EXPECT_EQ(run.fields.Text("TxtBing"), "0.0000");
  EXPECT_FALSE(run.engine.WasTouched(&run.d().ujb));
  EXPECT_FALSE(run.engine.WasTouched(&run.d().Ws));  // no winding design either
  EXPECT_EQ(run.fields.Text("TxtWs"), "");
}

TEST(WorkingPoint, MagnetNoLongerThanTheCoreFindsItsRealWorkingPoint) {
  // Magnets 3 cm long on cores of 2.8 to 3.1 cm. At Bdelta = Br such a magnet would have to carry
  // more than its remanence (Hm and Fm negative, so |Fsum - Fm| / Fm is negative): that step must
  // not pass as balanced.
  float previousTst = 0.0f;
  for (const char* l2 : {"2.8", "2.9", "3", "3.1"}) {
    SCOPED_TRACE(l2);
    CircuitRun run({{"TxtL1", "3"}, {"TxtL2", l2}});
    run.engine.UseFullSearch(true);  // the step count below is the full 1 Gs loop's
    ASSERT_EQ(run.Run(), DesignEngine::RunOutcome::HandedOver);
    MotorDesign& d = run.d();
    EXPECT_TRUE(run.reports.reports.empty());
    EXPECT_GT(d.Fm, 0.0f);
    EXPECT_GT(d.Hm, 0.0f);
    EXPECT_LT(d.BmMag, d.Br);
    EXPECT_LT(Imbalance(d), 0.05);
    EXPECT_LT(d.Bdelta, d.Br);
    EXPECT_EQ(run.clock.yields, 5 * (static_cast<long>(d.Br - d.Bdelta) + 1));
    // One step of core length moves the starting torque by a few per cent, not by tens.
    if (previousTst > 0.0f) {
      EXPECT_LT(std::fabs(d.Tst - previousTst), 0.05 * previousTst);
    }
    previousTst = d.Tst;

    const float workingPoint = d.Bdelta;
    d.Bdelta = d.Br;
    run.engine.EvaluateCircuit();
    EXPECT_LT(d.Fm, 0.0f) << "the first step is past the remanence";
    d.Bdelta = workingPoint + 1.0f;  // and one gauss higher the magnets are not yet balanced
    run.engine.EvaluateCircuit();
    EXPECT_TRUE(d.Fm <= 0.0f || Imbalance(d) >= 0.05);
  }
}

TEST(WorkingPoint, ZeroMagnetMmfIsNeverAccepted) {
  CircuitRun run;
  ASSERT_EQ(run.Run(), DesignEngine::RunOutcome::HandedOver);
  run.d().hMp = 0.0f;  // no magnetising path: Fm is 0 at every step
  run.engine.SolveWorkingPoint();
  EXPECT_EQ(run.d().Fm, 0.0f);
  EXPECT_EQ(run.d().phiDelta, 0.0f);
  EXPECT_EQ(run.d().phiM, 0.0f);
  EXPECT_EQ(run.d().Bdelta, 1899.0f);
}

TEST(WorkingPoint, SearchEndsWhereAStepNoLongerMoves) {
  CircuitRun run;
  ASSERT_EQ(run.Run(), DesignEngine::RunOutcome::HandedOver);
  run.d().hMp = 0.0f;
  run.d().Br = 1.0e8f;  // float spacing there is 8 Gs
  run.clock.yields = 0;
  run.engine.SolveWorkingPoint();
  EXPECT_EQ(run.d().phiDelta, 0.0f);
  EXPECT_EQ(run.d().Bdelta, 1.0e8f);
  EXPECT_EQ(run.clock.yields, 5);
}

// The search skips the steps that cannot balance the circuit; on thousands of designs around the
// small motor (balanced, unbalanced, refused, with failing statements) it ends exactly as the full
// 1 Gs loop does: the same outcome and reports, every touched field with the same value, the same
// box texts.
TEST(WorkingPoint, ShortcutEndsAsTheFullLoop) {
  std::mt19937 random(14);
  const auto pick = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  const auto text = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5g", v);
    return std::string(buf);
  };
  // Box, and the factor range it is scaled by around the small motor's value.
  const struct {
    const char* box;
    double lo, hi;
  } scaled[] = {{"TxtBr", 0.3, 3},    {"TxtD1", 0.85, 1.3}, {"TxtHj1", 0.3, 2.5}, {"TxtLk", 0.5, 2},
                {"TxtL1", 0.6, 1.6},  {"TxtD2", 0.8, 1.15}, {"TxtD2i", 0.5, 2},  {"TxtL2", 0.6, 1.6},
                {"Txtd24lx", 0.5, 2}, {"Txtr23lx", 0.5, 3}, {"TxtW20lx", 0.5, 2}, {"Txtd21pd", 0.5, 2},
                {"Txtr21yx", 0.5, 2}, {"TxtUn", 0.5, 2}};
  const char* grades[] = {"DR510-50", "DR530-50", "DR490-50", "DR450-50"};
  const SlotShape slots[] = {SlotShape::Pear, SlotShape::FlatBottom, SlotShape::Circular};
  int balanced = 0, unbalanced = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    std::map<std::string, std::string> texts(SmallFerriteMotorTexts().begin(), SmallFerriteMotorTexts().end());
    for (const auto& [box, lo, hi] : scaled) {
      if (pick(0, 1) < 0.5) texts[box] = text(std::stod(texts[box]) * pick(lo, hi));
    }
    texts["Txtg"] = text(pick(0.02, 0.15));
    texts["TxtUm"] = text(pick(0.9, 2));
    texts["TxtQxishu"] = text(pick(1.05, 1.4));
    texts["Txtag"] = text(pick(0.5, 0.8));
    texts["TxtKfe"] = text(pick(0.9, 0.98));
    if (pick(0, 1) < 0.2) texts["Txtbt2"] = text(pick(-0.05, 0.4));
    const auto options = [&](CircuitRun& run) {
      for (const auto& [box, value] : texts) run.fields.texts[box] = value;
      run.fields.grade_ = grades[i % 4];
      run.fields.magnetShape_ = i % 3 == 0 ? MagnetShape::Ring : MagnetShape::Arc;
      run.fields.magnetMaterial_ = i % 5 == 0   ? MagnetMaterial::AlNiCo
                                   : i % 7 == 0 ? MagnetMaterial::RareEarthCobalt
                                                : MagnetMaterial::Ferrite;
      run.fields.slotShape_ = slots[(i / 3) % 3];
    };
    CircuitRun full, shortcut;
    full.engine.UseFullSearch(true);
    options(full);
    options(shortcut);
    const auto outcome = full.Run();
    ASSERT_EQ(shortcut.Run(), outcome) << "design " << i;
    ASSERT_EQ(shortcut.reports.reports.size(), full.reports.reports.size()) << "design " << i;
    for (std::size_t r = 0; r < full.reports.reports.size(); ++r) {
      EXPECT_EQ(shortcut.reports.reports[r].text, full.reports.reports[r].text) << "design " << i;
    }
    ASSERT_EQ(shortcut.engine.DumpTouchedFields(), full.engine.DumpTouchedFields()) << "design " << i;
    ASSERT_EQ(shortcut.fields.texts, full.fields.texts) << "design " << i;
    if (outcome == DesignEngine::RunOutcome::HandedOver) {
      ++balanced;
    } else if (full.d().phiDelta == 0.0f && full.engine.WasTouched(&full.d().Fm)) {
      ++unbalanced;
    } else {
      ++refused;
    }
  }
  // The designs cover all three ends of a run.
  EXPECT_GT(balanced, 300);
  EXPECT_GT(unbalanced, 100);
  EXPECT_GT(refused, 100);
}

// Geometry the circuit cannot be built on is refused after the magnetising path, before the search:
// magnet thickness, then yoke height, then tooth width. Designs just inside the limits run on.
TEST(GeometryChecks, ImpossibleDesignsAreRefusedBeforeTheSearch) {
  const char* const kMagnet =
      "磁钢厚度为零或负值：机壳内径小于电枢外径加两倍气隙，请检查机壳外径、机壳厚度、气隙与电枢外径。";
  const char* const kYoke = "电枢轭高为零或负值：槽深与冲片内径超出了电枢外径，请检查槽形尺寸与电枢冲片内径。";
  const char* const kTooth = "电枢齿宽为零或负值：槽太宽或槽数太多，请检查槽形尺寸、槽数与齿宽。";
  const char* const kNoWorkingPoint = "输入数据可能有问题，本软件无法计算，请检查。";
  struct Case {
    const char* what;
    std::initializer_list<std::pair<const char*, const char*>> changes;
    SlotShape slot;
    const char* message;  // nullptr: handed over without a report
    const char* focus;    // "" for the no-working-point notice
  };
  const Case cases[] = {
      {"can 3.6 cm across, rotor 3.4 cm", {{"TxtD1", "3.6"}, {"TxtD2", "3.4"}}, SlotShape::Pear, kMagnet, "TxtD2"},
      {"magnet exactly 0 thick", {{"TxtD1", "3.32"}}, SlotShape::Pear, kMagnet, "TxtD2"},
      {"thin magnet and too many slots: the magnet first",
       {{"TxtD1", "3.3"}, {"TxtZ", "26"}, {"TxtK", "26"}}, SlotShape::Pear, kMagnet, "TxtD2"},
      {"slot deeper than the rotor radius (tooth too): the yoke first", {{"Txtd24lx", "1.5"}}, SlotShape::Pear,
       kYoke, "TxtD2i"},
      {"bore of 2.0 cm", {{"TxtD2i", "2.0"}}, SlotShape::Pear, kYoke, "TxtD2i"},
      {"yoke a hair below 0", {{"TxtD2i", "1.48"}}, SlotShape::Pear, kYoke, "TxtD2i"},
      {"deep flat-bottom slot", {{"Txtd24pd", "1.0"}}, SlotShape::FlatBottom, kYoke, "TxtD2i"},
      {"large circular slots", {{"Txtr21yx", "0.6"}}, SlotShape::Circular, kYoke, "TxtD2i"},
      {"26 slots", {{"TxtZ", "26"}, {"TxtK", "26"}}, SlotShape::Pear, kTooth, "Txtbt2"},
      {"typed negative tooth width", {{"Txtbt2", "-0.1"}}, SlotShape::Pear, kTooth, "Txtbt2"},
      // just inside each limit: the search runs as before
      {"magnet 0.01 cm thick", {{"TxtD1", "3.34"}}, SlotShape::Pear, kNoWorkingPoint, ""},
      {"yoke 0.01 cm high", {{"TxtD2i", "1.46"}}, SlotShape::Pear, kNoWorkingPoint, ""},
      {"25 slots", {{"TxtZ", "25"}, {"TxtK", "25"}}, SlotShape::Pear, kNoWorkingPoint, ""},
      {"typed tooth width 0.001 cm", {{"Txtbt2", "0.001"}}, SlotShape::Pear, kNoWorkingPoint, ""},
      {"flat-bottom slot just shallow enough", {{"Txtd24pd", "0.8"}}, SlotShape::FlatBottom, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CircuitRun run(c.changes);
    run.fields.slotShape_ = c.slot;
    const DesignEngine::RunOutcome outcome = run.Run();
    const MotorDesign& d = run.d();
    const bool geometry = c.message && *c.focus;
    EXPECT_EQ(outcome, c.message ? DesignEngine::RunOutcome::Stopped : DesignEngine::RunOutcome::HandedOver);
    ASSERT_EQ(run.reports.reports.size(), c.message ? 1u : 0u);
    // The search runs exactly when the geometry passes; the record keeps what was computed so far.
    EXPECT_TRUE(run.engine.WasTouched(&d.hMp));
    EXPECT_EQ(run.engine.WasTouched(&d.Bdelta), !geometry);
    if (!c.message) continue;
    const InputReport& r = run.reports.reports[0];
    EXPECT_EQ(r.text, c.message);
    EXPECT_TRUE(r.stops);
    if (!geometry) continue;
    EXPECT_EQ(r.kind, InputReport::Kind::Warning);
    EXPECT_EQ(r.tabIndex, std::optional<int16_t>(1));
    EXPECT_EQ(r.focusField, c.focus);
    EXPECT_TRUE(r.selectText);
    EXPECT_EQ(d.phiDelta, 0.0f);
    EXPECT_FALSE(run.engine.WasTouched(&d.ujb));
    EXPECT_EQ(run.fields.Text("Txtujb"), "");
  }
  // The limit is the stored value: a magnet of exactly 0 cm is refused.
  CircuitRun zero({{"TxtD1", "3.32"}});
  zero.Run();
  EXPECT_EQ(zero.d().hM, 0.0f);
}

TEST(MagneticCircuit, FailingStatementKeepsItsTarget) {
  CircuitRun run;
  ASSERT_EQ(run.Run(), DesignEngine::RunOutcome::HandedOver);
  MotorDesign& d = run.d();
  d.hj2 = 0.0f;  // the yoke density divides by it
  d.Bj2 = 123.0f;
  d.Bj1 = 0.0f;
  run.engine.EvaluateCircuit();
  EXPECT_EQ(d.Bj2, 123.0f);
  EXPECT_GT(d.Bj1, 0.0f);  // the statements after it still run
}

TEST(MagneticCircuit, CalculatedLengthByMagnetOverhang) {
  // L1 - L2 = 1 > 0.26: the core plus a tenth of the diameter; else the mean plus two gaps.
  CircuitRun longMagnet;
  longMagnet.Run();
  EXPECT_EQ(longMagnet.d().Lef, static_cast<float>(3.0 + 0.1 * double(2.6f)));
  CircuitRun shortMagnet({{"TxtL1", "3.2"}});
  shortMagnet.Run();
  EXPECT_EQ(shortMagnet.d().Lef, static_cast<float>((3.0 + double(3.2f)) / 2 + 2 * double(0.06f)));
}

TEST(MagneticCircuit, PoleAreaByMagnetShapeAndMaterial) {
  CircuitRun arc;
  arc.Run();
  CircuitRun ringFerrite;
  ringFerrite.fields.magnetShape_ = MagnetShape::Ring;
  ringFerrite.Run();
  EXPECT_EQ(ringFerrite.d().Am, arc.d().Am);

  for (MagnetMaterial m : {MagnetMaterial::AlNiCo, MagnetMaterial::RareEarthCobalt}) {
    CircuitRun ring;
    ring.fields.magnetShape_ = MagnetShape::Ring;
    ring.fields.magnetMaterial_ = m;
    ring.Run();
    const MotorDesign& d = ring.d();
    // Over the armature diameter and the calculated length instead of the magnet's own.
    const double expected = double(d.ag) * kPi * (double(d.D2) + d.hM) / d.p * d.Lef;
    EXPECT_EQ(d.Am, static_cast<float>(expected)) << NameOf(m);
    EXPECT_NE(d.Am, arc.d().Am);
  }
}

TEST(MagneticCircuit, TypedToothWidthIsUsedAsItStands) {
  const std::pair<const char*, float> cases[] = {{"0.25", 0.25f}, {"-0.1", -0.1f}};
  for (const auto& [text, width] : cases) {
    CircuitRun run({{"Txtbt2", text}});
    run.Run();
    EXPECT_EQ(run.d().bt2, width) << text;
  }
  CircuitRun computed;
  computed.Run();
  EXPECT_GT(computed.d().bt2, 0.0f);
  EXPECT_NE(computed.d().bt2, 0.25f);
}

TEST(MagneticCircuit, PearSlotAreaIgnoresACircularSlotsRadius) {
  CircuitRun fresh;
  fresh.Run();
  CircuitRun afterCircular;
  afterCircular.fields.slotShape_ = SlotShape::Circular;
  afterCircular.Run();
  ASSERT_EQ(afterCircular.d().r21, 0.2f);
  afterCircular.fields.slotShape_ = SlotShape::Pear;
  afterCircular.Run();
  EXPECT_EQ(afterCircular.d().As, fresh.d().As);
  EXPECT_EQ(afterCircular.d().hj2, fresh.d().hj2);
}

// Brush drop written into Txtujb where it reads as 0, and read back as ujb.
TEST(PerformanceDefaults, BrushDrop) {
  struct Case {
    const char* un;
    const char* typed;
    const char* text;
  };
  const Case cases[] = {
      {"24", "", "2.60000004768372"}, {"12", "", "2.00000002384186"}, {"10", "", "0.5"},
      {"6", "", "0.3"},               {"20", "", "2.4"},              {"30", "", "2.7"},
      {"40", "1.2", "1.2"},           {"24", "0", "2.60000004768372"},
      {"24", "0.00 V", "2.60000004768372"}, {"6", "3.5", "3.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.un);
    CircuitRun run({{"TxtUn", c.un}, {"TxtIIn", "10"}, {"Txtujb", c.typed}});
    ASSERT_EQ(run.Run(), DesignEngine::RunOutcome::HandedOver);
    EXPECT_EQ(run.fields.Text("Txtujb"), c.text);
    EXPECT_EQ(run.d().ujb, static_cast<float>(std::stod(c.text)));
  }
}

// Stray loss written into TxtBing where it reads as 0.
TEST(PerformanceDefaults, StrayLoss) {
  const std::pair<const char*, const char*> cases[] = {
      {"200", "5"}, {"109", "3.27"}, {"50", "1.5"}, {"10", "0.5"}, {"5", "0.4"},
      {"2", "0.24"}, {"0.5", "0.115"}, {"0.08", "0.036"}, {"0.05", "0.0325"},
  };
  for (const auto& [p2n, text] : cases) {
    CircuitRun run({{"TxtPn", p2n}, {"TxtIIn", "100"}});
    // The defaults are filled before the winding; a rated torque the motor cannot carry is refused
    // only at the sheet.
    const auto outcome = run.Run();
    ASSERT_TRUE(outcome == DesignEngine::RunOutcome::HandedOver || run.engine.RatedPointRefused()) << p2n;
    EXPECT_EQ(run.fields.Text("TxtBing"), text) << p2n;
  }
  CircuitRun typed({{"TxtBing", "0.8"}});
  typed.Run();
  EXPECT_EQ(typed.fields.Text("TxtBing"), "0.8");
}

}  // namespace
}  // namespace tessavar
