/*
 * Saves and loads the magnet and brush grade of one design record in a side table of the store.
 * Each call opens its own SQLite connection through Connection, which closes it on every return
 * path and turns the last result code into a StoreError. SaveGrades runs in one BEGIN IMMEDIATE
 * transaction: it creates the table only when there is a grade to write, then replaces the
 * record's row or deletes it, and rolls back on failure. LoadGrades opens read-only and treats a
 * missing table like a missing row, so grades stay empty.
 */
#include "store/grade_table.h"

#include <sqlite3.h>

namespace tessavar::store {

namespace {

constexpr int kBusyTimeoutMs = 5000;  // as long as the record set waits for another program's lock

class Connection {
 public:
  // Opens without SQLITE_OPEN_CREATE, so a missing file fails with SQLITE_CANTOPEN instead of
  // making an empty one. The busy timeout is set only after a successful open.
  Connection(const std::filesystem::path& path, bool write) {
    const int flags = write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (code == SQLITE_OK) sqlite3_busy_timeout(db, kBusyTimeoutMs);
  }
  // Also runs after a failed open, when sqlite3_open_v2 may still have handed out a handle.
  ~Connection() { sqlite3_close(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Extended result codes are not switched on for this connection, so code holds a primary code
  // and compares directly. For example, SQLITE_BUSY gives Busy, and any code not listed gives
  // Failed.
  StoreError Error(const char* action) const {
    const StoreErrorKind kind = code == SQLITE_BUSY       ? StoreErrorKind::Busy
                                : code == SQLITE_READONLY ? StoreErrorKind::ReadOnly
                                : code == SQLITE_CANTOPEN ? StoreErrorKind::Missing
                                : code == SQLITE_NOTADB   ? StoreErrorKind::NotADatabase
                                                          : StoreErrorKind::Failed;
    return StoreError{kind, std::string(action) + "材料牌号失败：" + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code))};
  }

  sqlite3* db = nullptr;
  int code = SQLITE_OK;
};

// Quoted once so the Chinese table name is used as an SQL identifier.
const std::string& TableName() {
  static const std::string name = "\"" + std::string(kGradeTable) + "\"";
  return name;
}

// A missing table comes back from prepare as a plain SQLITE_ERROR, so it is recognised by the
// message text.
bool NoTable(sqlite3* db) { return std::string(sqlite3_errmsg(db)).find("no such table") != std::string::npos; }

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

// The callers below overwrite c.code at each step, so Error always describes the step that failed
// last.
StoreError SaveGrades(const std::filesystem::path& storePath, Bookmark record, const RecordGrades& grades) {
  if (!std::filesystem::exists(storePath)) return StoreError{StoreErrorKind::Missing, "没有找到数据库文件。"};
  // Both grades empty means "no grade": the record's row is deleted instead of written.
  const bool none = grades.magnet.empty() && grades.brush.empty();
  Connection c(storePath, true);
  if (c.code != SQLITE_OK) return c.Error("保存");
  // record is the INTEGER PRIMARY KEY, so INSERT OR REPLACE overwrites an earlier row of the same
  // record rather than adding a second one.
  const std::string create = "CREATE TABLE IF NOT EXISTS " + TableName() + " (record INTEGER PRIMARY KEY, magnet TEXT, brush TEXT)";
  const std::string sql = none ? "DELETE FROM " + TableName() + " WHERE record = ?1"
                               : "INSERT OR REPLACE INTO " + TableName() + " VALUES (?1, ?2, ?3)";
  // Takes the write lock at once, so creating the table and writing the row commit or fail
  // together.
  c.code = sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (c.code != SQLITE_OK) return c.Error("保存");
  // Skipped when deleting, so a store that never had a grade is not given the table.
  if (!none) c.code = sqlite3_exec(c.db, create.c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  if (c.code == SQLITE_OK) c.code = sqlite3_prepare_v2(c.db, sql.c_str(), -1, &stmt, nullptr);
  // Deleting from a table that does not exist has nothing to remove: the open transaction is
  // rolled back and the call counts as success.
  if (c.code != SQLITE_OK && none && NoTable(c.db)) {
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return {};
  }
  if (c.code == SQLITE_OK) {
    sqlite3_bind_int64(stmt, 1, record);
    if (!none) {
      sqlite3_bind_text(stmt, 2, grades.magnet.data(), static_cast<int>(grades.magnet.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt, 3, grades.brush.data(), static_cast<int>(grades.brush.size()), SQLITE_TRANSIENT);
    }
    c.code = sqlite3_step(stmt);
    // DONE is folded into OK so one check below covers prepare, step and commit.
    if (c.code == SQLITE_DONE) c.code = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (c.code == SQLITE_OK) c.code = sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
  if (c.code != SQLITE_OK) {
    // The error is taken before ROLLBACK so its message belongs to the failing step.
    StoreError e = c.Error("保存");
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return e;
  }
  return {};
}

StoreError LoadGrades(const std::filesystem::path& storePath, Bookmark record, RecordGrades& grades) {
  // Reset first, so every failure path leaves both grades empty.
  grades = RecordGrades{};
  if (!std::filesystem::exists(storePath)) return StoreError{StoreErrorKind::Missing, "没有找到数据库文件。"};
  Connection c(storePath, false);
  if (c.code != SQLITE_OK) return c.Error("读取");
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "SELECT magnet, brush FROM " + TableName() + " WHERE record = ?1";
  c.code = sqlite3_prepare_v2(c.db, sql.c_str(), -1, &stmt, nullptr);
  if (c.code != SQLITE_OK) {
    // A store that never had a grade saved has no such table: no record names one.
    const bool noTable = NoTable(c.db);
    sqlite3_finalize(stmt);
    return noTable ? StoreError{} : c.Error("读取");
  }
  sqlite3_bind_int64(stmt, 1, record);
  c.code = sqlite3_step(stmt);
  // At most one row can match, because record is the primary key.
  if (c.code == SQLITE_ROW) {
    grades = RecordGrades{ColumnText(stmt, 0), ColumnText(stmt, 1)};
    c.code = SQLITE_OK;
  } else if (c.code == SQLITE_DONE) {
    c.code = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  // Any other step result, such as a busy lock, becomes an error.
  return c.code == SQLITE_OK ? StoreError{} : c.Error("读取");
}

}  // namespace tessavar::store
