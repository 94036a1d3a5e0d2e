// MFrm: the main window. Menus, toolbar, the information area RTxt that holds the design sheet as
// editable text, and the status bar SBar where every window shows its mouse hints.
#pragma once

#include <QMainWindow>
#include <functional>

#include "engine/calc_model.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolBar;

namespace tessavar {

class Dialogs;

class MFrm : public QMainWindow {
  Q_OBJECT

 public:
  explicit MFrm(Dialogs& dialogs, QWidget* parent = nullptr);

  QPlainTextEdit* RTxt() const { return rtxt_; }
  QToolBar* Toolbar() const { return toolbar_; }
  QString Hint() const;
  QString sheetPath() const { return sheetPath_; }
  bool sheetHasFile() const { return sheetHasFile_; }
  bool sheetDirty() const { return sheetDirty_; }

  // The design sheet display: replaces the text (which makes it dirty) and forgets the file.
  void SetSheetText(const QString& text);
  void ClearSheetHasFile() { sheetHasFile_ = false; }
  // Run at the end of the program before the temporary files are deleted: close the sheet channels.
  void SetCloseFiles(std::function<void()> closeFiles) { closeFiles_ = std::move(closeFiles); }

  // A toolbar click by button key ("opena" …); keys outside the list do nothing.
  void ToolbarClick(const QString& key);
  // RTxt's context menu (owned by parent): the editing items and "导出为 PDF…".
  QMenu* CreateSheetMenu(QWidget* parent);
  // Checks 设计 → 计算模型 → 经典 / 一致 as the design in the windows has it (emits nothing).
  void ShowModel(CalcModel model);

 public slots:
  void SetHint(const QString& hint);
  void Open();
  void Save();
  void SaveAs();
  void ChooseFont();
  void Print();
  // The sheet text as a PDF, in the font printing uses.
  void ExportPdf();
  void StartCalculator();
  void ShowHelp();
  void ShowAbout();

 signals:
  void windingRequested();
  void managerRequested();
  void checkRequested();   // "设计检查(&K)" (F6)
  void limitsRequested();  // "设计检查限值(&L)…"
  void calibrateRequested();  // "校准(&J)" of the design menu
  void materialsRequested();  // "材料库(&M)…" of the tool menu
  void modelChosen(tessavar::CalcModel model);  // 设计 → 计算模型 → 经典 / 一致 chosen by the designer
  void optimizeRequested();   // "寻优(&O)…" of the design menu
  void ended();  // the program ends: every other window goes with it

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateMenus();
  void CreateModelMenu(QMenu* design);
  void CreateToolbar();
  void CreateSheetArea();
  void CreateStatusBar();
  void PlaceOnScreen();
  void ApplyResizeRule();
  bool WriteSheet(const QString& path);
  static void DeleteTemporaryFiles();

  Dialogs& dialogs_;
  QToolBar* toolbar_ = nullptr;
  QWidget* picture1_ = nullptr;
  QPlainTextEdit* rtxt_ = nullptr;
  QLabel* sbar_ = nullptr;
  QString sheetPath_;
  bool sheetHasFile_ = false;
  bool sheetDirty_ = false;
  bool ending_ = false;
  std::function<void()> closeFiles_;
};

}  // namespace tessavar
