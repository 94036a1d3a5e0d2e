/*
 * Carries out the data manager's record actions on a DesignRecordStore and hands what to show to a
 * RecordView. Every action that leaves the shown record first runs LeaveRecord or
 * WritePendingEdits, and every write goes through WriteChecked. WriteChecked passes the texts last
 * read for the row, so the store refuses a row changed elsewhere. read_ holds that row and its
 * texts: ShowCurrent refreshes it and clears changed_ after each successful read, and a successful
 * write of a stored row replaces it with the written texts.
 */
#include "store/record_model.h"

#include <optional>

namespace tessavar::store {

std::string WriteFailureMessage(const StoreError& error) {
  return "记录没有保存：" + error.message + "\n修改的内容仍在窗口中，没有丢失；可以稍后再保存。";
}

// Clears the edit flag and the read texts before opening, so nothing from a previously open store
// is compared or written. Nothing is shown until ShowCurrent is called.
StoreError RecordModel::Open(const std::filesystem::path& path, const OpenOptions& options) {
  changed_ = false;
  read_.reset();
  return store_.Open(path, options);
}

// Expected texts are passed only when read_ belongs to the current stored row. A new record, or a
// write after read_ was reset, goes unchecked. On success read_ becomes the written texts, so the
// next save compares against what is now stored.
StoreError RecordModel::WriteChecked(const DesignRecord& record) {
  const std::optional<Bookmark> row = store_.GetBookmark();
  const bool known = !store_.IsAdding() && read_ && row && read_->row == *row;
  StoreError error = store_.Update(record, known ? &read_->texts : nullptr);
  if (error.ok() && row && !store_.IsAdding()) read_ = ReadRow{*row, record};
  return error;
}

bool RecordModel::Write() {
  const DesignRecord edited = view_.EditedRecord();
  StoreError error = WriteChecked(edited);
  // Only ChangedElsewhere gets a second chance. Every other error goes straight to the report
  // below.
  if (error.kind == StoreErrorKind::ChangedElsewhere) {
    // A lost update is the user's choice only: overwrite, or keep the edits on screen unwritten.
    if (!view_.AskOverwriteChanged()) return false;
    // Without read_, the second WriteChecked passes no expected texts and so overwrites the other
    // program's change.
    read_.reset();
    error = WriteChecked(edited);
  }
  // Reached also when the overwrite itself fails. changed_ stays set so the edits are still
  // treated as unsaved.
  if (!error.ok()) {
    view_.ReportWriteFailure(WriteFailureMessage(error));
    return false;
  }
  changed_ = false;
  return true;
}

// Answering No to a pending new record cancels it, so the store returns to the row shown before
// AddNew. Answering No on a stored row simply leaves it unwritten.
bool RecordModel::LeaveRecord() {
  if (store_.IsOpen() && changed_ && HasRecord()) {
    if (view_.AskKeepChanges()) {
      if (!Write()) return false;
    } else if (store_.IsAdding()) {
      store_.CancelUpdate();
    }
  }
  // Cleared on every path that returns true, so the next record starts unedited.
  changed_ = false;
  view_.ShowPosition();
  return true;
}

// Same as LeaveRecord but never asks: the edits are always written.
bool RecordModel::WritePendingEdits() {
  if (store_.IsOpen() && changed_ && HasRecord() && !Write()) return false;
  changed_ = false;
  return true;
}

bool RecordModel::MoveTo(Move move) {
  if (!store_.IsOpen() || !LeaveRecord()) return false;
  StoreError error;
  switch (move) {
    case Move::First: error = store_.MoveFirst(); break;
    case Move::Last: error = store_.MoveLast(); break;
    case Move::Previous:
      error = store_.MovePrevious();
      // MovePrevious on the first row leaves the cursor before the first, so MoveFirst brings it
      // back. For example, with 3 rows at index 0, MovePrevious gives position -1 and bof, and
      // MoveFirst returns to index 0.
      if (store_.Bof() && !store_.MoveFirst().ok()) return false;
      break;
    case Move::Next:
      error = store_.MoveNext();
      if (store_.Eof() && !store_.MoveLast().ok()) return false;
      break;
  }
  // A failed move that still leaves a current row shows that row. The action ends only when the
  // move failed and no row is current.
  if (!error.ok() && !store_.HasCurrent()) return false;
  ShowCurrent();
  return true;
}

bool RecordModel::StartNewRecord() {
  if (!store_.IsOpen() || !LeaveRecord()) return false;
  // AddNew is refused on a read-only store, so no empty record is shown there.
  if (!store_.AddNew().ok()) return false;
  ShowCurrent();
  return true;
}

// Clears changed_ only on success. The caller reports the error in its own words.
StoreError RecordModel::WriteShown() {
  StoreError error = WriteChecked(view_.EditedRecord());
  if (error.ok()) changed_ = false;
  return error;
}

bool RecordModel::SaveRecord() {
  if (!store_.IsOpen() || !Write()) return false;
  // MoveLast reloads the rows, so a record just added (appended at the end) becomes the one shown.
  if (!store_.MoveLast().ok()) return false;
  ShowCurrent();
  return true;
}

// The view is expected to have asked for confirmation, so no keep-changes question is put here.
bool RecordModel::DeleteRecord() {
  if (!store_.IsOpen() || !store_.HasCurrent()) return false;
  const StoreError error = store_.Delete();
  if (!error.ok()) {
    // The record is still there, edits and all.
    view_.ReportWriteFailure("记录没有删除：" + error.message);
    return false;
  }
  // Edits of the deleted record are dropped with it.
  changed_ = false;
  if (!store_.MoveLast().ok()) (void)store_.MoveLast();  // once more, as the navigator does
  ShowCurrent();
  return true;
}

RecordModel::FindResult RecordModel::Find(FindFrom from, const FindCriteria& criteria) {
  if (!store_.IsOpen()) return FindResult::NoMatch;
  if (!WritePendingEdits()) return FindResult::Failed;
  StoreError error;
  switch (from) {
    case FindFrom::First: error = store_.FindFirst(criteria); break;
    case FindFrom::Previous: error = store_.FindPrevious(criteria); break;
    case FindFrom::Next: error = store_.FindNext(criteria); break;
    case FindFrom::Last: error = store_.FindLast(criteria); break;
  }
  // Stored on success too, where it holds an ok error.
  findError_ = error;
  if (!error.ok()) return FindResult::ReadFailed;
  if (store_.NoMatch()) return FindResult::NoMatch;
  ShowCurrent();
  return FindResult::Found;
}

bool RecordModel::GoTo(Bookmark bookmark) {
  if (!store_.IsOpen() || !WritePendingEdits()) return false;
  if (!store_.SetBookmark(bookmark).ok()) return false;
  ShowCurrent();
  return true;
}

// MoveLast reloads the row list from the table, which is what makes RecordCount complete. The
// cursor is then put back on the row it was on.
bool RecordModel::CompleteCount() {
  if (!store_.IsOpen()) return false;
  if (store_.RecordCount() == 0 && !store_.HasCurrent()) return false;
  // A new record has no bookmark to return to, so the count is left as it is.
  if (store_.IsAdding()) return true;  // the boxes keep what they show, edits included
  const std::optional<Bookmark> mark = store_.GetBookmark();
  // With no bookmark (before the first or past the last row) or a failed reload, the cursor stays
  // where it is and the call still reports true.
  if (!mark || !store_.MoveLast().ok()) return true;
  (void)store_.SetBookmark(*mark);  // a row another program deleted meanwhile stays left
  // After the reload, a store that is now empty gives false.
  return store_.RecordCount() > 0;
}

// A failed read leaves the boxes, changed_ and read_ as they were. Only the position is refreshed.
void RecordModel::ShowCurrent() {
  if (!store_.IsOpen()) return;
  if (HasRecord()) {
    DesignRecord record;
    if (store_.Read(record).ok()) {
      view_.ShowRecord(record);
      changed_ = false;
      read_.reset();
      // Only a stored row gets read_. A new record reads as empty texts and has nothing to compare
      // against.
      if (const std::optional<Bookmark> row = store_.GetBookmark(); row && !store_.IsAdding())
        read_ = ReadRow{*row, record};
    }
  }
  view_.ShowPosition();
}

}  // namespace tessavar::store
