// The design's boxes as data: the one ordered table of the 42 boxes of the design input window
// (control name, caption, store column, tab, frame, short label and unit, initial text, the option
// that enables it, its row in the input check order with the refusal), the three option groups with the places they
// take in that order and their fallbacks, and the four boxes of the performance window. The
// design-file reader, the input window's frames and focus order, saving a design, recalculating a
// stored one and the dump all walk these tables.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

namespace tessavar {

// What a box's value must be for the input stage to take it: above 0 and not above max (the rows
// of the input check order), except for the rows the input stage checks in its own way (the poles,
// the slot count, the commutator segments, the slot dimensions).
inline constexpr float kNoUpperLimit = std::numeric_limits<float>::infinity();

struct DesignBox {
  std::string_view name;      // control name, the same in the input window and the data manager
  std::string_view caption;   // the caption beside it in the input window
  std::string_view column;    // the store column that keeps its text
  int tab;                    // the input window's tab that shows it
  std::string_view frame;     // the frame that holds it
  std::string_view label;     // its short name where designs stand side by side (compare)
  std::string_view unit = "";      // unit of its value (compare), "" for a pure number or a text
  std::string_view unitText = "";  // the text right of the box in the input window ("" none)
  std::string_view initial = "";   // the text the box holds when the input window loads
  std::string_view option = "";    // the option that enables the box ("" always enabled)
  int check = 0;                   // its row in the input stage's check order (0: not checked)
  std::string_view message = "";   // the input stage's refusal when the check fails
  float max = kNoUpperLimit;       // largest value the check lets pass (same unit as the box)
};

// Tab by tab, frame by frame, top to bottom; the slot boxes column by column (pear, flat-bottomed,
// circular).
inline constexpr std::array<DesignBox, 42> kDesignBoxes = {{
    {.name = "TxtType", .caption = "电机型号", .column = "电机型号", .tab = 0, .frame = "FraEding", .label = "电机型号"},
    {.name = "TxtUn", .caption = "额定电压 U =", .column = "电压", .tab = 0, .frame = "FraEding", .label = "额定电压",
     .unit = "V", .unitText = "伏特（V）", .check = 1, .message = "额定电压(V)输入错误或没有输入，请重新输入"},
    {.name = "TxtIIn", .caption = "额定电流 In=", .column = "电流", .tab = 0, .frame = "FraEding", .label = "额定电流",
     .unit = "A", .unitText = "安培（A）", .check = 2, .message = "额定电流(A)输入错误或没有输入，请重新输入"},
    {.name = "TxtNn", .caption = "额定转速 Nn=", .column = "转速", .tab = 0, .frame = "FraEding", .label = "额定转速",
     .unit = "r/min", .unitText = "r/min", .check = 3, .message = "额定转速(r/min)输入错误或没有输入，请重新输入"},
    {.name = "TxtPn", .caption = "输出功率 P2n=", .column = "输出功率", .tab = 0, .frame = "FraEding", .label = "输出功率",
     .unit = "W", .unitText = "瓦特（W）", .check = 4, .message = "额定功率(W)输入错误或没有输入，请重新输入"},
    {.name = "Txtp", .caption = "电机极数  p =", .column = "极数", .tab = 0, .frame = "FraEding", .label = "极数",
     .unitText = "（偶数）", .initial = "2", .check = 5, .message = "电机极数p输入错误或没有输入，应输入偶数。请重新输入"},
    {.name = "TxtQxishu", .caption = "磁钢漏磁系数", .column = "漏磁系数", .tab = 0, .frame = "Frame2", .label = "漏磁系数",
     .initial = "1.25", .check = 7, .message = "磁钢漏磁系数输入错误或没有输入，请重新输入"},
    {.name = "TxtUr", .caption = "磁钢导磁率ur=", .column = "导磁率", .tab = 0, .frame = "Frame2", .label = "磁钢相对磁导率",
     .initial = "1.15", .check = 8, .message = "永磁体相对导磁率ur输入错误或没有输入，请重新输入"},
    {.name = "Txtag", .caption = "极弧系数  ag=", .column = "极弧系数", .tab = 0, .frame = "Frame2", .label = "极弧系数",
     .initial = "0.637", .check = 9, .message = "极弧系数ag输入错误或没有输入，请重新输入", .max = 0.85f},
    {.name = "TxtBr", .caption = "磁钢剩磁  Br=", .column = "剩磁", .tab = 0, .frame = "Frame2", .label = "剩磁",
     .unit = "Gs", .unitText = "高斯", .check = 10, .message = "永磁体剩磁率Br输入错误或没有输入，请重新输入"},
    {.name = "TxtUm", .caption = "回复系数  um=", .column = "回复系数", .tab = 0, .frame = "Frame2", .label = "回复系数",
     .initial = "1.1", .check = 11, .message = "永磁体工作点回复直线斜率um输入错误或没有输入，请重新输入"},
    {.name = "TxtD1", .caption = "机壳外径 D1=", .column = "机壳外经", .tab = 0, .frame = "FraD1", .label = "机壳外径",
     .unit = "cm", .unitText = "厘米(cm)", .check = 12, .message = "机壳外径D1(cm)输入错误或没有输入，请重新输入"},
    {.name = "TxtHj1", .caption = "机壳厚度Hj1=", .column = "机壳厚度", .tab = 0, .frame = "FraD1", .label = "机壳厚度",
     .unit = "cm", .unitText = "厘米(cm)", .check = 13, .message = "机壳厚度Hj1(cm)输入错误或没有输入，请重新输入"},
    {.name = "TxtLk", .caption = "机壳长度 Lk=", .column = "机壳长度", .tab = 0, .frame = "FraD1", .label = "机壳长度",
     .unit = "cm", .unitText = "厘米(cm)", .check = 14, .message = "机壳长度Lk(cm)输入错误或没有输入，请重新输入"},
    {.name = "Txtg", .caption = "气隙宽度 g =", .column = "气息宽度", .tab = 0, .frame = "FraD1", .label = "气隙宽度",
     .unit = "cm", .unitText = "厘米(cm)", .initial = "0.06", .check = 15, .message = "单边气隙尺寸g(cm)输入错误或没有输入，请重新输入",
     .max = 0.45f},
    {.name = "TxtL1", .caption = "磁钢长度 L1=", .column = "磁钢长度", .tab = 0, .frame = "FraD1", .label = "磁钢长度",
     .unit = "cm", .unitText = "厘米(cm)", .check = 16, .message = "磁钢轴向长度l2(cm)输入错误或没有输入，请重新输入"},
    {.name = "TxtWaDu", .caption = "磁钢弧度角", .column = "磁钢弧度", .tab = 0, .frame = "FraD1", .label = "磁钢弧度",
     .unit = "°", .unitText = "度", .option = "OptCiWa", .check = 17, .message = "瓦形磁钢弧度角(度)输入错误或没有输入，请重新输入"},
    {.name = "TxtD2", .caption = "转子外径 D2  =", .column = "转子外经", .tab = 1, .frame = "FraImport(0)", .label = "转子外径",
     .unit = "cm", .unitText = "厘米(cm)", .check = 18, .message = "电枢外径D2(cm)输入错误或没有输入，请重新输入"},
    {.name = "TxtD2i", .caption = "转子内径 D2i =", .column = "转子内径", .tab = 1, .frame = "FraImport(0)", .label = "转子内径",
     .unit = "cm", .unitText = "厘米(cm)", .check = 19, .message = "电枢外径D2i(cm)输入错误或没有输入，请重新输入"},
    {.name = "TxtZ", .caption = "转子槽数  Z  =", .column = "转子槽数", .tab = 1, .frame = "FraImport(0)", .label = "转子槽数",
     .unitText = "槽", .check = 20, .message = "槽数Z输入错误或没有输入，请重新输入"},
    {.name = "TxtL2", .caption = "转子叠厚  L2 =", .column = "转子厚度", .tab = 1, .frame = "FraImport(0)", .label = "转子厚度",
     .unit = "cm", .unitText = "厘米(cm)", .check = 21, .message = "电枢铁心长度l2(cm)输入错误或没有输入，请重新输入"},
    {.name = "TxtKfe", .caption = "冲片叠压系数", .column = "冲片叠压系数", .tab = 1, .frame = "FraImport(0)", .label = "冲片叠压系数",
     .unitText = ".92<X<.98", .initial = "0.96", .check = 23, .message = "铁心叠压系数Kfe输入错误或没有输入，请重新输入"},
    {.name = "Txtbt2", .caption = "转子齿宽 bt2 =", .column = "齿宽", .tab = 1, .frame = "FraImport(0)", .label = "齿宽",
     .unit = "cm", .unitText = "厘米(cm)", .initial = "计算"},
    {.name = "TxtDk", .caption = "换向器外径Dk =", .column = "换向器外经", .tab = 1, .frame = "FraImport(1)", .label = "换向器外径",
     .unit = "cm", .unitText = "厘米(cm)", .check = 24, .message = "换向器外径Dk输入错误或没有输入，请重新输入"},
    {.name = "Txtbk", .caption = "换向器片宽bk =", .column = "换向器片宽", .tab = 1, .frame = "FraImport(1)", .label = "换向器片宽",
     .unit = "cm", .unitText = "厘米(cm)", .check = 25, .message = "换向器片宽bk输入错误或没有输入，请重新输入"},
    {.name = "TxtK", .caption = "换向器片数 K =", .column = "换向器片数", .tab = 1, .frame = "FraImport(1)", .label = "换向器片数",
     .unitText = "片", .check = 26, .message = "换向器片数K输入错误或没有输入，请重新输入"},
    {.name = "TxtBb", .caption = "电刷宽度  Bb =", .column = "电刷宽度", .tab = 1, .frame = "FraImport(1)", .label = "电刷宽度",
     .unit = "cm", .unitText = "厘米(cm)", .check = 27, .message = "电刷宽度Bb输入错误或没有输入，请重新输入"},
    {.name = "TxtLb", .caption = "电刷长度  Lb =", .column = "电刷长度", .tab = 1, .frame = "FraImport(1)", .label = "电刷长度",
     .unit = "cm", .unitText = "厘米(cm)", .check = 28, .message = "电刷长度Lb输入错误或没有输入，请重新输入"},
    {.name = "TxtW20lx", .caption = "W20=", .column = "w20lx", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "梨形槽 W20", .unit = "cm", .option = "OptZhuanlx", .check = 29, .message = "转子槽形尺寸W20没有输入，请输入"},
    {.name = "Txtr21lx", .caption = "W21=", .column = "w21lx", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "梨形槽 W21", .unit = "cm", .option = "OptZhuanlx", .check = 29, .message = "转子槽形尺寸W21没有输入，请输入"},
    {.name = "Txtr23lx", .caption = "r23=", .column = "r23lx", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "梨形槽 r23", .unit = "cm", .option = "OptZhuanlx", .check = 29, .message = "转子槽形尺寸r23没有输入，请输入"},
    {.name = "Txtd20lx", .caption = "d20=", .column = "d20lx", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "梨形槽 d20", .unit = "cm", .option = "OptZhuanlx", .check = 29, .message = "转子槽形尺寸d20没有输入，请输入"},
    {.name = "Txtd24lx", .caption = "d24=", .column = "d24lx", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "梨形槽 d24", .unit = "cm", .option = "OptZhuanlx", .check = 29, .message = "转子槽形尺寸d24没有输入，请输入"},
    {.name = "TxtW20pd", .caption = "W20=", .column = "w20pd", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "平底槽 W20", .unit = "cm", .option = "OptZhuanpd", .check = 29, .message = "转子槽形尺寸W20没有输入，请输入"},
    {.name = "TxtW21pd", .caption = "W21=", .column = "w21pd", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "平底槽 W21", .unit = "cm", .option = "OptZhuanpd", .check = 29, .message = "转子槽形尺寸w21没有输入，请输入"},
    {.name = "TxtW23pd", .caption = "W23=", .column = "w23pd", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "平底槽 W23", .unit = "cm", .option = "OptZhuanpd", .check = 29, .message = "转子槽形尺寸w23没有输入，请输入"},
    {.name = "Txtd20pd", .caption = "d20=", .column = "d20pd", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "平底槽 d20", .unit = "cm", .option = "OptZhuanpd", .check = 29, .message = "转子槽形尺寸d20没有输入，请输入"},
    {.name = "Txtd21pd", .caption = "d21=", .column = "d21pd", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "平底槽 d21", .unit = "cm", .option = "OptZhuanpd", .check = 29, .message = "转子槽形尺寸d21没有输入，请输入"},
    {.name = "Txtd24pd", .caption = "d24=", .column = "d24pd", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "平底槽 d24", .unit = "cm", .option = "OptZhuanpd", .check = 29, .message = "转子槽形尺寸d24没有输入，请输入"},
    {.name = "TxtW20yx", .caption = "W20=", .column = "w20yx", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "圆形槽 W20", .unit = "cm", .option = "OptZhuanyx", .check = 29, .message = "转子槽形尺寸W20没有输入，请输入"},
    {.name = "Txtd20yx", .caption = "d20=", .column = "d20yx", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "圆形槽 d20", .unit = "cm", .option = "OptZhuanyx", .check = 29, .message = "转子槽形尺寸d20没有输入，请输入"},
    {.name = "Txtr21yx", .caption = "r21=", .column = "r21yx", .tab = 1, .frame = "FrmZhuanzipan",
     .label = "圆形槽 r21", .unit = "cm", .option = "OptZhuanyx", .check = 29, .message = "转子槽形尺寸r21没有输入，请输入"},
}};

// The box of that control name; nullptr for none.
constexpr const DesignBox* FindDesignBox(std::string_view name) {
  for (const DesignBox& box : kDesignBoxes)
    if (box.name == name) return &box;
  return nullptr;
}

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
  std::string_view label;          // its short name where designs stand side by side (compare)
  std::string_view unit = "";      // unit of its value, "" for a pure number
  std::string_view initial = "";   // the text the box holds when the performance window loads
};
inline constexpr std::array<PerformanceBox, 4> kPerformanceBoxes = {{
    {.name = "Txtujb", .column = "电刷压降", .label = "电刷压降", .unit = "V"},
    {.name = "TxtBing", .column = "杂散损耗", .label = "杂散损耗", .unit = "W", .initial = "0.0000"},
    {.name = "TxtDm", .column = "绕组裸线直径", .label = "绕组裸线直径", .unit = "mm"},
    {.name = "TxtWs", .column = "每线圈匝数", .label = "每线圈匝数"},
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
