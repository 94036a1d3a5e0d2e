/*
 * Keeps the design records in an SQLite table and gives them a record-set cursor. rows_ holds the
 * rowids in ascending order as last loaded, and pos_ is an index into it. bof_, eof_, deleted_ and
 * adding_ say whether the cursor is before the first row, past the last, on the slot of a
 * just-deleted row, or on a new record not yet stored. Open checks the file, its permissions and
 * all 53 columns before loading rows. MoveFirst, MoveLast and Requery reload rows_ from the table,
 * while MoveNext, MovePrevious and Find walk the loaded list. Writes run in BEGIN IMMEDIATE
 * transactions, and Fail maps SQLite codes to StoreError kinds with messages.
 */
#include "store/record_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <map>
#include <fstream>
#include <set>
#include <system_error>
#include <unordered_set>

#include "common/atomic_file.h"

namespace tessavar::store {
namespace fs = std::filesystem;

namespace {

// Double quotes let the Chinese table and column names stand as SQL identifiers.
std::string Quoted(std::string_view identifier) {
  return "\"" + std::string(identifier) + "\"";
}

// Built once, in kFields order. So column i of Read and placeholder ?i+1 of Update both match
// texts[i].
const std::string& ColumnList() {
  static const std::string list = [] {
    std::string s;
    for (const FieldInfo& f : kFields) s += (s.empty() ? "" : ", ") + Quoted(f.column);
    return s;
  }();
  return list;
}

const std::string& Table() {
  static const std::string table = Quoted(kTableName);
  return table;
}

std::string Shown(const fs::path& path) { return path.string(); }

StoreError Error(StoreErrorKind kind, std::string message) { return {kind, std::move(message)}; }

// One prepared statement; finalised (and its locks released) when it goes out of scope.
class Statement {
 public:
  // The prepare result is kept in code_. Bind and Step do nothing after an earlier failure, so
  // Step returns the first error that occurred.
  Statement(sqlite3* db, const std::string& sql) {
    code_ = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int code() const { return code_; }
  void Bind(int index, std::string_view text) {
    if (code_ == SQLITE_OK) {
      code_ = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
  void Bind(int index, std::int64_t value) {
    if (code_ == SQLITE_OK) code_ = sqlite3_bind_int64(stmt_, index, value);
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() {
    // A second Step after DONE returns DONE again without stepping.
    if (code_ != SQLITE_OK && code_ != SQLITE_ROW) return code_;
    code_ = sqlite3_step(stmt_);
    return code_;
  }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    // Read by byte count, so a text holding zero bytes is kept whole. A NULL reads as empty text.
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_OK;
};

// Only the result code comes back. Fail takes the message from sqlite3_errmsg.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

fs::path FolderOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  // A bare file name has no parent, so "." makes the access checks test the working folder.
  return folder.empty() ? fs::path(".") : folder;
}

// SQLite's rule for a declared column type: INT first, then CHAR, CLOB or TEXT give TEXT affinity.
bool HasTextAffinity(std::string type) {
  // Upper-cased because SQLite matches the type names in any case. For example, "varchar(50)" has
  // text affinity, while "BIGINT" and "POINT" (which contains INT) do not, and an empty type has
  // none.
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (type.find("INT") != std::string::npos) return false;
  return type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
         type.find("TEXT") != std::string::npos;
}

// Bytes 18 and 19 of an SQLite header are 2 for a WAL database.
bool IsWalFile(const fs::path& path) {
  // Zero-filled, and a file shorter than 20 bytes fails the read, so neither counts as WAL.
  char header[20] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(header, sizeof header) && header[18] == 2 && header[19] == 2;
}

// The path for a file: URI, with the characters a URI reserves written as %XX.
std::string UriPath(const fs::path& path) {
  // Bytes from 0x80 up pass unchanged, so UTF-8 names stay as they are. For example, "/data/a
  // b.mdb" becomes "/data/a%20b.mdb", and "?", "#" and "%" are escaped so they cannot end the
  // path.
  std::string absolute = fs::absolute(path).string(), out;
  for (unsigned char c : absolute) {
    if (std::isalnum(c) || c >= 0x80 || std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

fs::path StorePathIn(const fs::path& folder) {
  std::string text = folder.string();
  // A '/' is added only when missing, and an empty folder gives the bare file name, relative to
  // the working folder.
  if (!text.empty() && text.back() != '/') text += '/';
  return fs::path(text + std::string(kStoreFileName));
}

StoreError CreateEmptyStore(const fs::path& path) {
  std::error_code ec;
  const std::string exists = "文件 " + Shown(path) + " 已经存在，没有改动它。";
  // symlink_status makes a dangling symlink count as an existing file.
  if (fs::exists(fs::symlink_status(path, ec))) return Error(StoreErrorKind::Failed, exists);
  // The empty store is made in memory and its image written in one step beside the path, then
  // linked in only where no file stands: two programs creating the same store at once cannot both
  // succeed, and no half-made file is ever seen at path.
  sqlite3* db = nullptr;
  int code = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Every column is TEXT NOT NULL DEFAULT '', so Open later finds text affinity throughout and no
  // NULLs in new rows.
  std::string sql = "BEGIN; CREATE TABLE " + Table() + " (";
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    sql += (i ? ", " : "") + Quoted(kFields[i].column) + " TEXT NOT NULL DEFAULT ''";
  }
  sql += "); COMMIT;";
  if (code == SQLITE_OK) code = Exec(db, sql.c_str());
  std::string image;
  if (code == SQLITE_OK) {
    sqlite3_int64 size = 0;
    // With flags 0, SQLite allocates a copy of the image, which must be released with
    // sqlite3_free.
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    if (bytes) {
      image.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
      sqlite3_free(bytes);
    } else {
      code = SQLITE_NOMEM;
    }
  }
  // Taken before sqlite3_close, after which the handle's message is gone.
  const std::string detail = code == SQLITE_OK ? std::string() : db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  sqlite3_close(db);
  if (code != SQLITE_OK) {
    return Error(StoreErrorKind::Failed, "无法建立数据库文件 " + Shown(path) + "（" + detail + "）。");
  }
  int error = 0;
  const std::optional<std::string> failure =
      WriteFileAtomically(path.string(), image, ExistingFile::Keep, MessageLanguage::Chinese, &error);
  // A file that appeared between the check above and the write gets the same "already exists"
  // message.
  if (error == EEXIST) return Error(StoreErrorKind::Failed, exists);
  if (failure) {
    return Error(StoreErrorKind::Failed,
                 "无法建立数据库文件 " + Shown(path) + "（" + WriteFailureReason(error, MessageLanguage::Chinese) + "）。");
  }
  return {};
}

DesignRecordStore::~DesignRecordStore() { Close(); }

// Every cursor flag returns to the empty state: before the first row and past the last at once.
// path_ is kept for messages.
void DesignRecordStore::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  rows_.clear();
  pos_ = -1;
  bof_ = eof_ = true;
  deleted_ = adding_ = noMatch_ = readOnly_ = false;
  readOnlyReason_.clear();
}

StoreError DesignRecordStore::Open(const fs::path& path, const OpenOptions& options) {
  // Closing first means a failed open leaves the store closed, not on the previous file.
  Close();
  path_ = path;
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    return Error(StoreErrorKind::Missing, "找不到数据库文件 " + Shown(path) + "。");
  }
  if (!fs::is_regular_file(status)) {
    return Error(StoreErrorKind::NotADatabase, Shown(path) + " 不是数据库文件。");
  }
  if (!std::ifstream(path, std::ios::binary).is_open()) {
    return Error(StoreErrorKind::Unreadable, "无法读取数据库文件 " + Shown(path) + "（没有读取权限）。");
  }
  // Writing needs the file and, for the journal, its folder.
  std::string readOnlyReason;
  // The first reason found wins, in this order: the caller's option, then the file's write
  // permission, then the folder's.
  if (options.readOnly) {
    readOnlyReason = "数据库文件 " + Shown(path) + " 是以只读方式打开的，无法保存修改。";
  } else if (::access(path.c_str(), W_OK) != 0) {
    readOnlyReason = "数据库文件 " + Shown(path) + " 是只读的，无法保存修改。";
  } else if (::access(FolderOf(path).c_str(), W_OK) != 0) {
    readOnlyReason = "数据库文件 " + Shown(path) + " 所在的文件夹是只读的，无法保存修改。";
  }
  const bool readOnly = !readOnlyReason.empty();
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  std::string name = path.string();
  // A WAL store reads through a -shm file beside it; where none can be made, the file is read as
  // it stands (committed pages only live in the -wal file when another program is writing it).
  if (readOnly && IsWalFile(path) && ::access(FolderOf(path).c_str(), W_OK) != 0 &&
      !fs::exists(path.string() + "-wal", ec)) {
    name = "file:" + UriPath(path) + "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  sqlite3* db = nullptr;
  int code = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (code != SQLITE_OK) {
    sqlite3_close(db);
    return Error(StoreErrorKind::Unreadable, "无法打开数据库文件 " + Shown(path) + "。");
  }
  // Extended codes are on, which is why Fail masks the code with 0xff.
  sqlite3_extended_result_codes(db, 1);
  // A negative timeout is clamped to 0, meaning no waiting for locks.
  sqlite3_busy_timeout(db, std::max(0, options.busyTimeoutMs));
  if (options.maxPageCount > 0) {
    // Caps the file's growth. A write past the cap fails with SQLITE_FULL, which Fail reports as
    // DiskFull.
    Exec(db, ("PRAGMA max_page_count=" + std::to_string(options.maxPageCount)).c_str());
  }
  // Set before the schema query so Fail can read sqlite3_errmsg from it.
  db_ = db;
  readOnly_ = readOnly;
  readOnlyReason_ = readOnlyReason;

  std::map<std::string, std::string> columns;  // name -> declared type
  {
    // A missing table gives no rows here, so columns stays empty and is reported as "no 用户数据
    // table" below.
    Statement s(db_, "SELECT name, type FROM pragma_table_info(?1)");
    s.Bind(1, kTableName);
    while ((code = s.Step()) == SQLITE_ROW) columns.emplace(s.Text(0), s.Text(1));
  }
  if (code != SQLITE_DONE) {
    StoreError e = Fail(code, "打开");
    Close();
    return e;
  }
  std::string missing;
  for (const FieldInfo& f : kFields) {
    if (!columns.contains(std::string(f.column))) missing += (missing.empty() ? "" : "、") + std::string(f.column);
  }
  if (columns.empty() || !missing.empty()) {
    Close();
    return Error(StoreErrorKind::NotADatabase,
                 columns.empty() ? Shown(path) + " 中没有“用户数据”表，不是本程序的数据库文件。"
                                 : Shown(path) + " 的“用户数据”表缺少字段：" + missing + "。");
  }
  // The first column without text affinity makes the whole store browse-only, with a reason naming
  // that column and its declared type.
  for (const FieldInfo& f : kFields) {
    const std::string& type = columns.at(std::string(f.column));
    if (HasTextAffinity(type)) continue;
    readOnly_ = true;
    readOnlyReason_ = "数据库文件 " + Shown(path) + " 的字段“" + std::string(f.column) + "”不是文本字段（类型为“" +
                      (type.empty() ? std::string("无") : type) +
                      "”），保存会改变其中的数字，所以只能浏览，不能修改。";
    break;
  }
  if (StoreError e = LoadRows(); !e.ok()) {
    Close();
    return e;
  }
  // An empty store keeps the before-first and past-last state that Close set.
  if (!rows_.empty()) GoTo(0);
  return {};
}

StoreError DesignRecordStore::Fail(int code, std::string_view action) const {
  std::string where = Shown(path_);
  // Masking reduces an extended code to its primary one. For example, 517 (0x205) becomes 5,
  // SQLITE_BUSY.
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Error(StoreErrorKind::Busy, "数据库文件 " + where + " 正被其他程序使用，请稍后再试。");
    case SQLITE_READONLY:
      return Error(StoreErrorKind::ReadOnly, "数据库文件 " + where + " 是只读的，无法" + std::string(action) + "。");
    // The action decides the kind: when reading, a file that cannot be opened is unreadable; when
    // writing, the folder refused the journal.
    case SQLITE_CANTOPEN:
      // Writing needs a journal file beside the store; an unwritable folder refuses it.
      return action == "打开" || action == "读取"
                 ? Error(StoreErrorKind::Unreadable, "无法读取数据库文件 " + where + "。")
                 : Error(StoreErrorKind::ReadOnly, "数据库文件 " + where + " 所在的文件夹是只读的，无法" +
                                                       std::string(action) + "。");
    case SQLITE_NOTADB:
      return Error(StoreErrorKind::NotADatabase, where + " 不是数据库文件。");
    case SQLITE_CORRUPT:
      return Error(StoreErrorKind::NotADatabase, "数据库文件 " + where + " 已损坏。");
    case SQLITE_FULL:
      return Error(StoreErrorKind::DiskFull, "磁盘已满，数据库文件 " + where + " 无法" + std::string(action) + "。");
    default:
      return Error(StoreErrorKind::Failed, "数据库" + std::string(action) + "失败（" +
                                               std::string(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)) + "）。");
  }
}

// rows_ is replaced only after a full read, so a failed reload keeps the previous list and
// positions.
StoreError DesignRecordStore::LoadRows() {
  if (!db_) return Error(StoreErrorKind::NotOpen, "数据库没有打开。");
  std::vector<std::int64_t> rows;
  Statement s(db_, "SELECT rowid FROM " + Table() + " ORDER BY rowid");
  int code;
  while ((code = s.Step()) == SQLITE_ROW) rows.push_back(s.Int(0));
  if (code != SQLITE_DONE) return Fail(code, "读取");
  rows_ = std::move(rows);
  return {};
}

StoreError DesignRecordStore::WriteCheck() const {
  if (!db_) return Error(StoreErrorKind::NotOpen, "数据库没有打开。");
  if (readOnly_) return Error(StoreErrorKind::ReadOnly, readOnlyReason_);
  return {};
}

bool DesignRecordStore::HasCurrent() const {
  // Requires a loaded rowid under the cursor with none of the four flags set. A new record is
  // never "current".
  return db_ && !adding_ && !bof_ && !eof_ && !deleted_ && pos_ >= 0 &&
         pos_ < static_cast<int>(rows_.size());
}

int DesignRecordStore::AbsolutePosition() const { return HasCurrent() ? pos_ : -1; }

// adding_ is left alone here; SetBookmark and RestoreBeforeAdd clear it themselves.
void DesignRecordStore::GoTo(int index) {
  pos_ = index;
  bof_ = eof_ = deleted_ = false;
}

void DesignRecordStore::RestoreBeforeAdd() {
  adding_ = false;
  pos_ = beforeAdd_.pos;
  bof_ = beforeAdd_.bof;
  eof_ = beforeAdd_.eof;
  deleted_ = beforeAdd_.deleted;
  // Update may have appended a row since, so a saved past-the-last position is re-pointed to the
  // new end.
  if (eof_) pos_ = static_cast<int>(rows_.size());
  if (rows_.empty()) bof_ = eof_ = true;
}

static StoreError NoCurrent() { return Error(StoreErrorKind::NoCurrentRecord, "没有当前记录。"); }

// Reloads rows first, so rows added or deleted elsewhere are picked up. With none left, it reports
// no current record.
StoreError DesignRecordStore::MoveFirst() {
  if (adding_) RestoreBeforeAdd();
  if (StoreError e = LoadRows(); !e.ok()) return e;
  if (rows_.empty()) {
    pos_ = -1;
    bof_ = eof_ = true;
    deleted_ = false;
    return NoCurrent();
  }
  GoTo(0);
  return {};
}

StoreError DesignRecordStore::MoveLast() {
  if (adding_) RestoreBeforeAdd();
  if (StoreError e = LoadRows(); !e.ok()) return e;
  if (rows_.empty()) {
    pos_ = -1;
    bof_ = eof_ = true;
    deleted_ = false;
    return NoCurrent();
  }
  GoTo(static_cast<int>(rows_.size()) - 1);
  return {};
}

StoreError DesignRecordStore::MoveNext() {
  if (!db_) return Error(StoreErrorKind::NotOpen, "数据库没有打开。");
  if (adding_) RestoreBeforeAdd();
  if (eof_) return NoCurrent();
  int n = static_cast<int>(rows_.size());
  // After Delete, pos_ already indexes the following row, because erase shifted the list. For
  // example, rows {10,11,12} with 11 deleted become {10,12} at pos_ 1, so the target is 1, rowid
  // 12.
  int target = bof_ ? 0 : deleted_ ? pos_ : pos_ + 1;
  if (target >= n) {
    pos_ = n;
    eof_ = true;
    bof_ = n == 0;
    deleted_ = false;
  } else {
    GoTo(target);
  }
  return {};
}

StoreError DesignRecordStore::MovePrevious() {
  if (!db_) return Error(StoreErrorKind::NotOpen, "数据库没有打开。");
  if (adding_) RestoreBeforeAdd();
  if (bof_) return NoCurrent();
  int n = static_cast<int>(rows_.size());
  // Past the last row, the previous is the last. After a delete, pos_-1 is the row before the
  // deleted one.
  int target = eof_ ? n - 1 : pos_ - 1;
  if (target < 0) {
    pos_ = -1;
    bof_ = true;
    eof_ = n == 0;
    deleted_ = false;
  } else {
    GoTo(target);
  }
  return {};
}

StoreError DesignRecordStore::Requery() {
  if (adding_) RestoreBeforeAdd();
  // Stays on the same rowid if it survived the reload, otherwise goes to the first row.
  std::optional<Bookmark> current = GetBookmark();
  if (StoreError e = LoadRows(); !e.ok()) return e;
  auto it = current ? std::find(rows_.begin(), rows_.end(), *current) : rows_.end();
  if (it != rows_.end()) {
    GoTo(static_cast<int>(it - rows_.begin()));
  } else if (!rows_.empty()) {
    GoTo(0);
  } else {
    pos_ = -1;
    bof_ = eof_ = true;
    deleted_ = false;
  }
  return {};
}

StoreError DesignRecordStore::AddNew() {
  if (StoreError e = WriteCheck(); !e.ok()) return e;
  // The position is saved only on the first AddNew, so a repeated call keeps the one from before
  // any new record.
  if (!adding_) beforeAdd_ = {pos_, bof_, eof_, deleted_};
  adding_ = true;
  return {};
}

void DesignRecordStore::CancelUpdate() {
  if (adding_) RestoreBeforeAdd();
}

StoreError DesignRecordStore::Update(const DesignRecord& record, const DesignRecord* expected) {
  if (StoreError e = WriteCheck(); !e.ok()) return e;
  if (!adding_ && !HasCurrent()) return NoCurrent();
  std::string sql;
  if (adding_) {
    sql = "INSERT INTO " + Table() + " (" + ColumnList() + ") VALUES (";
    // Placeholders ?1 to ?53 follow kFields. The UPDATE form below adds ?54 for the rowid.
    for (std::size_t i = 0; i < kFields.size(); ++i) sql += (i ? ", ?" : "?") + std::to_string(i + 1);
    sql += ")";
  } else {
    sql = "UPDATE " + Table() + " SET ";
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      sql += (i ? ", " : "") + Quoted(kFields[i].column) + " = ?" + std::to_string(i + 1);
    }
    sql += " WHERE rowid = ?" + std::to_string(kFields.size() + 1);
  }
  // IMMEDIATE takes the write lock before the comparison, which the existing comment relies on.
  int code = Exec(db_, "BEGIN IMMEDIATE");
  if (code != SQLITE_OK) return Fail(code, "保存");
  bool gone = false;
  std::int64_t newRow = 0;
  if (expected && !adding_) {
    // Compared inside the write transaction: nobody can write the row between the look and the write.
    DesignRecord now;
    const StoreError read = Read(now);
    if (!read.ok() || now != *expected) {
      // Rolled back before either error is returned, so no lock is left held.
      Exec(db_, "ROLLBACK");
      if (!read.ok()) return read;
      return Error(StoreErrorKind::ChangedElsewhere, "这条记录在读入之后已被其他程序修改。");
    }
  }
  {
    Statement s(db_, sql);
    for (std::size_t i = 0; i < kFields.size(); ++i) s.Bind(static_cast<int>(i + 1), record.texts[i]);
    if (!adding_) s.Bind(static_cast<int>(kFields.size() + 1), rows_[pos_]);
    code = s.Step();
  }
  if (code == SQLITE_DONE) {
    // An UPDATE that changed nothing means the rowid was deleted elsewhere. The transaction is
    // rolled back instead of committed.
    gone = !adding_ && sqlite3_changes(db_) == 0;
    newRow = sqlite3_last_insert_rowid(db_);
    code = gone ? SQLITE_OK : Exec(db_, "COMMIT");
  }
  if (code != SQLITE_DONE && code != SQLITE_OK) {
    StoreError e = Fail(code, "保存");
    // Rolled back only while a transaction is still open on the connection.
    if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    return e;
  }
  if (gone) {
    Exec(db_, "ROLLBACK");
    return Error(StoreErrorKind::RowGone, "这条记录已被其他程序删除。");
  }
  if (adding_) {
    rows_.push_back(newRow);
    // The cursor returns to the row shown before AddNew, not to the new one. SaveRecord moves to
    // the last row to show it.
    RestoreBeforeAdd();
  }
  return {};
}

StoreError DesignRecordStore::Read(DesignRecord& record) const {
  if (!db_) return Error(StoreErrorKind::NotOpen, "数据库没有打开。");
  // A new record reads as 53 empty texts without touching the table.
  if (adding_) {
    record = DesignRecord{};
    return {};
  }
  if (!HasCurrent()) return NoCurrent();
  Statement s(db_, "SELECT " + ColumnList() + " FROM " + Table() + " WHERE rowid = ?1");
  s.Bind(1, rows_[pos_]);
  int code = s.Step();
  // A loaded rowid that the table no longer holds is reported as deleted elsewhere.
  if (code == SQLITE_DONE) return Error(StoreErrorKind::RowGone, "这条记录已被其他程序删除。");
  if (code != SQLITE_ROW) return Fail(code, "读取");
  for (std::size_t i = 0; i < kFields.size(); ++i) record.texts[i] = s.Text(static_cast<int>(i));
  return {};
}

StoreError DesignRecordStore::Delete() {
  if (StoreError e = WriteCheck(); !e.ok()) return e;
  if (!HasCurrent()) return NoCurrent();
  int code = Exec(db_, "BEGIN IMMEDIATE");
  if (code == SQLITE_OK) {
    Statement s(db_, "DELETE FROM " + Table() + " WHERE rowid = ?1");
    s.Bind(1, rows_[pos_]);
    code = s.Step();
  }
  if (code == SQLITE_DONE) code = Exec(db_, "COMMIT");
  if (code != SQLITE_OK) {
    StoreError e = Fail(code, "删除");
    if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    return e;
  }
  // A row another program had deleted already is gone all the same.
  rows_.erase(rows_.begin() + pos_);
  // pos_ now indexes the row after the deleted one, or equals the size when the last row went.
  // HasCurrent is false until the cursor moves.
  deleted_ = true;
  return {};
}

StoreError DesignRecordStore::Find(FindFrom from, std::string_view criteria) {
  CriteriaParse parsed = ParseFindCriteria(criteria);
  if (!parsed.ok()) {
    // Unparsable criteria count as no match as well as an error.
    noMatch_ = true;
    return Error(StoreErrorKind::BadCriteria, parsed.error);
  }
  return Find(from, parsed.conditions);
}

StoreError DesignRecordStore::Find(FindFrom from, const FindCriteria& criteria) {
  // Set first so every early error also reads as no match.
  noMatch_ = true;
  if (!db_) return Error(StoreErrorKind::NotOpen, "数据库没有打开。");
  if (criteria.empty()) return Error(StoreErrorKind::BadCriteria, "查找条件是空的。");
  std::string sql = "SELECT rowid FROM " + Table() + " WHERE ";
  for (std::size_t i = 0; i < criteria.size(); ++i) {
    // A field index past the 53 columns ends the search before any SQL runs.
    if (criteria[i].field >= kFields.size()) return Error(StoreErrorKind::BadCriteria, "查找条件中的字段不存在。");
    // Compared as the text the field shows: a NULL as empty text, a number as its digits.
    sql += (i ? " AND " : "") + ("IFNULL(CAST(" + Quoted(kFields[criteria[i].field].column) + " AS TEXT), '')") +
           " = ?" + std::to_string(i + 1);
  }
  std::unordered_set<std::int64_t> matches;
  {
    Statement s(db_, sql);
    for (std::size_t i = 0; i < criteria.size(); ++i) s.Bind(static_cast<int>(i + 1), criteria[i].value);
    int code;
    while ((code = s.Step()) == SQLITE_ROW) matches.insert(s.Int(0));
    if (code != SQLITE_DONE) return Fail(code, "查找");
  }
  // Left until after the query, so a failed query keeps a pending new record as it was.
  if (adding_) RestoreBeforeAdd();
  int n = static_cast<int>(rows_.size());
  int start = 0, step = 1;
  switch (from) {
    case FindFrom::First: start = 0, step = 1; break;
    case FindFrom::Last: start = n - 1, step = -1; break;
    // For example, with 3 rows at pos_ 1, Next checks only index 2 and Previous only index 0. Past
    // the last row, Next starts at n and checks nothing.
    case FindFrom::Next: start = bof_ ? 0 : eof_ ? n : deleted_ ? pos_ : pos_ + 1, step = 1; break;
    case FindFrom::Previous: start = bof_ ? -1 : eof_ ? n - 1 : pos_ - 1, step = -1; break;
  }
  for (int i = start; i >= 0 && i < n; i += step) {
    if (matches.contains(rows_[i])) {
      GoTo(i);
      noMatch_ = false;
      return {};
    }
  }
  // No match leaves the cursor where it was and still returns no error. Callers read NoMatch.
  return {};
}

StoreError DesignRecordStore::FindFirst(std::string_view c) { return Find(FindFrom::First, c); }
StoreError DesignRecordStore::FindLast(std::string_view c) { return Find(FindFrom::Last, c); }
StoreError DesignRecordStore::FindNext(std::string_view c) { return Find(FindFrom::Next, c); }
StoreError DesignRecordStore::FindPrevious(std::string_view c) { return Find(FindFrom::Previous, c); }
StoreError DesignRecordStore::FindFirst(const FindCriteria& c) { return Find(FindFrom::First, c); }
StoreError DesignRecordStore::FindLast(const FindCriteria& c) { return Find(FindFrom::Last, c); }
StoreError DesignRecordStore::FindNext(const FindCriteria& c) { return Find(FindFrom::Next, c); }
StoreError DesignRecordStore::FindPrevious(const FindCriteria& c) { return Find(FindFrom::Previous, c); }

std::optional<Bookmark> DesignRecordStore::GetBookmark() const {
  // Before the first, past the last, on a deleted slot or on a new record, there is no bookmark.
  if (!HasCurrent()) return std::nullopt;
  return rows_[pos_];
}

StoreError DesignRecordStore::SetBookmark(Bookmark bookmark) {
  if (!db_) return Error(StoreErrorKind::NotOpen, "数据库没有打开。");
  // Searches only the loaded list. A rowid added elsewhere since the last load gives BadBookmark.
  auto it = std::find(rows_.begin(), rows_.end(), bookmark);
  if (it == rows_.end()) return Error(StoreErrorKind::BadBookmark, "书签所指的记录不存在。");
  // A pending new record is dropped without restoring, since the bookmark's row replaces that
  // position.
  adding_ = false;
  GoTo(static_cast<int>(it - rows_.begin()));
  return {};
}

}  // namespace tessavar::store
