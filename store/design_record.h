// DesignRecord: one row of the design store, all 53 fields kept as the texts that stood in the
// boxes (digits, points, words like "计算": nothing is normalised or converted).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessavar::store {

inline constexpr std::size_t kFieldCount = 53;

// A column of table "用户数据" and the box (or hidden code label) that shows it in the data manager.
// The same control name denotes the matching box of the design input or performance window.
struct FieldInfo {
  std::string_view column;
  std::string_view control;
};

// In table order; the column names are the store's exact column names.
extern const std::array<FieldInfo, kFieldCount> kFields;

inline constexpr std::string_view kTableName = "用户数据";

// Columns the windows name directly.
inline constexpr std::string_view kNumberColumn = "编号";
inline constexpr std::string_view kNoteColumn = "说明";
inline constexpr std::string_view kMagnetShapeColumn = "磁钢形状";
inline constexpr std::string_view kMagnetMaterialColumn = "磁钢材料";
inline constexpr std::string_view kSlotShapeColumn = "转子槽形";
inline constexpr std::string_view kGradeColumn = "冲片材料";
inline constexpr std::string_view kSheetColumn = "设计计算单";

std::optional<std::size_t> ColumnIndex(std::string_view column);
std::optional<std::size_t> ControlIndex(std::string_view control);

struct DesignRecord {
  std::array<std::string, kFieldCount> texts;  // in the order of kFields

  // By column name ("电压") or by control name ("TxtUn"). An unknown name reads as empty text;
  // Set returns false for it and changes nothing.
  std::string Get(std::string_view column) const;
  bool Set(std::string_view column, std::string_view text);
  std::string GetByControl(std::string_view control) const;
  bool SetByControl(std::string_view control, std::string_view text);

  bool operator==(const DesignRecord&) const = default;
};

}  // namespace tessavar::store
