// The control names of the boxes whose texts are a design's inputs.
#pragma once

#include <array>
#include <string_view>

namespace tessavar {

// The 42 boxes of the design input window, tab by tab, frame by frame.
inline constexpr std::array<std::string_view, 42> kInputBoxNames = {
    // first tab: rated data, coefficients, housing and magnet
    "TxtType", "TxtUn", "TxtIIn", "TxtNn", "TxtPn", "Txtp", "TxtQxishu", "TxtUr", "Txtag", "TxtBr",
    "TxtUm", "TxtD1", "TxtHj1", "TxtLk", "Txtg", "TxtL1", "TxtWaDu",
    // second tab: armature, commutator and brushes
    "TxtD2", "TxtD2i", "TxtZ", "TxtL2", "TxtKfe", "Txtbt2", "TxtDk", "Txtbk", "TxtK", "TxtBb", "TxtLb",
    // slot boxes: pear, flat-bottom, circular
    "TxtW20lx", "Txtr21lx", "Txtr23lx", "Txtd20lx", "Txtd24lx",
    "TxtW20pd", "TxtW21pd", "TxtW23pd", "Txtd20pd", "Txtd21pd", "Txtd24pd",
    "TxtW20yx", "Txtd20yx", "Txtr21yx",
};

// The four boxes of the performance window: brush drop, stray loss, wire diameter, turns per coil.
inline constexpr std::array<std::string_view, 4> kPerformanceBoxNames = {"Txtujb", "TxtBing", "TxtDm", "TxtWs"};

}  // namespace tessavar
