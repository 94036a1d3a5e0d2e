/*
 * Defines the fixed columns of the design record table, pairing each column name with the control
 * that shows it. A compile-time check makes sure this list agrees with the engine's box tables,
 * option groups and grade list. DesignRecord keeps one text per column in the same order. Its
 * texts are read and written by column name or by control name, through linear lookups that take
 * the first match.
 */
#include "store/design_record.h"

#include "engine/box_names.h"

namespace tessavar::store {

namespace {

// The columns as the file format has them (names, order and all).
constexpr std::array<FieldInfo, kFieldCount> kColumns = {{
    {"编号", "TxtBianHao"},
    {"说明", "TxtShuo"},
    {"电机型号", "TxtType"},
    {"电压", "TxtUn"},
    {"电流", "TxtIIn"},
    {"转速", "TxtNn"},
    {"输出功率", "TxtPn"},
    {"极数", "Txtp"},
    {"漏磁系数", "TxtQxishu"},
    {"导磁率", "TxtUr"},
    {"极弧系数", "Txtag"},
    {"剩磁", "TxtBr"},
    {"回复系数", "TxtUm"},
    {"机壳外经", "TxtD1"},
    {"机壳厚度", "TxtHj1"},
    {"机壳长度", "TxtLk"},
    {"气息宽度", "Txtg"},
    {"磁钢长度", "TxtL1"},
    {"磁钢弧度", "TxtWaDu"},
    {"磁钢形状", "LblCiXing"},
    {"磁钢材料", "LblCiCai"},
    {"转子外经", "TxtD2"},
    {"转子内径", "TxtD2i"},
    {"转子槽数", "TxtZ"},
    {"转子厚度", "TxtL2"},
    {"冲片材料", "CmbCL"},
    {"冲片叠压系数", "TxtKfe"},
    {"齿宽", "Txtbt2"},
    {"换向器外经", "TxtDk"},
    {"换向器片宽", "Txtbk"},
    {"换向器片数", "TxtK"},
    {"电刷宽度", "TxtBb"},
    {"电刷长度", "TxtLb"},
    {"转子槽形", "LblCao"},
    {"w20lx", "TxtW20lx"},
    {"w21lx", "Txtr21lx"},
    {"r23lx", "Txtr23lx"},
    {"d20lx", "Txtd20lx"},
    {"d24lx", "Txtd24lx"},
    {"w20pd", "TxtW20pd"},
    {"w21pd", "TxtW21pd"},
    {"w23pd", "TxtW23pd"},
    {"d20pd", "Txtd20pd"},
    {"d21pd", "Txtd21pd"},
    {"d24pd", "Txtd24pd"},
    {"w20yx", "TxtW20yx"},
    {"d20yx", "Txtd20yx"},
    {"r21yx", "Txtr21yx"},
    {"电刷压降", "Txtujb"},
    {"杂散损耗", "TxtBing"},
    {"绕组裸线直径", "TxtDm"},
    {"每线圈匝数", "TxtWs"},
    {"设计计算单", "TxtQDan"},
}};

// This is a constexpr linear search so the static_assert below can run it at compile time. It
// returns null when no column has that name.
constexpr const FieldInfo* ColumnNamed(std::string_view column) {
  for (const FieldInfo& field : kColumns)
    if (field.column == column) return &field;
  return nullptr;
}

// Every box of the design's box table, every option group's code and the grade list have their
// column, shown by the same control; the rest are the number, the note and the sheet.
constexpr bool ColumnsMatchTheBoxTable() {
  // matched counts successful lookups. Requiring it to equal the column count means the box
  // tables, the option groups, the grade list and the three fixed columns together name exactly as
  // many columns as the table holds.
  std::size_t matched = 0;
  const auto has = [&](std::string_view column, std::string_view control) {
    const FieldInfo* field = ColumnNamed(column);
    matched += field && field->control == control;
    return field && field->control == control;
  };
  for (const DesignBox& box : kDesignBoxes)
    if (!has(box.column, box.name)) return false;
  for (const PerformanceBox& box : kPerformanceBoxes)
    if (!has(box.column, box.name)) return false;
  for (const OptionGroup& group : kOptionGroups)
    if (!has(group.column, group.codeLabel)) return false;
  if (!has(kGradeColumnName, kGradeListName)) return false;
  return has(kNumberColumn, "TxtBianHao") && has(kNoteColumn, "TxtShuo") && has(kSheetColumn, "TxtQDan") &&
         matched == kColumns.size();
}
// A column or control name that disagrees with the box tables stops the build instead of failing
// at run time.
static_assert(ColumnsMatchTheBoxTable(), "the store's columns and the box table disagree");

}  // namespace

// An index into this list is also the index into a record's texts.
const std::array<FieldInfo, kFieldCount> kFields = kColumns;

// The first match wins, and an unknown name gives nullopt.
std::optional<std::size_t> ColumnIndex(std::string_view column) {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].column == column) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> ControlIndex(std::string_view control) {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].control == control) return i;
  }
  return std::nullopt;
}

std::string DesignRecord::Get(std::string_view column) const {
  auto i = ColumnIndex(column);
  // An unknown column reads as an empty string, just like an empty field.
  return i ? texts[*i] : std::string();
}

// Returns false and leaves the record unchanged when the column is unknown.
bool DesignRecord::Set(std::string_view column, std::string_view text) {
  auto i = ColumnIndex(column);
  if (!i) return false;
  texts[*i] = text;
  return true;
}

// Works like Get but looks the field up by the name of its control.
std::string DesignRecord::GetByControl(std::string_view control) const {
  auto i = ControlIndex(control);
  return i ? texts[*i] : std::string();
}

bool DesignRecord::SetByControl(std::string_view control, std::string_view text) {
  auto i = ControlIndex(control);
  if (!i) return false;
  texts[*i] = text;
  return true;
}

}  // namespace tessavar::store
