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
  d.Ist = 10;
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
  d.slotFill = 35;
  d.bkrRatio = 0.5f;
  d.eCom = 0.4f;
  d.Nn = 3000;
  d.n = 3100;
  d.In = 2;
  d.I = 2.1f;
  d.P2n = 20;
  d.P2 = 20.5f;
  d.eta = 0.6f;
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
      {"commutation.ratio", 0.69, RuleLevel::Green},
      {"commutation.ratio", 0.7, RuleLevel::Yellow},
      {"commutation.ratio", 0.79, RuleLevel::Yellow},
      {"commutation.ratio", 0.8, RuleLevel::Red},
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
  // Cold stall: loading at Ist 10·400/(2π·3.2) A/cm, tip MMF A·tau·ag/2, over hM, in Oe; knee
  // 0.9·3000·(1 + 0.3 % · (−40 K)) Oe.
  const double loading = 10.0 * 400 / 2 / 3.14159265359 / double(3.2f);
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
      {"rated.output", (double(20.5f) / 20 - 1) * 100},
      {"rated.running", double(0.6f) * 100},
      {"brush.current_density", double(2.1f) / (double(0.4f) * double(0.5f))},
      {"commutator.speed", 3.14159265359 * 2 / 100 * 3500 / 60},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ResultOf(results, c.id).value, c.value) << c.id;
  for (const RuleResult& r : results) EXPECT_EQ(r.level, RuleLevel::Green) << r.id;
}

TEST(DesignRules, NotAvailableWhenTheValueCannotBeFormed) {
  for (const RuleResult& r : EvaluateDesignRules(nullptr, DefaultRuleSettings())) {
    EXPECT_EQ(r.level, RuleLevel::NotAvailable) << r.id;
  }
  const struct {
    const char* id;
    void (*spoil)(MotorDesign&);
  } cases[] = {
      {"magnet.b_over_br", [](MotorDesign& d) { d.Br = 0; }},
      {"magnet.demag_cold_stall", [](MotorDesign& d) { d.hM = 0; }},
      {"magnet.demag_cold_stall", [](MotorDesign& d) { d.hM = -0.1f; }},
      {"magnet.demag_cold_stall", [](MotorDesign& d) { d.D2 = 0; }},
      {"magnet.demag_cold_stall", [](MotorDesign& d) { d.magnetMaterial = MagnetMaterial::None; }},
      {"tooth.b", [](MotorDesign& d) { d.Bt2 = std::numeric_limits<float>::infinity(); }},
      {"rated.speed", [](MotorDesign& d) { d.Nn = 0; }},
      {"rated.current", [](MotorDesign& d) { d.In = 0; }},
      {"rated.output", [](MotorDesign& d) { d.P2n = 0; }},
      {"brush.current_density", [](MotorDesign& d) { d.Lb = 0; }},
  };
  for (const auto& c : cases) {
    MotorDesign d = SoundRecord();
    c.spoil(d);
    const auto results = EvaluateDesignRules(&d, DefaultRuleSettings());
    EXPECT_EQ(ResultOf(results, c.id).level, RuleLevel::NotAvailable) << c.id;
    // The other rules still give a level.
    int available = 0;
    for (const RuleResult& r : results) available += r.level != RuleLevel::NotAvailable;
    EXPECT_EQ(available, static_cast<int>(kRuleCount) - 1) << c.id;
  }
  // A knee at or below 0 (coercivity gone at that temperature) cannot be judged against.
  RuleSettings frozen = DefaultRuleSettings();
  frozen.lowestAmbient = -400;
  const MotorDesign d = SoundRecord();
  EXPECT_EQ(ResultOf(EvaluateDesignRules(&d, frozen), "magnet.demag_cold_stall").level, RuleLevel::NotAvailable);
}

TEST(DesignRules, SpecialLevels) {
  MotorDesign d = SoundRecord();
  d.slotFill = 29.9f;  // space left unused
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
  // Rare-earth cobalt gains coercivity in the cold: the same record is far from its knee.
  d.magnetMaterial = MagnetMaterial::RareEarthCobalt;
  EXPECT_LT(ResultOf(EvaluateDesignRules(&d, cold), "magnet.demag_cold_stall").value, 0.2);
}

TEST(DesignRules, LinesAndIds) {
  MotorDesign d = SoundRecord();
  d.Bt2 = 31809;
  d.bkrRatio = 0.75f;
  const auto results = EvaluateDesignRules(&d, DefaultRuleSettings());
  const std::string lines = RuleLines(results);
  EXPECT_NE(lines.find("tooth.b\tred\t31809\tGs\t16000\t18000\t电枢齿磁密 Bt2\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("commutation.ratio\tyellow\t0.75\t-\t0.7\t0.8\t"), std::string::npos) << lines;
  EXPECT_EQ(RuleIdsAt(results, RuleLevel::Red), "tooth.b");
  EXPECT_EQ(RuleIdsAt(results, RuleLevel::Yellow), "commutation.ratio");
  EXPECT_EQ(RuleLines(EvaluateDesignRules(nullptr, DefaultRuleSettings())).rfind("magnet.b_over_br\tn/a\t\t-\t0.95\t1\t磁钢", 0), 0u);
}

TEST(DesignRules, EverySettingHasOneKey) {
  RuleSettings s = DefaultRuleSettings();
  const auto slots = RuleSettingSlots(s);
  EXPECT_EQ(slots.size(), kRuleCount * 2 + 1 + 7);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    for (std::size_t j = i + 1; j < slots.size(); ++j) {
      EXPECT_NE(slots[i].first, slots[j].first);
      EXPECT_NE(slots[i].second, slots[j].second) << slots[i].first << " " << slots[j].first;
    }
  }
}

}  // namespace
}  // namespace tessavar
