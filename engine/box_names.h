// The design's boxes as data: the one ordered table of the 42 boxes of the design input window
// (control name, caption, store column, tab, frame), the three option groups with the places they
// take in that order and their fallbacks, and the four boxes of the performance window. The
// design-file reader, the input window's frames and focus order, saving a design, recalculating a
// stored one and the dump all walk these tables.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace tessavar {

struct DesignBox {
  std::string_view name;     // control name, the same in the input window and the data manager
  std::string_view caption;  // the caption beside it in the input window
  std::string_view column;   // the store column that keeps its text
  int tab;                   // the input window's tab that shows it
  std::string_view frame;    // the frame that holds it
};

// Tab by tab, frame by frame, top to bottom; the slot boxes column by column (pear, flat-bottomed,
// circular).
inline constexpr std::array<DesignBox, 42> kDesignBoxes = {{
    {.name = "TxtType", .caption = "电机型号", .column = "电机型号", .tab = 0, .frame = "FraEding"},
    {.name = "TxtUn", .caption = "额定电压 U =", .column = "电压", .tab = 0, .frame = "FraEding"},
    {.name = "TxtIIn", .caption = "额定电流 In=", .column = "电流", .tab = 0, .frame = "FraEding"},
    {.name = "TxtNn", .caption = "额定转速 Nn=", .column = "转速", .tab = 0, .frame = "FraEding"},
    {.name = "TxtPn", .caption = "输出功率 P2n=", .column = "输出功率", .tab = 0, .frame = "FraEding"},
    {.name = "Txtp", .caption = "电机极数  p =", .column = "极数", .tab = 0, .frame = "FraEding"},
    {.name = "TxtQxishu", .caption = "磁钢漏磁系数", .column = "漏磁系数", .tab = 0, .frame = "Frame2"},
    {.name = "TxtUr", .caption = "磁钢导磁率ur=", .column = "导磁率", .tab = 0, .frame = "Frame2"},
    {.name = "Txtag", .caption = "极弧系数  ag=", .column = "极弧系数", .tab = 0, .frame = "Frame2"},
    {.name = "TxtBr", .caption = "磁钢剩磁  Br=", .column = "剩磁", .tab = 0, .frame = "Frame2"},
    {.name = "TxtUm", .caption = "回复系数  um=", .column = "回复系数", .tab = 0, .frame = "Frame2"},
    {.name = "TxtD1", .caption = "机壳外径 D1=", .column = "机壳外经", .tab = 0, .frame = "FraD1"},
    {.name = "TxtHj1", .caption = "机壳厚度Hj1=", .column = "机壳厚度", .tab = 0, .frame = "FraD1"},
    {.name = "TxtLk", .caption = "机壳长度 Lk=", .column = "机壳长度", .tab = 0, .frame = "FraD1"},
    {.name = "Txtg", .caption = "气隙宽度 g =", .column = "气息宽度", .tab = 0, .frame = "FraD1"},
    {.name = "TxtL1", .caption = "磁钢长度 L1=", .column = "磁钢长度", .tab = 0, .frame = "FraD1"},
    {.name = "TxtWaDu", .caption = "磁钢弧度角", .column = "磁钢弧度", .tab = 0, .frame = "FraD1"},
    {.name = "TxtD2", .caption = "转子外径 D2  =", .column = "转子外经", .tab = 1, .frame = "FraImport(0)"},
    {.name = "TxtD2i", .caption = "转子内径 D2i =", .column = "转子内径", .tab = 1, .frame = "FraImport(0)"},
    {.name = "TxtZ", .caption = "转子槽数  Z  =", .column = "转子槽数", .tab = 1, .frame = "FraImport(0)"},
    {.name = "TxtL2", .caption = "转子叠厚  L2 =", .column = "转子厚度", .tab = 1, .frame = "FraImport(0)"},
    {.name = "TxtKfe", .caption = "冲片叠压系数", .column = "冲片叠压系数", .tab = 1, .frame = "FraImport(0)"},
    {.name = "Txtbt2", .caption = "转子齿宽 bt2 =", .column = "齿宽", .tab = 1, .frame = "FraImport(0)"},
    {.name = "TxtDk", .caption = "换向器外径Dk =", .column = "换向器外经", .tab = 1, .frame = "FraImport(1)"},
    {.name = "Txtbk", .caption = "换向器片宽bk =", .column = "换向器片宽", .tab = 1, .frame = "FraImport(1)"},
    {.name = "TxtK", .caption = "换向器片数 K =", .column = "换向器片数", .tab = 1, .frame = "FraImport(1)"},
    {.name = "TxtBb", .caption = "电刷宽度  Bb =", .column = "电刷宽度", .tab = 1, .frame = "FraImport(1)"},
    {.name = "TxtLb", .caption = "电刷长度  Lb =", .column = "电刷长度", .tab = 1, .frame = "FraImport(1)"},
    {.name = "TxtW20lx", .caption = "W20=", .column = "w20lx", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "Txtr21lx", .caption = "W21=", .column = "w21lx", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "Txtr23lx", .caption = "r23=", .column = "r23lx", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "Txtd20lx", .caption = "d20=", .column = "d20lx", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "Txtd24lx", .caption = "d24=", .column = "d24lx", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "TxtW20pd", .caption = "W20=", .column = "w20pd", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "TxtW21pd", .caption = "W21=", .column = "w21pd", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "TxtW23pd", .caption = "W23=", .column = "w23pd", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "Txtd20pd", .caption = "d20=", .column = "d20pd", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "Txtd21pd", .caption = "d21=", .column = "d21pd", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "Txtd24pd", .caption = "d24=", .column = "d24pd", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "TxtW20yx", .caption = "W20=", .column = "w20yx", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "Txtd20yx", .caption = "d20=", .column = "d20yx", .tab = 1, .frame = "FrmZhuanzipan"},
    {.name = "Txtr21yx", .caption = "r21=", .column = "r21yx", .tab = 1, .frame = "FrmZhuanzipan"},
}};

// An option group: the store keeps the code ("1", "2", "3") of the chosen option.
struct OptionGroup {
  std::string_view column;                  // store column of the code
  std::string_view codeLabel;               // the data manager's hidden label of the code
  std::array<std::string_view, 3> options;  // the options for codes 1, 2, 3 ("" where unused)
  std::string_view after;                   // the box the group follows in the design order
  std::string_view saveFallback;            // chosen by a save when none is chosen ("" for none)
  std::string_view recalcFallback;          // chosen by a recalculation when none is chosen ("" for none)
};

inline constexpr std::array<OptionGroup, 3> kOptionGroups = {{
    {.column = "磁钢形状", .codeLabel = "LblCiXing", .options = {"OptCiWa", "OptCiHuan", ""}, .after = "TxtWaDu",
     .saveFallback = "", .recalcFallback = ""},
    {.column = "磁钢材料", .codeLabel = "LblCiCai", .options = {"OptTieYang", "OptLvnie", "OptXitu"},
     .after = "TxtWaDu", .saveFallback = "OptXitu", .recalcFallback = ""},
    {.column = "转子槽形", .codeLabel = "LblCao", .options = {"OptZhuanlx", "OptZhuanpd", "OptZhuanyx"},
     .after = "TxtLb", .saveFallback = "OptZhuanyx", .recalcFallback = "OptZhuanyx"},
}};

// The lamination grade list and the box it follows in the design order.
inline constexpr std::string_view kGradeListName = "CmbCL";
inline constexpr std::string_view kGradeColumnName = "冲片材料";
inline constexpr std::string_view kGradeListAfter = "TxtL2";

// The four boxes of the performance window: brush drop, stray loss, wire diameter, turns per coil.
struct PerformanceBox {
  std::string_view name;
  std::string_view column;
};
inline constexpr std::array<PerformanceBox, 4> kPerformanceBoxes = {{
    {.name = "Txtujb", .column = "电刷压降"},
    {.name = "TxtBing", .column = "杂散损耗"},
    {.name = "TxtDm", .column = "绕组裸线直径"},
    {.name = "TxtWs", .column = "每线圈匝数"},
}};

inline constexpr std::array<std::string_view, 42> kInputBoxNames = [] {
  std::array<std::string_view, 42> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kDesignBoxes[i].name;
  return names;
}();

inline constexpr std::array<std::string_view, 4> kPerformanceBoxNames = [] {
  std::array<std::string_view, 4> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kPerformanceBoxes[i].name;
  return names;
}();

// One step of the design order: a box, an option group or the grade list.
struct DesignStep {
  enum class Kind { Box, Options, Grade };
  Kind kind;
  const DesignBox* box = nullptr;
  const OptionGroup* group = nullptr;
};

// The input window's boxes, option groups and grade list in the order its focus moves through them,
// which is also the order in which a save and a recalculation copy them.
inline std::vector<DesignStep> DesignOrder() {
  std::vector<DesignStep> steps;
  for (const DesignBox& box : kDesignBoxes) {
    steps.push_back({.kind = DesignStep::Kind::Box, .box = &box});
    for (const OptionGroup& group : kOptionGroups)
      if (group.after == box.name) steps.push_back({.kind = DesignStep::Kind::Options, .group = &group});
    if (box.name == kGradeListAfter) steps.push_back({.kind = DesignStep::Kind::Grade});
  }
  return steps;
}

}  // namespace tessavar
