// The material grades of stored designs: table "材料牌号" beside "用户数据", one row per design record
// that names a grade, keyed by the record's row number as the calibration factors are. The
// 53-column table is not touched, so a classic store opens as before; the table is made on the
// first save of a grade.
#pragma once

#include <filesystem>
#include <string>

#include "store/record_store.h"

namespace tessavar::store {

inline constexpr std::string_view kGradeTable = "材料牌号";

struct RecordGrades {
  std::string magnet;  // magnet grade of the materials library; "" none
  std::string brush;   // brush grade; "" none
  bool operator==(const RecordGrades&) const = default;
};

// Writes the grades of record `record`; no grade at all removes its row instead (and a store without
// the table is left as it is).
StoreError SaveGrades(const std::filesystem::path& storePath, Bookmark record, const RecordGrades& grades);

// The grades of record `record`; none when it has no row (also when the table is missing).
StoreError LoadGrades(const std::filesystem::path& storePath, Bookmark record, RecordGrades& grades);

}  // namespace tessavar::store
