// The calibration factors of stored designs: table "校准系数" beside "用户数据", one row per design
// record, keyed by the record's row number (the bookmark of the record set). The 53-column table
// is not touched, so a classic store opens as before; the table is made on the first save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/calc_model.h"
#include "engine/calibration.h"
#include "store/record_store.h"

namespace tessavar::store {

inline constexpr std::string_view kCalibrationTable = "校准系数";

// Writes the factors of record `record`; factors all at their defaults remove its row instead (and a
// store without the table is left as it is).
StoreError SaveCalibration(const std::filesystem::path& storePath, Bookmark record, const CalibrationFactors& f);

// The factors of record `record`; the defaults when it has none (also when the table is missing).
StoreError LoadCalibration(const std::filesystem::path& storePath, Bookmark record, CalibrationFactors& f);

// The calculation model of stored designs: table "计算模型" beside "用户数据" and "校准系数", one row
// (record, model name) per design not in the classic model; a design without a row is classic.
inline constexpr std::string_view kModelTable = "计算模型";

// Writes the model of record `record`; the classic model removes its row instead (and a store
// without the table is left as it is).
StoreError SaveModel(const std::filesystem::path& storePath, Bookmark record, CalcModel model);

// The model of record `record`; classic when it has no row (also when the table is missing).
StoreError LoadModel(const std::filesystem::path& storePath, Bookmark record, CalcModel& model);

// The row number of the last record of "用户数据" (the one a save has just added); none when empty.
std::optional<Bookmark> LastRecord(const std::filesystem::path& storePath);

}  // namespace tessavar::store
