/*
 * Reads and writes side data for design records in two optional SQLite tables beside the main
 * record table: calibration factors and the calculation model. Each save opens its own connection
 * and takes an immediate transaction. It creates the table only for a non-default value, then
 * replaces or deletes that record's row, so a default value means there is no row. Each load opens
 * the store read-only and treats a missing table or a missing row as the defaults. LastRecord
 * reads the highest rowid of the main table.
 */
#include "store/calibration_table.h"

#include <sqlite3.h>

#include <string>

namespace tessavar::store {

namespace {

// A connection waits up to 5 seconds for a lock held by another connection before the call returns
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;  // as long as the record set waits for another program's lock

// Opens the file in the mode asked for, keeps the latest result code in `code` and closes the
// handle on destruction. Copying is deleted because two copies would both close the same handle.
class Connection {
 public:
  Connection(const std::filesystem::path& path, bool write) {
    // The flags carry no SQLITE_OPEN_CREATE, so a missing file fails to open instead of being
    // created.
    const int flags = write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (code == SQLITE_OK) sqlite3_busy_timeout(db, kBusyTimeoutMs);
  }
  ~Connection() { sqlite3_close(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Maps the latest result code to an error kind and joins the action, the subject and SQLite's
  // own message. With a handle the message comes from the handle; without one it is the generic
  // text for the code.
  StoreError Error(const char* action, const char* subject = "校准系数") const {
    const StoreErrorKind kind = code == SQLITE_BUSY            ? StoreErrorKind::Busy
                                : code == SQLITE_READONLY      ? StoreErrorKind::ReadOnly
                                : code == SQLITE_CANTOPEN      ? StoreErrorKind::Missing
                                : code == SQLITE_NOTADB        ? StoreErrorKind::NotADatabase
                                                               : StoreErrorKind::Failed;
    return StoreError{kind, std::string(action) + subject + "失败：" + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code))};
  }

  sqlite3* db = nullptr;
  int code = SQLITE_OK;
};

const std::string& TableName() {
  // The name is quoted once, on the first call, so the non-ASCII name serves as an identifier in
  // every statement.
  static const std::string name = "\"" + std::string(kCalibrationTable) + "\"";
  return name;
}

// A missing table shows up only as a generic prepare error, so it is recognised by the text of the
// message.
bool NoTable(sqlite3* db) { return std::string(sqlite3_errmsg(db)).find("no such table") != std::string::npos; }

}  // namespace

StoreError SaveCalibration(const std::filesystem::path& storePath, Bookmark record, const CalibrationFactors& f) {
  // This check comes first because the connection never creates the file.
  if (!std::filesystem::exists(storePath)) return StoreError{StoreErrorKind::Missing, "没有找到数据库文件。"};
  Connection c(storePath, true);
  if (c.code != SQLITE_OK) return c.Error("保存");
  const std::string create = "CREATE TABLE IF NOT EXISTS " + TableName() +
                             " (record INTEGER PRIMARY KEY, phi REAL, ct REAL, r REAL, ujb REAL, p0 REAL)";
  // Default factors delete the record's row. Any other factors replace the whole row with all five
  // values.
  const std::string sql = f.IsDefault() ? "DELETE FROM " + TableName() + " WHERE record = ?1"
                                        : "INSERT OR REPLACE INTO " + TableName() + " VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
  // BEGIN IMMEDIATE takes the write lock up front, so creating the table and writing the row
  // commit together or not at all. A lock held elsewhere shows up here as Busy once the timeout
  // runs out.
  c.code = sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (c.code != SQLITE_OK) return c.Error("保存");
  // Defaults on a store that never had factors: nothing to remove, and the table is not made.
  if (!f.IsDefault()) c.code = sqlite3_exec(c.db, create.c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  if (c.code == SQLITE_OK) c.code = sqlite3_prepare_v2(c.db, sql.c_str(), -1, &stmt, nullptr);
  // A delete on a table that was never made rolls back the empty transaction and reports success,
  // so the store is left untouched.
  if (c.code != SQLITE_OK && f.IsDefault() && NoTable(c.db)) {
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return {};
  }
  if (c.code == SQLITE_OK) {
    sqlite3_bind_int64(stmt, 1, record);
    if (!f.IsDefault()) {
      // Parameters 2 to 6 take factors 0 to 4 in FactorByIndex order. LoadCalibration reads the
      // columns back in the same order.
      for (int i = 0; i < 5; ++i) sqlite3_bind_double(stmt, i + 2, FactorByIndex(f, static_cast<std::size_t>(i)));
    }
    c.code = sqlite3_step(stmt);
    // SQLITE_DONE is the only success of a write step. It is mapped to OK so one check covers both
    // the step and the commit.
    if (c.code == SQLITE_DONE) c.code = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (c.code == SQLITE_OK) c.code = sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
  if (c.code != SQLITE_OK) {
    // The error is built before the rollback so that it reports the step that failed rather than
    // the ROLLBACK.
    StoreError e = c.Error("保存");
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return e;
  }
  return {};
}

StoreError LoadCalibration(const std::filesystem::path& storePath, Bookmark record, CalibrationFactors& f) {
  // f is reset first so that every failure path leaves the defaults in it.
  f = CalibrationFactors{};
  if (!std::filesystem::exists(storePath)) return StoreError{StoreErrorKind::Missing, "没有找到数据库文件。"};
  Connection c(storePath, false);
  if (c.code != SQLITE_OK) return c.Error("读取");
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "SELECT phi, ct, r, ujb, p0 FROM " + TableName() + " WHERE record = ?1";
  c.code = sqlite3_prepare_v2(c.db, sql.c_str(), -1, &stmt, nullptr);
  if (c.code != SQLITE_OK) {
    // A store that never had factors saved has no such table: every record has the defaults.
    const bool noTable = NoTable(c.db);
    sqlite3_finalize(stmt);
    return noTable ? StoreError{} : c.Error("读取");
  }
  sqlite3_bind_int64(stmt, 1, record);
  c.code = sqlite3_step(stmt);
  // record is the primary key, so there is at most one row. Only a fetched row replaces f; DONE
  // keeps the defaults.
  if (c.code == SQLITE_ROW) {
    CalibrationFactors read;
    for (int i = 0; i < 5; ++i) FactorByIndex(read, static_cast<std::size_t>(i)) = sqlite3_column_double(stmt, i);
    f = read;
    c.code = SQLITE_OK;
  } else if (c.code == SQLITE_DONE) {
    c.code = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return c.code == SQLITE_OK ? StoreError{} : c.Error("读取");
}

// Follows the same steps as SaveCalibration, with the classic model in the place of the default
// factors.
StoreError SaveModel(const std::filesystem::path& storePath, Bookmark record, CalcModel model) {
  if (!std::filesystem::exists(storePath)) return StoreError{StoreErrorKind::Missing, "没有找到数据库文件。"};
  constexpr const char* kSubject = "计算模型";
  Connection c(storePath, true);
  if (c.code != SQLITE_OK) return c.Error("保存", kSubject);
  const std::string table = "\"" + std::string(kModelTable) + "\"";
  const bool classic = model == CalcModel::Classic;
  const std::string sql = classic ? "DELETE FROM " + table + " WHERE record = ?1"
                                  : "INSERT OR REPLACE INTO " + table + " VALUES (?1, ?2)";
  c.code = sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (c.code != SQLITE_OK) return c.Error("保存", kSubject);
  // The classic model on a store that never had another: nothing to remove, no table made.
  if (!classic) {
    const std::string create = "CREATE TABLE IF NOT EXISTS " + table + " (record INTEGER PRIMARY KEY, model TEXT)";
    c.code = sqlite3_exec(c.db, create.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_stmt* stmt = nullptr;
  if (c.code == SQLITE_OK) c.code = sqlite3_prepare_v2(c.db, sql.c_str(), -1, &stmt, nullptr);
  if (c.code != SQLITE_OK && classic && NoTable(c.db)) {
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return {};
  }
  if (c.code == SQLITE_OK) {
    sqlite3_bind_int64(stmt, 1, record);
    const std::string_view name = ModelName(model);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the bound value does not rely on the view's
    // storage.
    if (!classic) sqlite3_bind_text(stmt, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    c.code = sqlite3_step(stmt);
    if (c.code == SQLITE_DONE) c.code = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (c.code == SQLITE_OK) c.code = sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
  if (c.code != SQLITE_OK) {
    StoreError e = c.Error("保存", kSubject);
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return e;
  }
  return {};
}

StoreError LoadModel(const std::filesystem::path& storePath, Bookmark record, CalcModel& model) {
  model = CalcModel::Classic;
  if (!std::filesystem::exists(storePath)) return StoreError{StoreErrorKind::Missing, "没有找到数据库文件。"};
  constexpr const char* kSubject = "计算模型";
  Connection c(storePath, false);
  if (c.code != SQLITE_OK) return c.Error("读取", kSubject);
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "SELECT model FROM \"" + std::string(kModelTable) + "\" WHERE record = ?1";
  c.code = sqlite3_prepare_v2(c.db, sql.c_str(), -1, &stmt, nullptr);
  if (c.code != SQLITE_OK) {
    const bool noTable = NoTable(c.db);  // no design of the store was ever saved in another model
    sqlite3_finalize(stmt);
    return noTable ? StoreError{} : c.Error("读取", kSubject);
  }
  sqlite3_bind_int64(stmt, 1, record);
  c.code = sqlite3_step(stmt);
  if (c.code == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    // A NULL cell becomes an empty name and goes through the same lookup.
    const std::string name = text ? reinterpret_cast<const char*>(text) : "";
    // A name this program does not know (written by a later version) reads as the classic model.
    model = ModelOfName(name).value_or(CalcModel::Classic);
    c.code = SQLITE_OK;
  } else if (c.code == SQLITE_DONE) {
    c.code = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return c.code == SQLITE_OK ? StoreError{} : c.Error("读取", kSubject);
}

// Returns none on a failed open, prepare or step as well as on an empty table, so callers cannot
// tell these cases apart.
std::optional<Bookmark> LastRecord(const std::filesystem::path& storePath) {
  if (!std::filesystem::exists(storePath)) return std::nullopt;
  Connection c(storePath, false);
  if (c.code != SQLITE_OK) return std::nullopt;
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "SELECT max(rowid) FROM \"用户数据\"";
  std::optional<Bookmark> last;
  // max() over an empty table still yields one row that holds NULL, so the column type is checked
  // before the value is read.
  if (sqlite3_prepare_v2(c.db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW &&
      sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
    last = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return last;
}

}  // namespace tessavar::store
