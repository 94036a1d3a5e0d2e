// RecordModel: the data manager's record state without any window. It owns the store's cursor, the
// flag that the shown record was edited and the keep-changes rule; the data manager, the find
// dialog and saving a design act through it, and the window only shows what it hands over (the
// idea of a widget mapper: the window holds no record state of its own).
//
// Every write that fails ends the action it belongs to: the move, new record, close, find or save
// does not happen, the edited texts stay where they are, the changed flag stays set, and the view
// is told what failed, why, and that the edit is still there. Reads that fail end the action
// silently; they lose nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/design_record.h"
#include "store/find_criteria.h"
#include "store/record_store.h"

namespace tessavar::store {

// The window that shows the current record.
class RecordView {
 public:
  virtual ~RecordView() = default;
  // Puts the texts of record into the bound boxes (this is no edit).
  virtual void ShowRecord(const DesignRecord& record) = 0;
  // The texts the bound boxes hold now.
  virtual DesignRecord EditedRecord() const = 0;
  // The record count or position changed.
  virtual void ShowPosition() = 0;
  // "记录信息要更改吗？": true for Yes (write the edits), false for No (drop them).
  virtual bool AskKeepChanges() = 0;
  // A write failed: message says what failed and why, and that the edit is still on screen.
  virtual void ReportWriteFailure(const std::string& message) = 0;
  // The record was changed by another program since it was shown: true to write the edits over
  // that change, false to write nothing (the edits stay on screen).
  virtual bool AskOverwriteChanged() = 0;
};

// What the user is told when a write fails: the store's reason and that nothing was lost.
std::string WriteFailureMessage(const StoreError& error);

class RecordModel {
 public:
  explicit RecordModel(RecordView& view) : view_(view) {}

  StoreError Open(const std::filesystem::path& path, const OpenOptions& options = {});
  bool IsOpen() const { return store_.IsOpen(); }
  const DesignRecordStore& Store() const { return store_; }
  int RecordCount() const { return store_.RecordCount(); }
  // 0-based; -1 when no stored row is current.
  int Position() const { return store_.AbsolutePosition(); }
  bool IsAdding() const { return store_.IsAdding(); }
  bool HasRecord() const { return store_.HasCurrent() || store_.IsAdding(); }

  // The view calls this when the user (or a program step) changes a bound text.
  void MarkChanged() { changed_ = true; }
  bool Changed() const { return changed_; }

  // The keep-changes rule, before the record is left by a move, a new record or closing: with
  // edits, asks; Yes writes them, No drops them (and a pending new record). False when the write
  // failed: the record must not be left.
  bool LeaveRecord();
  // Before a find or a save of a design leaves the record: edits are written without asking.
  // False when the write failed.
  bool WritePendingEdits();

  enum class Move { First, Previous, Next, Last };
  // The navigation buttons: Previous before the first row stays on the first, Next past the last
  // stays on the last. False when the action ended (a failed write, or no row to show).
  bool MoveTo(Move move);
  // Starts a new, empty record (after the keep-changes rule).
  bool StartNewRecord();
  // Writes the shown texts into the current record (a new record is added) and moves to the last.
  bool SaveRecord();
  // Writes the shown texts into the current record without moving and without reporting a failure
  // (the save of a design says it in its own words). A record another program changed since it
  // was read is not overwritten (ChangedElsewhere).
  StoreError WriteShown();
  // Deletes the current record (the user has confirmed), then shows the last one.
  bool DeleteRecord();

  enum class FindFrom { First, Previous, Next, Last };
  // Failed: the pending edits could not be written (reported to the view) and nothing was searched.
  // ReadFailed: the store could not be searched; FindError() says why.
  enum class FindResult { Found, NoMatch, Failed, ReadFailed };
  // Writes pending edits, then finds. On NoMatch and ReadFailed the current record stays as it was.
  FindResult Find(FindFrom from, const FindCriteria& criteria);
  // Why the last find came out ReadFailed.
  const StoreError& FindError() const { return findError_; }

  // A jump by bookmark (after a find found nothing): pending edits are written first; false when
  // that write fails or the row is gone.
  bool GoTo(Bookmark bookmark);

  // Moves to the last record and back so that the count is complete. False when the store holds
  // no record (or cannot be read).
  bool CompleteCount();

  // Shows the current record (or the empty new one) and the position.
  void ShowCurrent();

 private:
  bool Write();
  // The store's write, refusing to overwrite a change made elsewhere since the row was read.
  StoreError WriteChecked(const DesignRecord& record);

  RecordView& view_;
  DesignRecordStore store_;
  bool changed_ = false;
  StoreError findError_;
  // The shown row and its stored texts as they were read; none while a new record is shown.
  struct ReadRow {
    Bookmark row;
    DesignRecord texts;
  };
  std::optional<ReadRow> read_;
};

}  // namespace tessavar::store
