// Tables of the winding design.
#pragma once

namespace tessavar {

// Working (hot) resistance over the 20 °C resistance, by the thermal load AJ (A/cm·A/mm²).
double HotResistanceFactor(float aj);

}  // namespace tessavar
