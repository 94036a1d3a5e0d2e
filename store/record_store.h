// DesignRecordStore: the record set of the design store "vokt.mdb" (an SQLite file), table
// "用户数据", one current row at a time, with the moves, finds and bookmarks of the data manager.
//
// The file is opened shared: other programs may have it open too. Every write is one transaction
// (BEGIN IMMEDIATE ... COMMIT); a lock held by another program is waited for up to the busy
// timeout. The journal is SQLite's rollback journal (journal_mode=DELETE, synchronous=FULL): a
// program killed in the middle of a write leaves a hot journal that the next opener rolls back,
// so the file always reads as it stood after the last finished write. (WAL would need the -shm
// file beside it even for reading, which a read-only folder cannot give.)
//
// The record set keeps the row ids of the table in table order (insertion order). MoveFirst,
// MoveLast and Requery read them afresh, so rows added or deleted by another program appear there;
// the texts of the current row are always read from the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/design_record.h"
#include "store/find_criteria.h"

struct sqlite3;

namespace tessavar::store {

inline constexpr std::string_view kStoreFileName = "vokt.mdb";

// The data manager's top row while no store is open; the two texts read as one notice.
inline constexpr std::string_view kStoreMissingNotice1 = "没有找到数据库，请";
inline constexpr std::string_view kStoreMissingNotice2 = "把vokt.mdb 文件与程序放在同一目录下!";
// What saving a design says when the store cannot take the record.
inline constexpr std::string_view kSaveFailedMessage = "保存失败，请与作者联系。";
// What a find says when nothing matched (also when no store is open).
inline constexpr std::string_view kNoMatchMessage = "没有符合的数据!";

enum class StoreErrorKind {
  None,
  NotOpen,          // no store is open
  Missing,          // the file does not exist
  Unreadable,       // the file exists but cannot be read
  NotADatabase,     // not an SQLite file, or one without table "用户数据" and its 53 columns
  ReadOnly,         // the file (or its folder, for the journal) cannot be written, or the table's
                    // columns are not all text columns: browsing only
  DiskFull,         // the disk (or the file's size limit) has no room for the write
  Busy,             // another program holds the file locked beyond the busy timeout
  NoCurrentRecord,  // before the first or after the last row, or on a deleted row
  RowGone,          // the current row was deleted by another program
  ChangedElsewhere, // the current row no longer holds what it held when it was read
  BadBookmark,      // the bookmark names no row of the record set
  BadCriteria,      // the find criteria cannot be read
  Failed,           // any other failure of the storage engine
};

// The outcome of a store operation: ok(), or the kind of failure with a message for the user.
struct [[nodiscard]] StoreError {
  StoreErrorKind kind = StoreErrorKind::None;
  std::string message;  // Chinese, ready for a message box

  bool ok() const { return kind == StoreErrorKind::None; }
};

// "vokt.mdb" in the given folder, with exactly one separator between folder and name.
std::filesystem::path StorePathIn(const std::filesystem::path& folder);

// Creates an empty store (table "用户数据", 53 empty-text columns). Refuses to touch an existing
// file. Only the tool tessavar-mkstore and tests call this; the program never creates a store.
StoreError CreateEmptyStore(const std::filesystem::path& path);

using Bookmark = std::int64_t;

struct OpenOptions {
  int busyTimeoutMs = 5000;
  bool readOnly = false;  // open for browsing only: every write then fails with ReadOnly
  // Largest size the file may grow to, in database pages (0: as large as the disk allows). A write
  // that needs more fails as on a full disk.
  int maxPageCount = 0;
};

class DesignRecordStore {
 public:
  DesignRecordStore() = default;
  ~DesignRecordStore();
  DesignRecordStore(const DesignRecordStore&) = delete;
  DesignRecordStore& operator=(const DesignRecordStore&) = delete;

  // Opens an existing store, positioned on the first row (BOF and EOF both true when empty).
  // Never creates a file. A read-only file, a file in a read-only folder and a table whose columns
  // are not all text columns open for browsing; IsReadOnly() then says so and ReadOnlyReason()
  // gives the message every write is refused with.
  StoreError Open(const std::filesystem::path& path, const OpenOptions& options = {});
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  bool IsReadOnly() const { return readOnly_; }
  const std::string& ReadOnlyReason() const { return readOnlyReason_; }
  const std::filesystem::path& Path() const { return path_; }

  int RecordCount() const { return static_cast<int>(rows_.size()); }
  // 0-based position of the current row; -1 when there is none (BOF, EOF, a new or deleted row).
  int AbsolutePosition() const;
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool HasCurrent() const;

  // MoveFirst/MoveLast re-read the rows; on an empty table they set BOF and EOF and report
  // NoCurrentRecord. MoveNext past the last row sets EOF, MovePrevious before the first sets
  // BOF; moving further from EOF or BOF reports NoCurrentRecord. After Delete, MoveNext goes to
  // the row that followed the deleted one and MovePrevious to the one before it.
  // A move (or find, or bookmark jump) while a new row is pending drops that row, then moves
  // from the row that was current before AddNew.
  StoreError MoveFirst();
  StoreError MoveLast();
  StoreError MoveNext();
  StoreError MovePrevious();
  // Re-reads the rows and stays on the current row if it still exists, else goes to the first.
  StoreError Requery();

  // Starts a new, empty row; it exists only once Update writes it.
  StoreError AddNew();
  bool IsAdding() const { return adding_; }
  // Drops the pending new row; the row current before AddNew is current again.
  void CancelUpdate();
  // Writes all 53 texts into the current row, or adds the pending new row as the last row of the
  // table; after an add the row current before AddNew is current again (move to the last row to
  // show the new one). With expected (the texts as they were read), a current row that holds
  // anything else by now (another program wrote it) is left as it is: ChangedElsewhere.
  StoreError Update(const DesignRecord& record, const DesignRecord* expected = nullptr);
  // The texts of the current row (all empty while a new row is pending).
  StoreError Read(DesignRecord& record) const;
  // Removes the current row at once. No row is current afterwards until the next move.
  StoreError Delete();

  // Finds the first, last, next (after the current row) or previous (before it) row meeting the
  // criteria: every condition's field reads exactly as its value (a NULL field reads as empty
  // text, a number as the text it shows). On success that row is current and NoMatch() is false; when no row matches, or the
  // criteria cannot be read, NoMatch() is true and the current row stays as it was.
  StoreError FindFirst(std::string_view criteria);
  StoreError FindLast(std::string_view criteria);
  StoreError FindNext(std::string_view criteria);
  StoreError FindPrevious(std::string_view criteria);
  StoreError FindFirst(const FindCriteria& criteria);
  StoreError FindLast(const FindCriteria& criteria);
  StoreError FindNext(const FindCriteria& criteria);
  StoreError FindPrevious(const FindCriteria& criteria);
  bool NoMatch() const { return noMatch_; }

  // A token for the current row (none when no row is current); setting it makes that row current.
  std::optional<Bookmark> GetBookmark() const;
  StoreError SetBookmark(Bookmark bookmark);

 private:
  enum class FindFrom { First, Last, Next, Previous };
  StoreError Find(FindFrom from, std::string_view criteria);
  StoreError Find(FindFrom from, const FindCriteria& criteria);
  StoreError LoadRows();
  StoreError WriteCheck() const;
  StoreError Fail(int code, std::string_view action) const;
  void GoTo(int index);
  void RestoreBeforeAdd();

  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  bool readOnly_ = false;
  std::string readOnlyReason_;
  std::vector<std::int64_t> rows_;  // row ids in table order
  int pos_ = -1;                    // index of the current row; after Delete, of the row that followed
  bool bof_ = true;
  bool eof_ = true;
  bool deleted_ = false;            // the current row was deleted
  bool noMatch_ = false;
  bool adding_ = false;
  struct Saved { int pos; bool bof, eof, deleted; } beforeAdd_{-1, true, true, false};
};

}  // namespace tessavar::store
