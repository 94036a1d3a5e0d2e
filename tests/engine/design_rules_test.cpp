#include "engine/design_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessavar {
namespace {

const RuleResult& ResultOf(const std::vector<RuleResult>& results, std::string_view id) {
  for (const RuleResult& r : results) {
    if (r.id == id) return r;
  }
  ADD_FAILURE() << "no rule " << id;
  return results.front();
}

// A record as a completed run leaves it, with every rule comfortably green under the defaults.
MotorDesign SoundRecord() {
  MotorDesign d;
  d.magnetMaterial = MagnetMaterial::Ferrite;
  d.Br = 3800;
  d.BmMag = 3100;   // Bm/Br 0.816
  d.Hm = 600;       // Oe
  d.Un = 12;
  d.ujb = 1;
  d.R20 = 1;        // cold start at −20 °C: 11 V over 1·214.5/254.5 Ω
  d.N = 400;
  d.D2 = 3.2f;
  d.tau = 5.0f;
  d.ag = 0.6f;
  d.hM = 0.6f;
  d.Bt2 = 12000;
  d.Bj2 = 12000;
  d.Bj1 = 13000;
  d.J = 6;
  d.AJ = 400;
  d.Ns = 70;
  d.dIns = 0.6f;
  d.As = 0.72f;     // 70·0.36/0.72: 35 %
  d.bkrRatio = 0.5f;
  d.eCom = 0.4f;
  d.Nn = 3000;
  d.n = 3100;
  d.In = 2;
  d.I = 2.1f;
  d.P2n = 17;
  d.P2 = 17.2f;
  d.P1 = 25.2f;     // Un·I
  d.eta = 0.68f;
  d.Rhot = 1.1f;    // copper 4.851 W, brushes 2.1 W
  d.p0 = 1;         // 1.033 W at 3100 r/min
  d.p = 2;
  d.K = 5;          // 4.8 V between segments
  d.Bdelta = 3000;
  d.Bb = 0.4f;
  d.Lb = 0.5f;   // 0.2 cm²: 10.5 A/cm²
  d.Dk = 2;
  d.n0 = 3500;   // 3.67 m/s
  return d;
}

TEST(DesignRules, EachRuleAtItsLimits) {
  // Value at the yellow limit, just past it, at the red limit and just past it, by the defaults.
  const struct {
    const char* id;
    double value;
    RuleLevel level;
  } cases[] = {
      {"magnet.b_over_br", 0.95, RuleLevel::Green},
      {"magnet.b_over_br", 0.951, RuleLevel::Yellow},
      {"magnet.b_over_br", 1.0, RuleLevel::Yellow},
      {"magnet.b_over_br", 1.001, RuleLevel::Red},
      {"magnet.demag_cold_stall", 0.9, RuleLevel::Green},
      {"magnet.demag_cold_stall", 0.91, RuleLevel::Yellow},
      {"magnet.demag_cold_stall", 1.0, RuleLevel::Yellow},
      {"magnet.demag_cold_stall", 1.01, RuleLevel::Red},
      {"tooth.b", 16000, RuleLevel::Green},
      {"tooth.b", 16001, RuleLevel::Yellow},
      {"tooth.b", 18000, RuleLevel::Yellow},
      {"tooth.b", 18001, RuleLevel::Red},
      {"yoke.b", 15000, RuleLevel::Green},
      {"yoke.b", 15001, RuleLevel::Yellow},
      {"yoke.b", 17000, RuleLevel::Yellow},
      {"yoke.b", 17001, RuleLevel::Red},
      {"housing.b", 15000, RuleLevel::Green},
      {"housing.b", 17001, RuleLevel::Red},
      {"winding.j", 8, RuleLevel::Green},
      {"winding.j", 12, RuleLevel::Yellow},
      {"winding.j", 12.01, RuleLevel::Red},
      {"winding.aj", 700, RuleLevel::Green},
      {"winding.aj", 700.5, RuleLevel::Yellow},
      {"winding.aj", 1100, RuleLevel::Yellow},
      {"winding.aj", 1100.5, RuleLevel::Red},
      {"slot.fill", 40, RuleLevel::Green},
      {"slot.fill", 45, RuleLevel::Yellow},
      {"slot.fill", 45.1, RuleLevel::Red},
      // The sheet's guides are "less than": the limit itself is past it.
      {"commutation.ratio", 0.79, RuleLevel::Green},
      {"commutation.ratio", 0.8, RuleLevel::Yellow},
      {"commutation.ratio", 0.99, RuleLevel::Yellow},
      {"commutation.ratio", 1.0, RuleLevel::Red},
      {"commutation.emf", 0.99, RuleLevel::Green},
      {"commutation.emf", 1.0, RuleLevel::Yellow},
      {"commutation.emf", 1.5, RuleLevel::Red},
      // Deviations count by their size, either way.
      {"rated.speed", 10, RuleLevel::Green},
      {"rated.speed", -10, RuleLevel::Green},
      {"rated.speed", -10.5, RuleLevel::Yellow},
      {"rated.speed", 25, RuleLevel::Yellow},
      {"rated.speed", -25.5, RuleLevel::Red},
      {"rated.current", 25.5, RuleLevel::Red},
      {"rated.output", -12, RuleLevel::Yellow},
      {"rated.running", 0.01, RuleLevel::Green},
      {"rated.running", 0, RuleLevel::Red},
      {"rated.running", -5, RuleLevel::Red},
      {"brush.current_density", 12, RuleLevel::Green},
      {"brush.current_density", 12.5, RuleLevel::Yellow},
      {"brush.current_density", 25.5, RuleLevel::Red},
      {"commutator.speed", 15, RuleLevel::Green},
      {"commutator.speed", 25, RuleLevel::Yellow},
      {"commutator.speed", 25.5, RuleLevel::Red},
      {"commutator.segment_voltage", 15, RuleLevel::Green},
      {"commutator.segment_voltage", 15.1, RuleLevel::Yellow},
      {"commutator.segment_voltage", 20, RuleLevel::Yellow},
      {"commutator.segment_voltage", 20.1, RuleLevel::Red},
      // The power balance is signed: energy created counts as much as energy lost.
      {"model.power_balance", 10, RuleLevel::Green},
      {"model.power_balance", -10, RuleLevel::Green},
      {"model.power_balance", -15, RuleLevel::Yellow},
      {"model.power_balance", 30, RuleLevel::Yellow},
      {"model.power_balance", 31, RuleLevel::Red},
      {"model.power_balance", -31, RuleLevel::Red},
      // Only the search's first step itself is yellow, and nothing is ever red.
      {"magnet.search_bound", 0.9999, RuleLevel::Green},
      {"magnet.search_bound", 1, RuleLevel::Yellow},
      {"magnet.search_bound", 1000, RuleLevel::Yellow},
  };
  const RuleSettings defaults = DefaultRuleSettings();
  const auto& rules = DesignRules();
  for (const auto& c : cases) {
    std::size_t i = 0;
    while (i < rules.size() && rules[i].id != c.id) ++i;
    ASSERT_LT(i, rules.size()) << c.id;
    EXPECT_EQ(LevelOf(rules[i].kind, c.value, defaults.limits[i]), c.level) << c.id << " at " << c.value;
  }
}

TEST(DesignRules, ValuesFormedFromTheRecord) {
  const MotorDesign d = SoundRecord();
  const auto results = EvaluateDesignRules(&d, DefaultRuleSettings());
  ASSERT_EQ(results.size(), kRuleCount);
  // Cold stall: the cold starting current (12 − 1) V over R20·(234.5 − 20)/(234.5 + 20), loading
  // I·400/(2π·3.2) A/cm, tip MMF A·tau·ag/2, over hM, in Oe; knee 0.9·3000·(1 + 0.3 % · (−40 K)) Oe.
  const double cold = 11.0 / (214.5 / 254.5);
  const double loading = cold * 400 / 2 / 3.14159265359 / double(3.2f);
  const double tip = 0.4 * 3.14159265359 * loading * double(5.0f) * double(0.6f) / 2 / double(0.6f);
  const double knee = 0.9 * 3000 * (1 + 0.003 * -40);
  const struct {
    const char* id;
    double value;
  } cases[] = {
      {"magnet.b_over_br", 3100.0 / 3800},
      {"magnet.demag_cold_stall", (600 + tip) / knee},
      {"tooth.b", 12000},
      {"housing.b", 13000},
      {"rated.speed", (3100.0 / 3000 - 1) * 100},
      {"rated.current", (double(2.1f) / 2 - 1) * 100},
      {"rated.output", (double(17.2f) / 17 - 1) * 100},
      {"rated.running", double(0.68f) * 100},
      {"slot.fill", 70 * (double(0.6f) * double(0.6f)) / double(0.72f)},
      {"magnet.search_bound", 3000.0 / 3800},
      {"commutator.segment_voltage", 2 * 12.0 / 5},
      {"model.power_balance", 100 *
                                  (double(25.2f) - double(17.2f) - double(2.1f) * double(2.1f) * double(1.1f) -
                                   1 * double(2.1f) - 1.0 * 3100 / 3000) /
                                  double(25.2f)},
      {"brush.current_density", double(2.1f) / (double(0.4f) * double(0.5f))},
      {"commutator.speed", 3.14159265359 * 2 / 100 * 3500 / 60},
  };
  for (const auto& c : cases) EXPECT_NEAR(ResultOf(results, c.id).value, c.value, 1e-12 * std::fabs(c.value)) << c.id;
  for (const RuleResult& r : results) EXPECT_EQ(r.level, RuleLevel::Green) << r.id;
}

TEST(DesignRules, NotAvailableWhenTheValueCannotBeFormed) {
  for (const RuleResult& r : EvaluateDesignRules(nullptr, DefaultRuleSettings())) {
    EXPECT_EQ(r.level, RuleLevel::NotAvailable) << r.id;
  }
  const struct {
    const char* id;
    void (*spoil)(MotorDesign&);
    int unavailable = 1;  // rules n/a in all
  } cases[] = {
      // Br divides both magnet ratios.
      {"magnet.b_over_br", [](MotorDesign& d) { d.Br = 0; }, 2},
      {"magnet.search_bound", [](MotorDesign& d) { d.Br = 0; }, 2},
      {"magnet.demag_cold_stall", [](MotorDesign& d) { d.hM = 0; }},
      {"magnet.demag_cold_stall", [](MotorDesign& d) { d.hM = -0.1f; }},
      {"magnet.demag_cold_stall", [](MotorDesign& d) { d.D2 = 0; }},
      {"magnet.demag_cold_stall", [](MotorDesign& d) { d.magnetMaterial = MagnetMaterial::None; }},
      {"tooth.b", [](MotorDesign& d) { d.Bt2 = std::numeric_limits<float>::infinity(); }},
      // Nn divides the speed deviation and the no-load losses' share at the rated speed.
      {"rated.speed", [](MotorDesign& d) { d.Nn = 0; }, 2},
      {"rated.current", [](MotorDesign& d) { d.In = 0; }},
      {"rated.output", [](MotorDesign& d) { d.P2n = 0; }},
      {"brush.current_density", [](MotorDesign& d) { d.Lb = 0; }},
      {"slot.fill", [](MotorDesign& d) { d.As = 0; }},
      {"commutator.segment_voltage", [](MotorDesign& d) { d.K = 0; }},
      {"model.power_balance", [](MotorDesign& d) { d.P1 = 0; }},
      {"model.power_balance", [](MotorDesign& d) { d.Nn = 0; }, 2},
      // No winding resistance: no cold starting current.
      {"magnet.demag_cold_stall", [](MotorDesign& d) { d.R20 = 0; }},
  };
  for (const auto& c : cases) {
    MotorDesign d = SoundRecord();
    c.spoil(d);
    const auto results = EvaluateDesignRules(&d, DefaultRuleSettings());
    EXPECT_EQ(ResultOf(results, c.id).level, RuleLevel::NotAvailable) << c.id;
    // The other rules still give a level.
    int available = 0;
    for (const RuleResult& r : results) available += r.level != RuleLevel::NotAvailable;
    EXPECT_EQ(available, static_cast<int>(kRuleCount) - c.unavailable) << c.id;
  }
  // A knee at or below 0 (coercivity gone at that temperature) cannot be judged against.
  RuleSettings frozen = DefaultRuleSettings();
  frozen.lowestAmbient = -400;
  const MotorDesign d = SoundRecord();
  EXPECT_EQ(ResultOf(EvaluateDesignRules(&d, frozen), "magnet.demag_cold_stall").level, RuleLevel::NotAvailable);
}

TEST(DesignRules, SpecialLevels) {
  MotorDesign d = SoundRecord();
  d.dIns = 0.55f;  // 70·0.3025/0.72 = 29.4 %: space left unused
  EXPECT_EQ(ResultOf(EvaluateDesignRules(&d, DefaultRuleSettings()), "slot.fill").level, RuleLevel::Yellow);
  // A rated point that does not turn is red even where the efficiency comes out positive.
  d = SoundRecord();
  d.n = -200;
  d.P2 = -1;
  d.eta = 0.05f;
  EXPECT_EQ(ResultOf(EvaluateDesignRules(&d, DefaultRuleSettings()), "rated.running").level, RuleLevel::Red);
  // Colder starts and weaker ferrite move the magnet towards its knee.
  d = SoundRecord();
  RuleSettings cold = DefaultRuleSettings();
  const double atMinus20 = ResultOf(EvaluateDesignRules(&d, cold), "magnet.demag_cold_stall").value;
  cold.lowestAmbient = -40;
  EXPECT_GT(ResultOf(EvaluateDesignRules(&d, cold), "magnet.demag_cold_stall").value, atMinus20);
  cold.ferrite.hcj20 = 1500;
  EXPECT_EQ(ResultOf(EvaluateDesignRules(&d, cold), "magnet.demag_cold_stall").level, RuleLevel::Red);
  // A higher supply drives more current into the cold winding.
  RuleSettings supply = DefaultRuleSettings();
  supply.maxSupplyRatio = 1.25;
  d = SoundRecord();
  EXPECT_NEAR(ResultOf(EvaluateDesignRules(&d, supply), "magnet.demag_cold_stall").value - 600 / (0.9 * 3000 * 0.88),
              (ResultOf(EvaluateDesignRules(&d, DefaultRuleSettings()), "magnet.demag_cold_stall").value -
               600 / (0.9 * 3000 * 0.88)) * (15.0 - 1) / (12 - 1),
              1e-12);
  // Rare-earth cobalt gains coercivity in the cold: the same record is far from its knee.
  d.magnetMaterial = MagnetMaterial::RareEarthCobalt;
  EXPECT_LT(ResultOf(EvaluateDesignRules(&d, cold), "magnet.demag_cold_stall").value, 0.2);
}

TEST(DesignRules, LinesAndIds) {
  MotorDesign d = SoundRecord();
  d.Bt2 = 31809;
  d.bkrRatio = 0.85f;
  const auto results = EvaluateDesignRules(&d, DefaultRuleSettings());
  const std::string lines = RuleLines(results);
  EXPECT_NE(lines.find("tooth.b\tred\t31809\tGs\t16000\t18000\t电枢齿磁密 Bt2\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("commutation.ratio\tyellow\t0.850000024\t-\t0.8\t1\t"), std::string::npos) << lines;
  // The rule that is never red has no red limit.
  EXPECT_NE(lines.find("magnet.search_bound\tgreen\t0.789473684\t-\t1\t\t"), std::string::npos) << lines;
  EXPECT_EQ(RuleIdsAt(results, RuleLevel::Red), "tooth.b");
  EXPECT_EQ(RuleIdsAt(results, RuleLevel::Yellow), "commutation.ratio");
  EXPECT_EQ(RuleLines(EvaluateDesignRules(nullptr, DefaultRuleSettings())).rfind("magnet.b_over_br\tn/a\t\t-\t0.95\t1\t磁钢", 0), 0u);
}

TEST(DesignRules, EverySettingHasOneKey) {
  RuleSettings s = DefaultRuleSettings();
  const auto slots = RuleSettingSlots(s);
  // Two limits a rule, one for the rule never red; the fill's lower limit; 8 magnet settings.
  EXPECT_EQ(slots.size(), kRuleCount * 2 - 1 + 1 + 8);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    for (std::size_t j = i + 1; j < slots.size(); ++j) {
      EXPECT_NE(slots[i].first, slots[j].first);
      EXPECT_NE(slots[i].second, slots[j].second) << slots[i].first << " " << slots[j].first;
    }
  }
}

TEST(DesignRules, LimitsInTheirDirection) {
  EXPECT_TRUE(LimitsInOrder(RuleKind::Above, {1, 2}));
  EXPECT_TRUE(LimitsInOrder(RuleKind::Above, {2, 2}));
  EXPECT_FALSE(LimitsInOrder(RuleKind::Above, {3, 2}));
  EXPECT_FALSE(LimitsInOrder(RuleKind::AtOrAbove, {1.1, 1}));
  EXPECT_FALSE(LimitsInOrder(RuleKind::Deviation, {31, 30}));
  EXPECT_TRUE(LimitsInOrder(RuleKind::AtOrBelow, {5, 0}));
  EXPECT_FALSE(LimitsInOrder(RuleKind::AtOrBelow, {0, 5}));
  EXPECT_TRUE(LimitsInOrder(RuleKind::YellowOnly, {2, 1}));
  const RuleSettings defaults = DefaultRuleSettings();
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    EXPECT_TRUE(LimitsInOrder(DesignRules()[i].kind, defaults.limits[i])) << DesignRules()[i].id;
  }
}

TEST(DesignRules, PanelTextsAndOrder) {
  const struct {
    double v;
    const char* text;
  } numbers[] = {
      {-6.09156087, "-6.092"}, {17345.8301, "17350"}, {0.843, "0.843"}, {0.85000002384, "0.85"},
      {15000, "15000"},       {1, "1"},               {0, "0"},         {-0.0, "0"},
      {0.000123456, "0.0001235"}, {99.995, "100"},    {1e9, "1000000000"}, {123.44999, "123.4"},
  };
  for (const auto& n : numbers) EXPECT_EQ(RuleDisplayText(n.v), n.text) << n.v;

  MotorDesign d = SoundRecord();
  d.Bt2 = 31809;     // red
  d.bkrRatio = 0.85f;  // yellow
  d.Bdelta = d.Br;     // yellow
  d.K = 0;             // n/a
  const auto ordered = BySeverity(EvaluateDesignRules(&d, DefaultRuleSettings()));
  ASSERT_EQ(ordered.size(), kRuleCount);
  EXPECT_EQ(ordered[0].id, "tooth.b");
  EXPECT_EQ(ordered[1].id, "commutation.ratio");  // yellow in the table's order
  EXPECT_EQ(ordered[2].id, "magnet.search_bound");
  EXPECT_EQ(ordered[3].id, "magnet.b_over_br");   // the greens, in the table's order
  EXPECT_EQ(ordered.back().id, "commutator.segment_voltage");
  EXPECT_EQ(ordered.back().level, RuleLevel::NotAvailable);
}

}  // namespace
}  // namespace tessavar
