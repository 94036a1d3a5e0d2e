#include "engine/design_rules.h"

#include "common/numeric_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tessavar {

namespace {

constexpr double kPi = 3.14159265359;
// Oersted per A/cm: H[Oe] = 4π/10 · H[A/cm].
constexpr double kOePerAmperePerCm = 0.4 * kPi;

// The table of rules. Reasons are short; help/rules.html gives them at length.
constexpr std::array<RuleInfo, kRuleCount> kRules{{
    {"magnet.b_over_br", "-", RuleKind::Above, "磁钢工作点磁密与剩磁之比 Bm/Br",
     "Bm 接近 Br 时磁钢几乎不提供磁势，工作点对气隙和漏磁的误差极敏感；超过 1 则工作点不可能"},
    {"magnet.demag_cold_stall", "-", RuleKind::Above, "低温堵转时磁钢极尖退磁场与膝点磁场之比",
     "工作点磁场加冷态起动电流（最低环境温度下的绕组电阻、最高电源电压）的交轴电枢反应磁场越过膝点（约 0.9·Hcj）后磁钢不可逆退磁；铁氧体越冷 Hcj 越低"},
    {"tooth.b", "Gs", RuleKind::Above, "电枢齿磁密 Bt2",
     "冲片 16 kGs 以上磁化曲线急剧上升（H 约 31–53 A/cm），18 kGs 以上已深度饱和（H 超过 110 A/cm）"},
    {"yoke.b", "Gs", RuleKind::Above, "电枢轭磁密 Bj2",
     "轭部磁路较长，饱和时所需磁势和铁耗增加更多，故限值比齿部低约 1 kGs"},
    {"housing.b", "Gs", RuleKind::Above, "机壳磁密 Bj1",
     "机壳用低碳钢，导磁性不如硅钢片；机壳饱和后磁通外漏、工作点下降"},
    {"winding.j", "A/mm²", RuleKind::Above, "额定点导线电流密度 J",
     "封闭自冷的小电机连续运行一般取 4–8 A/mm²；超过约 12 A/mm² 仅适合短时工作"},
    {"winding.aj", "A/cm·A/mm²", RuleKind::Above, "额定点热负荷 A·J",
     "与计算单自身的电阻温升分档一致：700 以上按 1.22 倍、1100 以上按 1.28 倍估算热态电阻"},
    {"slot.fill", "%", RuleKind::Above, "槽满率 Ns·dIns²/As（所用导线；低于下限也为注意）",
     "手工或机器下线一般 30–40 %；超过 45 % 难以嵌线且易损伤绝缘，低于 30 % 槽面积未充分利用"},
    {"commutation.ratio", "-", RuleKind::AtOrAbove, "换向检查：换向区宽度与极间宽度之比",
     "计算单自身的指导值一般应小于 0.8；大于 1 则换向区宽于极间宽度，换向元件在主极磁场下换向，换向恶化"},
    {"commutation.emf", "V", RuleKind::AtOrAbove, "换向元件合成电势",
     "计算单自身的指导值：一般应小于 1.5 V，否则电刷下火花增大"},
    {"rated.speed", "%", RuleKind::Deviation, "额定点转速与额定转速 Nn 之差",
     "设计结果应接近设计者给定的目标；相差过大需调整匝数或磁路"},
    {"rated.current", "%", RuleKind::Deviation, "额定点电流与额定电流 In 之差",
     "设计结果应接近设计者给定的目标；相差过大说明损耗或反电势估计偏离"},
    {"rated.output", "%", RuleKind::Deviation, "额定点输出功率与额定功率 P2n 之差",
     "设计结果应接近设计者给定的目标；额定转矩下输出功率随转速变化"},
    {"rated.running", "%", RuleKind::AtOrBelow, "额定点效率（转速、输出功率和效率均须为正）",
     "额定转矩下转速、输出功率或效率不为正，说明电机带不动额定负载"},
    {"brush.current_density", "A/cm²", RuleKind::Above, "电刷电流密度（额定点电流／电刷接触面积）",
     "电化石墨电刷一般允许约 10–12 A/cm²，更高需用金属石墨电刷；超过约 25 A/cm² 电刷过热、磨损加快"},
    {"commutator.speed", "m/s", RuleKind::Above, "空载转速下换向器圆周速度",
     "圆周速度越高电刷跳动、磨损和换向器离心应力越大；小电机的塑料换向器宜低于约 15 m/s"},
    {"magnet.search_bound", "-", RuleKind::YellowOnly, "工作点搜索起点：气隙磁密与剩磁之比 Bδ/Br",
     "工作点取在搜索的第一步（Bδ = Br）时，磁路在磁钢全部剩磁下已经平衡，工作点只是搜索的边界，不是算出的平衡点；应检查气隙、磁钢和电枢尺寸"},
    {"commutator.segment_voltage", "V", RuleKind::Above, "换向片间平均电压 p·Un/K",
     "相邻换向片间电压越高越易产生片间电弧，严重时形成环火；小电机一般宜低于约 15 V"},
    {"model.power_balance", "%", RuleKind::Deviation,
     "功率平衡：输入功率中计算结果未能解释的份额 (P1 − P2 − I²·Rhot − ujb·I − p0·n/Nn)/P1",
     "计算方法自身的数值应大致守恒；偏差大说明结果彼此不一致（负值表示凭空产生能量），各项结果需谨慎看待"},
}};

std::size_t IndexOf(std::string_view id) {
  for (std::size_t i = 0; i < kRules.size(); ++i) {
    if (kRules[i].id == id) return i;
  }
  return kRules.size();
}

// A value formed in double from the record's fields; none when it is not finite.
using Value = std::optional<double>;

Value Finite(double v) { return std::isfinite(v) ? Value(v) : std::nullopt; }

Value Ratio(double a, double b) { return b == 0 ? std::nullopt : Finite(a / b); }

// Signed deviation of a result from its target, in %.
Value DeviationPercent(double value, double target) {
  const Value r = Ratio(value, target);
  return r ? Finite((*r - 1) * 100) : std::nullopt;
}

const MagnetCoercivity* CoercivityOf(const RuleSettings& s, MagnetMaterial m) {
  if (s.magnetGrade) return &*s.magnetGrade;
  switch (m) {
    case MagnetMaterial::Ferrite: return &s.ferrite;
    case MagnetMaterial::AlNiCo: return &s.alnico;
    case MagnetMaterial::RareEarthCobalt: return &s.rareEarthCobalt;
    case MagnetMaterial::None: break;
  }
  return nullptr;
}

// The field at the trailing pole tip in a start at the lowest ambient temperature, over the knee.
// Working-point field Hm plus the armature's cross-magnetising MMF at the pole tip, A·(ag·tau)/2 at
// the starting current, taken wholly across the magnet (the air gap's share is left out, which errs
// on the safe side). The starting current is the cold one: the highest supply over the winding's
// resistance at the lowest ambient temperature, where the motor is most at risk.
Value ColdStallDemagnetisation(const MotorDesign& d, const RuleSettings& s) {
  const MagnetCoercivity* c = CoercivityOf(s, d.magnetMaterial);
  if (!c || d.hM <= 0 || d.D2 <= 0) return std::nullopt;
  const double rCold = d.R20 * (kCopperZeroResistanceC + s.lowestAmbient) / (kCopperZeroResistanceC + kWindingReferenceC);
  if (!(rCold > 0)) return std::nullopt;
  const double coldStart = (d.Un * s.maxSupplyRatio - d.ujb) / rCold;       // A
  const double startLoading = coldStart * d.N / 2 / kPi / d.D2;  // A/cm
  const double tipField = kOePerAmperePerCm * startLoading * d.tau * d.ag / 2 / d.hM;
  const double hcjCold = c->hcj20 * (1 + c->hcjTc / 100 * (s.lowestAmbient - 20));
  const double knee = kKneeShareOfHcj * hcjCold;
  if (knee <= 0) return std::nullopt;
  return Finite((double(d.Hm) + tipField) / knee);
}

Value ValueOf(std::string_view id, const MotorDesign& d, const RuleSettings& s) {
  if (id == "magnet.b_over_br") return Ratio(d.BmMag, d.Br);
  if (id == "magnet.demag_cold_stall") return ColdStallDemagnetisation(d, s);
  if (id == "tooth.b") return Finite(d.Bt2);
  if (id == "yoke.b") return Finite(d.Bj2);
  if (id == "housing.b") return Finite(d.Bj1);
  if (id == "winding.j") return Finite(d.J);
  if (id == "winding.aj") return Finite(d.AJ);
  // The wire in use, typed or chosen by the program: insulated diameter dIns (mm) squared, Ns
  // conductors, over As (cm² = 100 mm²), in %.
  if (id == "slot.fill") return Ratio(double(d.Ns) * (double(d.dIns) * d.dIns), d.As);
  if (id == "commutation.ratio") return Finite(d.bkrRatio);
  if (id == "commutation.emf") return Finite(d.eCom);
  if (id == "rated.speed") return DeviationPercent(d.n, d.Nn);
  if (id == "rated.current") return DeviationPercent(d.I, d.In);
  if (id == "rated.output") return DeviationPercent(d.P2, d.P2n);
  if (id == "rated.running") return Finite(double(d.eta) * 100);
  if (id == "brush.current_density") {
    const double area = double(d.Bb) * d.Lb;  // cm², one brush's contact face
    return area > 0 ? Finite(d.I / area) : std::nullopt;
  }
  if (id == "commutator.speed") return Finite(kPi * d.Dk / 100 * d.n0 / 60);  // Dk in cm, n0 in r/min
  if (id == "magnet.search_bound") return Ratio(d.Bdelta, d.Br);
  // p poles see the supply Un across K segments: p·Un/K between neighbouring segments.
  if (id == "commutator.segment_voltage") return Ratio(double(d.p) * d.Un, d.K);
  if (id == "model.power_balance") {
    // Input power less output, copper loss (hot), brush loss and the no-load losses at the rated
    // point's speed (they were computed at Nn and are taken in proportion to the speed).
    if (d.P1 == 0 || d.Nn == 0) return std::nullopt;
    const double current = d.I;
    const double copper = current * current * d.Rhot;
    const double rest = double(d.P1) - d.P2 - copper - double(d.ujb) * current - double(d.p0) * d.n / d.Nn;
    return Finite(100 * rest / d.P1);
  }
  return std::nullopt;
}

}  // namespace

std::string_view LevelName(RuleLevel level) {
  switch (level) {
    case RuleLevel::Green: return "green";
    case RuleLevel::Yellow: return "yellow";
    case RuleLevel::Red: return "red";
    case RuleLevel::NotAvailable: break;
  }
  return "n/a";
}

const std::array<RuleInfo, kRuleCount>& DesignRules() { return kRules; }

RuleSettings DefaultRuleSettings() {
  // Made once: every run's options start from them.
  static const RuleSettings kDefaults = [] {
    RuleSettings s;
    const auto set = [&](std::string_view id, double yellow, double red) { s.limits[IndexOf(id)] = {yellow, red}; };
    set("magnet.b_over_br", 0.95, 1.0);
    set("magnet.demag_cold_stall", 0.9, 1.0);  // green with at least 10 % margin to the knee
    set("tooth.b", 16000, 18000);
    set("yoke.b", 15000, 17000);
    set("housing.b", 15000, 17000);
    set("winding.j", 8, 12);
    set("winding.aj", 700, 1100);  // the bands of the hot-resistance factor
    set("slot.fill", 40, 45);
    set("commutation.ratio", 0.8, 1.0);  // the sheet's guide; wider than the interpolar gap
    set("commutation.emf", 1.0, 1.5);
    set("rated.speed", 10, 25);
    set("rated.current", 10, 25);
    set("rated.output", 10, 25);
    set("rated.running", 0, 0);
    set("brush.current_density", 12, 25);
    set("commutator.speed", 15, 25);
    set("magnet.search_bound", 1, 1);  // yellow at the search's first step, Bdelta = Br
    set("commutator.segment_voltage", 15, 20);
    set("model.power_balance", 10, 30);
    s.slotFillLow = 30;
    // Sintered strontium ferrite of the Br 3800 Gs class: Hcj about 3 kOe, rising about 0.3 %/K.
    s.ferrite = {3000, 0.3};
    // Cast AlNiCo 5 class: Hcj about 640 Oe, nearly independent of temperature.
    s.alnico = {640, 0.0};
    // SmCo5 class: Hcj 15 kOe and more, falling about 0.3 %/K as it warms (rising in the cold).
    s.rareEarthCobalt = {15000, -0.3};
    s.lowestAmbient = -20;
    s.maxSupplyRatio = 1.0;  // the rated voltage; a 12 V vehicle supply reaches 14–16 V (1.25)
    return s;
  }();
  return kDefaults;
}

std::vector<std::pair<std::string, double*>> RuleSettingSlots(RuleSettings& settings) {
  std::vector<std::pair<std::string, double*>> slots;
  for (std::size_t i = 0; i < kRules.size(); ++i) {
    const std::string id(kRules[i].id);
    slots.emplace_back(id + "/yellow", &settings.limits[i].yellow);
    if (kRules[i].kind != RuleKind::YellowOnly) slots.emplace_back(id + "/red", &settings.limits[i].red);
    if (kRules[i].id == "slot.fill") slots.emplace_back(id + "/low", &settings.slotFillLow);
  }
  slots.emplace_back("magnet/ferrite_hcj", &settings.ferrite.hcj20);
  slots.emplace_back("magnet/ferrite_hcj_tc", &settings.ferrite.hcjTc);
  slots.emplace_back("magnet/alnico_hcj", &settings.alnico.hcj20);
  slots.emplace_back("magnet/alnico_hcj_tc", &settings.alnico.hcjTc);
  slots.emplace_back("magnet/rare_earth_cobalt_hcj", &settings.rareEarthCobalt.hcj20);
  slots.emplace_back("magnet/rare_earth_cobalt_hcj_tc", &settings.rareEarthCobalt.hcjTc);
  slots.emplace_back("magnet/lowest_ambient", &settings.lowestAmbient);
  slots.emplace_back("magnet/max_supply_ratio", &settings.maxSupplyRatio);
  return slots;
}

RuleLevel LevelOf(RuleKind kind, double value, const RuleLimits& limits) {
  switch (kind) {
    case RuleKind::Deviation: value = std::fabs(value); [[fallthrough]];
    case RuleKind::Above:
      return value > limits.red ? RuleLevel::Red : value > limits.yellow ? RuleLevel::Yellow : RuleLevel::Green;
    case RuleKind::AtOrAbove:
      return value >= limits.red ? RuleLevel::Red : value >= limits.yellow ? RuleLevel::Yellow : RuleLevel::Green;
    case RuleKind::AtOrBelow:
      return value <= limits.red ? RuleLevel::Red : value <= limits.yellow ? RuleLevel::Yellow : RuleLevel::Green;
    case RuleKind::YellowOnly:
      return value >= limits.yellow ? RuleLevel::Yellow : RuleLevel::Green;
  }
  return RuleLevel::NotAvailable;
}

bool LimitsInOrder(RuleKind kind, const RuleLimits& limits) {
  switch (kind) {
    case RuleKind::Above:
    case RuleKind::AtOrAbove:
    case RuleKind::Deviation: return limits.yellow <= limits.red;
    case RuleKind::AtOrBelow: return limits.yellow >= limits.red;
    case RuleKind::YellowOnly: break;
  }
  return true;
}

const RuleInfo* FindRule(std::string_view id) {
  const std::size_t i = IndexOf(id);
  return i < kRules.size() ? &kRules[i] : nullptr;
}

std::vector<RuleResult> EvaluateDesignRules(const MotorDesign* rated, const RuleSettings& settings) {
  std::vector<RuleResult> results;
  for (std::size_t i = 0; i < kRules.size(); ++i) {
    const RuleInfo& info = kRules[i];
    RuleResult r{info.id, RuleLevel::NotAvailable, 0, info.unit, settings.limits[i].yellow,
                 settings.limits[i].red, info.text, info.kind != RuleKind::YellowOnly};
    if (const Value v = rated ? ValueOf(info.id, *rated, settings) : std::nullopt) {
      r.value = *v;
      r.level = LevelOf(info.kind, *v, settings.limits[i]);
      if (info.id == "slot.fill" && r.level == RuleLevel::Green && *v < settings.slotFillLow) {
        r.level = RuleLevel::Yellow;
      }
      // The rated point runs only when its speed and output are positive as well.
      if (info.id == "rated.running" && (rated->n <= 0 || rated->P2 <= 0)) r.level = RuleLevel::Red;
    }
    results.push_back(r);
  }
  return results;
}

std::string RuleNumberText(double v) { return G9(v); }

std::string RuleLines(const std::vector<RuleResult>& results) {
  std::string out;
  for (const RuleResult& r : results) {
    const bool formed = r.level != RuleLevel::NotAvailable;
    out += std::string(r.id) + '\t' + std::string(LevelName(r.level)) + '\t' + (formed ? RuleNumberText(r.value) : "") +
           '\t' + std::string(r.unit) + '\t' + RuleNumberText(r.yellow) + '\t' + (r.hasRed ? RuleNumberText(r.red) : "") +
           '\t' + std::string(r.text) +
           '\n';
  }
  return out;
}

std::string RuleDisplayText(double v) {
  if (v == 0) return "0";
  char buf[64];
  if (!std::isfinite(v)) {
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
  // d.ddde±x: the four digits rounded by printf, then placed without an exponent.
  std::snprintf(buf, sizeof buf, "%.3e", std::fabs(v));
  const std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 3);
  const int exponent = std::atoi(buf + 6);
  std::string whole, fraction;
  if (exponent >= 3) {
    whole = digits + std::string(static_cast<std::size_t>(exponent - 3), '0');
  } else if (exponent >= 0) {
    whole = digits.substr(0, static_cast<std::size_t>(exponent) + 1);
    fraction = digits.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    whole = "0";
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return (v < 0 ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

std::vector<RuleResult> BySeverity(std::vector<RuleResult> results) {
  const auto rank = [](RuleLevel level) {
    switch (level) {
      case RuleLevel::Red: return 0;
      case RuleLevel::Yellow: return 1;
      case RuleLevel::Green: return 2;
      case RuleLevel::NotAvailable: break;
    }
    return 3;
  };
  std::stable_sort(results.begin(), results.end(),
                   [&](const RuleResult& a, const RuleResult& b) { return rank(a.level) < rank(b.level); });
  return results;
}

std::string RuleIdsAt(const std::vector<RuleResult>& results, RuleLevel level) {
  std::string ids;
  for (const RuleResult& r : results) {
    if (r.level != level) continue;
    if (!ids.empty()) ids += ';';
    ids += r.id;
  }
  return ids;
}

}  // namespace tessavar
