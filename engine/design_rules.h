// Design rules: the figures that decide whether a design is sound, each against the limit it must
// keep, evaluated on the record after a completed design run.
//
// A rule gives a level (green, yellow, red) or n/a when its value cannot be formed: no completed run,
// a divisor of 0, a value that is not finite. The limits and the magnet data are settings; the
// defaults below are the engine's constants and the help page's table (help/rules.html) gives the
// reason for each.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/motor_design.h"

namespace tessavar {

enum class RuleLevel { Green, Yellow, Red, NotAvailable };

// "green", "yellow", "red", "n/a": the batch command's words.
std::string_view LevelName(RuleLevel level);

struct RuleLimits {
  double yellow = 0;
  double red = 0;
};

// How a rule's value meets its two limits.
enum class RuleKind {
  Above,      // yellow above the yellow limit, red above the red limit
  AtOrAbove,  // yellow from the yellow limit on, red from the red limit on (a guide "less than …")
  Deviation,  // a signed deviation in %: its size is compared as with Above
  AtOrBelow,  // yellow at or below the yellow limit, red at or below the red limit
  YellowOnly, // yellow from the yellow limit on; never red (the red limit is not used)
};

// Whether the two limits stand in the rule's direction: red beyond yellow, or equal.
bool LimitsInOrder(RuleKind kind, const RuleLimits& limits);

struct RuleInfo {
  std::string_view id;
  std::string_view unit;    // "-" for a ratio
  RuleKind kind;
  std::string_view text;    // one line, Chinese: what is checked
  std::string_view reason;  // one line, Chinese: why the limit stands where it does
};

inline constexpr std::size_t kRuleCount = 19;

// The rules in the order they are listed everywhere.
const std::array<RuleInfo, kRuleCount>& DesignRules();

// Coercivity of a magnet material: Hcj at 20 °C and its reversible temperature coefficient.
struct MagnetCoercivity {
  double hcj20 = 0;   // Oe
  double hcjTc = 0;   // % per K; positive when Hcj falls as the magnet gets colder (ferrite)
};

struct RuleSettings {
  std::array<RuleLimits, kRuleCount> limits{};
  double slotFillLow = 0;    // %, a fill below this is yellow (space left unused)
  MagnetCoercivity ferrite, alnico, rareEarthCobalt;
  // The named magnet grade's coercivity, used instead of its class's; none when no grade is named.
  std::optional<MagnetCoercivity> magnetGrade;
  double lowestAmbient = 0;  // °C, the coldest start the motor must survive
  double maxSupplyRatio = 0; // -, the highest supply over the rated voltage Un at that start
};

RuleSettings DefaultRuleSettings();

// The knee of the demagnetisation curve as a share of Hcj at that temperature.
inline constexpr double kKneeShareOfHcj = 0.9;

// Copper's resistance is proportional to 234.5 °C + θ (the inferred zero-resistance temperature of
// annealed copper); R20 is given at 20 °C.
inline constexpr double kCopperZeroResistanceC = 234.5;
inline constexpr double kWindingReferenceC = 20;

// The settings by key ("tooth.b/yellow", "magnet/ferrite_hcj" …), in a fixed order: what the
// program's settings store and an INI file given to the batch command both hold. A rule of kind
// YellowOnly has no "/red" key.
std::vector<std::pair<std::string, double*>> RuleSettingSlots(RuleSettings& settings);

struct RuleResult {
  std::string_view id;
  RuleLevel level = RuleLevel::NotAvailable;
  double value = 0;  // in unit; meaningless when level is NotAvailable
  std::string_view unit;
  double yellow = 0, red = 0;  // in unit
  std::string_view text;
  bool hasRed = true;  // false for a rule that is never red (red is then meaningless)
};

// The rule of an id; nullptr for an unknown id.
const RuleInfo* FindRule(std::string_view id);

// A value as the design-check panel shows it: 4 significant digits, no exponent, no trailing zeros.
std::string RuleDisplayText(double v);

// The results ordered red, yellow, green, n/a (the table's order within each level).
std::vector<RuleResult> BySeverity(std::vector<RuleResult> results);

// One result per rule, in the order of DesignRules(). rated is the record after the rated point of
// a completed run (DesignEngine::RatedRecord()); nullptr gives every rule n/a.
std::vector<RuleResult> EvaluateDesignRules(const MotorDesign* rated, const RuleSettings& settings);

// Level of one value against its limits by the rule's kind (no n/a: the value is formed).
RuleLevel LevelOf(RuleKind kind, double value, const RuleLimits& limits);

// "id<TAB>level<TAB>value<TAB>unit<TAB>yellow<TAB>red<TAB>text" lines (LF), numbers %.9g, value
// empty when n/a, red empty for a rule that is never red.
std::string RuleLines(const std::vector<RuleResult>& results);

// A number as the lines show it: %.9g in the C locale.
std::string RuleNumberText(double v);

// The ids at one level joined by ";".
std::string RuleIdsAt(const std::vector<RuleResult>& results, RuleLevel level);

}  // namespace tessavar
