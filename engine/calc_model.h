// The calculation models the engine offers.
//
// Classic: the method's own formulas, kept exactly (the default; every classic output keeps its
// bytes). Consistent: the same method with its contradictions removed (one torque/EMF constant,
// one resistance, flux paths and coil span for any even pole count, one exact power-torque
// conversion, tooth mass from the geometry), so that the power balance P1 = P2 + Pcu + Pb + P0n
// closes. Everything the consistent model does not name is computed as in the classic one.
#pragma once

#include <numbers>
#include <optional>
#include <string_view>

namespace tessavar {

enum class CalcModel { Classic, Consistent };

// The names used in design files, on the command line and in Python: "classic", "consistent".
std::string_view ModelName(CalcModel m);
// The model of a name; nullopt for any other text.
std::optional<CalcModel> ModelOfName(std::string_view name);
// The name the windows and the sheet show: "经典" / "一致".
std::string_view ModelLabel(CalcModel m);

// Watts at r/min into g·cm, exactly: 30/π s·(r/min) per rad/s times 10^5/9.80665 g·cm per N·m
// (standard gravity). P [W] = T [g·cm]·n [r/min] / kPowerTorque; about 97 376.5.
inline constexpr double kPowerTorque = 30.0 / std::numbers::pi * (1e5 / 9.80665);

}  // namespace tessavar
