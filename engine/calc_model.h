// The calculation model of a design: the classic method as it stands, or the consistent model that
// corrects where the classic formulas contradict each other (one torque constant, one resistance,
// one power conversion).
#pragma once

namespace tessavar {

enum class CalcModel { Classic, Consistent };

}  // namespace tessavar
