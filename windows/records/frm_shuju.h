// FrmShuju: the data manager ("数据管理器"). Browses the design store one record at a time through
// the navigator Data1, edits a record in place, adds and deletes records, and copies a record back
// into the design windows for a new run ("重算(&N)").
//
// The window shows the input window's frames (InputFrames) on its first two tabs, the number and
// note on the first, the performance fields and the sheet on the third. Every box, the editable
// grade list and the three hidden code labels are bound to the fields of the current record.
// The record state (cursor, changed flag, keep-changes rule) lives in the record model beneath the
// window; the window shows what the model hands it and asks the user what the model needs asked.
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <string_view>

#include "windows/design/key_filters.h"
#include "windows/records/record_binding.h"
#include "store/record_model.h"
#include "store/record_store.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRect;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace tessavar {

class Dialogs;
class FrmInData;
class FrmVice;
class InputFrames;

// The design windows as the data manager needs them; the workbench that owns them implements this.
class DesignWindowsAccess {
 public:
  virtual ~DesignWindowsAccess() = default;
  // Unloads the input window (its texts are dropped), loads it again and returns it.
  virtual FrmInData& ReloadInputWindow() = 0;
  // The performance window, loaded first when it is not loaded.
  virtual FrmVice& PerformanceWindow() = 0;
  virtual void ShowInputWindow() = 0;
};

class FrmShuju : public QWidget, private store::RecordView {
  Q_OBJECT

 public:
  // Loads the window (not shown) and opens the store at storePath; an open failure is reported
  // through dialogs in the store's own words, and the top row keeps the store-not-found notice.
  // A store that opens read-only says why once, at load.
  FrmShuju(Dialogs& dialogs, const std::filesystem::path& storePath, DesignWindowsAccess* designWindows = nullptr,
           QWidget* parent = nullptr, const store::OpenOptions& options = {});
  ~FrmShuju() override;

  // Bound boxes by control name: the 42 frame boxes, TxtBianHao, Txtujb, TxtBing, TxtDm, TxtWs.
  QLineEdit* Box(std::string_view name) const;
  QRadioButton* Option(std::string_view name) const;
  // LblCiXing, LblCiCai or LblCao.
  QLabel* CodeLabel(std::string_view name) const;
  QComboBox* GradeList() const;
  QPlainTextEdit* NoteBox() const { return note_; }
  QPlainTextEdit* SheetBox() const { return sheet_; }
  QLabel* CountLabel() const { return count_; }
  QLabel* PositionLabel() const { return position_; }
  QLabel* WarningLabel() const;
  QTabWidget* Tabs() const { return tabs_; }
  // Cmd1(0) … Cmd1(6), Command1, Command2, Command3, Command7.
  QPushButton* Button(const QString& name) const;
  RecordBinding& Binding() { return binding_; }

  store::RecordModel& Model() { return model_; }
  const store::DesignRecordStore& Store() const { return model_.Store(); }
  bool StoreOpen() const { return model_.IsOpen(); }

  // Activation steps: run each time the window becomes the program's active window.
  void Activate();
  // Count and position texts in the top row, and the buttons that need records.
  void ShowPosition() override;

  // The buttons.
  void MoveFirst();
  void MovePrevious();
  void MoveNext();
  void MoveLast();
  void AddRecord();
  void SaveRecord();
  void DeleteRecord();
  void RecalculateFromRecord();

  // Starts a new record for a save (the keep-changes question runs first); false when the store
  // cannot start one or the edits of the record left could not be written.
  bool StartNewRecord() { return model_.StartNewRecord(); }
  // A box or code label text put in by a program step (counts as an edit of the record).
  void SetSheetText(const QString& text);
  void SelectOption(std::string_view name);

 signals:
  void findDialogRequested();  // "按条件查找(&O)"
  void closeRequested();       // "关闭(&C)": the owner unloads this window, then the find dialog
  void unloading();            // the window is being unloaded (it deletes itself afterwards)
  void statusHint(const QString& hint);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTopRow();
  void BuildTabs();
  void BuildNumberAndNote(QWidget* page);
  void BuildInputFrames(QWidget* first, QWidget* second);
  void BuildResultsTab(QWidget* page);
  static QLabel* TabLabel(const QString& text, QWidget* page, int left, int top);
  // A bound box of this window's own (not of the input frames); left, top, width, height in pixels.
  QLineEdit* OwnBox(const char* name, QWidget* parent, const QRect& geometry, KeyFilterKind keys,
                    const QString& accessible);
  void BuildButtons();
  void Bind();
  void Load(const std::filesystem::path& storePath, const store::OpenOptions& options);
  void SetCode(QLabel* label, const QString& text);
  void ReactToOption(QRadioButton* option);
  bool ActivationFromOwnDialog() const;

  // RecordView
  void ShowRecord(const store::DesignRecord& record) override;
  store::DesignRecord EditedRecord() const override;
  bool AskKeepChanges() override;
  void ReportWriteFailure(const std::string& message) override;
  bool AskOverwriteChanged() override;

  Dialogs& dialogs_;
  DesignWindowsAccess* designWindows_;
  RecordBinding binding_;
  store::RecordModel model_{*this};
  std::unique_ptr<InputFrames> frames_;
  QTabWidget* tabs_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* position_ = nullptr;
  QLineEdit* number_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QPlainTextEdit* sheet_ = nullptr;
  QLabel* codeShape_ = nullptr;
  QLabel* codeMaterial_ = nullptr;
  QLabel* codeSlot_ = nullptr;
  std::map<std::string, QLineEdit*, std::less<>> ownBoxes_;  // TxtBianHao and the four on the third tab
  bool closing_ = false;
};

}  // namespace tessavar
