/*
 * Connects the one DesignEngine to the windows. The constructor points the engine's ports at this
 * object and the sheet files, and wires the main window's menu signals to the show and run slots.
 * The design windows are created on first need by inputWindow and performanceWindow; each deletes
 * itself on close, so its QPointer field turns null, and callers pass load=false to look at a
 * window without creating it. RunDesign runs the engine's input stage with busy_ set, refreshes
 * the check window and, on hand-over, swaps the input window for the performance window. The
 * engine reads and writes boxes by control name through BoxOf, which sends names in
 * kPerformanceBoxNames to the performance window and every other name to the input window.
 */
#include "windows/shell/workbench.h"

#include <QComboBox>
#include <algorithm>
#include <QDate>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "engine/box_names.h"
#include "engine/calibration_chart.h"
#include "windows/design/frm_calibrate.h"
#include "windows/design/design_files.h"
#include "windows/design/frm_optimize.h"
#include "store/calibration_table.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/record_windows.h"
#include "windows/design/design_check.h"
#include "windows/records/store_location.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/grade_choice.h"
#include "windows/design/frm_vice.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/help_viewer.h"
#include "windows/platform/picture_box.h"
#include "windows/platform/printing.h"
#include "windows/platform/twips.h"
#include "windows/shell/mfrm.h"
#include "windows/platform/program_text.h"

namespace tessavar {

namespace {

// Exact match against kPerformanceBoxNames by linear search; any other name is treated as an
// input-window box.
bool IsPerformanceBox(std::string_view control) {
  return std::find(kPerformanceBoxNames.begin(), kPerformanceBoxNames.end(), control) != kPerformanceBoxNames.end();
}

// Puts the window's centre on the centre of the primary screen's available area. For example, a
// 400×300 window on an area centred at (960,520) moves to (760,370). With no primary screen the
// window stays where it is.
void CentreOnScreen(QWidget* window) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
  }
}

}  // namespace

// Members initialise in declaration order, so records_ receives storePath before storePath_ moves
// from it. The ports are filled before any signal is connected, so the engine reaches the fields,
// sheet files, sheet view, input box and clock from the first run on; ports.reports is only
// overridden during RunDesign.
Workbench::Workbench(Dialogs& dialogs, QObject* parent, std::function<std::filesystem::path()> storePath)
    : QObject(parent),
      dialogs_(dialogs),
      mfrm_(std::make_unique<MFrm>(dialogs)),
      records_(std::make_unique<RecordWindows>(dialogs, this, storePath)),
      storePath_(std::move(storePath)) {
  // A reference, so these assignments change the engine's own ports.
  EnginePorts& ports = engine_.ports();
  ports.fields = this;
  ports.sheetFiles = &sheetFiles_;
  ports.sheetView = this;
  ports.ask = this;
  ports.clock = this;
  connect(mfrm_.get(), &MFrm::windingRequested, this, &Workbench::ShowWinding);
  connect(mfrm_.get(), &MFrm::managerRequested, this, &Workbench::ShowManager);
  connect(mfrm_.get(), &MFrm::checkRequested, this, &Workbench::ShowCheck);
  connect(mfrm_.get(), &MFrm::limitsRequested, this, &Workbench::EditRuleLimits);
  // Rule settings and the materials library load once, here; LoadMaterials may show a message over
  // the main window.
  ruleSettings_ = LoadUserRuleSettings();
  connect(mfrm_.get(), &MFrm::calibrateRequested, this, &Workbench::ShowCalibration);
  connect(mfrm_.get(), &MFrm::materialsRequested, this, &Workbench::EditMaterials);
  LoadMaterials();
  connect(mfrm_.get(), &MFrm::modelChosen, this, &Workbench::ChooseModel);
  connect(mfrm_.get(), &MFrm::optimizeRequested, this, &Workbench::ShowOptimize);
  connect(mfrm_.get(), &MFrm::ended, this, &Workbench::EndProgram);
  connect(records_.get(), &RecordWindows::statusHint, mfrm_.get(), &MFrm::SetHint);
  // The main window's close-files action closes the temporary sheet files that sheetFiles_ holds.
  mfrm_->SetCloseFiles([this] { sheetFiles_.CloseAll(); });
}

Workbench::~Workbench() {
  records_.reset();  // the manager reaches the design windows through this object
  // A window that closed itself (WA_DeleteOnClose) has already nulled its QPointer, so data() is
  // null and the delete does nothing.
  delete check_.data();
  delete vice_.data();
  delete inData_.data();
  delete calibrate_.data();
  delete optimize_.data();
  // Cleared last, so the engine keeps no pointers to this object, the sheet files or the deleted
  // picture box while the remaining members are destroyed.
  engine_.ports() = {};
}

// Built hidden on first need. Because it deletes itself on close, the next call builds a fresh
// window, which gets the current materials_ (possibly null) for its grade lists.
FrmInData* Workbench::inputWindow(bool load) {
  if (!inData_ && load) {
    inData_ = new FrmInData(dialogs_);
    inData_->setAttribute(Qt::WA_DeleteOnClose);
    connect(inData_, &FrmInData::nextRequested, this, &Workbench::RunDesign);
    connect(inData_, &FrmInData::statusHint, mfrm_.get(), &MFrm::SetHint);
    inData_->Grades()->SetLibrary(materials_);
  }
  return inData_;
}

FrmVice* Workbench::performanceWindow(bool load) {
  if (!vice_ && load) {
    vice_ = new FrmVice(engine_, dialogs_);
    vice_->setAttribute(Qt::WA_DeleteOnClose);
    // The engine draws on this window's picture box; the destroyed connection clears the pointer
    // so the engine never draws on a deleted box.
    engine_.ports().surface = vice_->Picture();
    connect(vice_, &QObject::destroyed, this, [this] { engine_.ports().surface = nullptr; });
    connect(vice_, &FrmVice::backRequested, this, [this] {
      // Back is ignored while a routine runs; otherwise the window unloads and the input window is
      // shown, created again if it had been closed.
      if (vice_ && vice_->Busy()) return;
      UnloadPerformanceWindow();
      if (FrmInData* input = inputWindow()) input->show();
    });
    connect(vice_, &FrmVice::helpRequested, this,
            [this] { OpenHelpFile(vice_, QStringLiteral("performance.html")); });
    connect(vice_, &FrmVice::printRequested, this,
            [this] { printing::PrintWindowImage(vice_, QPoint(1500, 1500)); });
    connect(vice_, &FrmVice::saveRequested, this, &Workbench::SaveDesign);
    connect(vice_, &FrmVice::statusHint, mfrm_.get(), &MFrm::SetHint);
    connect(vice_, &FrmVice::checkRequested, this, &Workbench::ShowCheck);
    // Each routine of the window (recalculation, chosen torque …) may change the rated point.
    connect(vice_, &FrmVice::idle, this, &Workbench::RefreshCheck);
    connect(vice_, &FrmVice::calibrateRequested, this, &Workbench::ShowCalibration);
    // Called whenever the window draws its chart; DrawCalibration draws nothing unless the
    // calibration window exists and is active.
    vice_->SetChartOverlay([this](OutputSurface& surface) { DrawCalibration(surface); });
  }
  return vice_;
}

void Workbench::ShowWinding() {
  ShowInputWindow();
  // Shows the input window first; a busy performance window is only scheduled for deletion at its
  // next idle signal.
  UnloadPerformanceWindow();
}

void Workbench::RunDesign() {
  // The engine does not yield; a second press while a run shows a message box is ignored, and so is
  // a press while a routine of the performance window still uses the engine.
  if (busy_ || (vice_ && vice_->Busy())) return;
  // PrepareGrades may present a stopping warning on the input window and refuse the run.
  if (!PrepareGrades()) return;
  busy_ = true;
  DesignEngine::RunOutcome outcome = DesignEngine::RunOutcome::Stopped;
  {
    // Scoped to the block, so the report override ends with the run, before any window is hidden
    // or shown.
    const PortOverride reports(engine_.ports().reports, this);
    outcome = engine_.RunInputStage();
  }
  // busy_ is cleared before RefreshCheck, and the check is refreshed even when the run stopped, so
  // it always shows the record as the run left it.
  busy_ = false;
  RefreshCheck();
  // Only HandedOver goes on to the performance window; any other outcome leaves the input window
  // where it is.
  if (outcome != DesignEngine::RunOutcome::HandedOver) return;
  if (inData_) inData_->hide();
  FrmVice* vice = performanceWindow();
  vice->SetDesignRun(true);
  // Centred only when first shown, so a window the user has moved keeps its place.
  if (!vice->isVisible()) CentreOnScreen(vice);
  vice->showNormal();
  vice->raise();
  vice->activateWindow();
}

void Workbench::UnloadPerformanceWindow() {
  FrmVice* vice = vice_.data();
  if (!vice) return;
  if (vice->Busy()) {
    // Its routine still draws on the picture box or waits in a box of its own: unload afterwards.
    connect(vice, &FrmVice::idle, vice, &QObject::deleteLater, Qt::SingleShotConnection);
    return;
  }
  // The destroyed connection made in performanceWindow clears the engine's surface.
  delete vice;
}

// Deleting a null pointer does nothing, and the QPointer clears itself.
void Workbench::UnloadInputWindow() { delete inData_.data(); }

void Workbench::ShowCheck() {
  if (!check_) {
    check_ = new FrmCheck;
    check_->setAttribute(Qt::WA_DeleteOnClose);
    connect(check_, &FrmCheck::limitsRequested, this, &Workbench::EditRuleLimits);
  }
  // Refreshed before showing, so a reused window never shows stale results.
  RefreshCheck();
  check_->showNormal();
  check_->raise();
  check_->activateWindow();
}

FrmCheck* Workbench::checkWindow() const { return check_; }

void Workbench::EditRuleLimits() {
  // The dialog opens over the check window when it is visible, otherwise over the main window.
  QWidget* parent = check_ && check_->isVisible() ? static_cast<QWidget*>(check_) : mfrm_.get();
  RuleLimitsDialog dialog(ruleSettings_, parent);
  if (dialog.exec() != QDialog::Accepted) return;
  // The new limits are in force before saving is tried, so a save failure only brings a message;
  // the check still uses them.
  ruleSettings_ = dialog.Settings();
  if (!SaveUserRuleSettings(ruleSettings_)) {
    dialogs_.Message(parent, QStringLiteral("设计检查限值无法保存到 %1，本次运行仍按新限值检查。").arg(RuleSettingsPath()),
                     QStringLiteral("设计检查限值"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
  }
  RefreshCheck();
}

void Workbench::RefreshCheck() {
  // Does nothing while the check window is not open; the limits include the grades chosen in the
  // input window.
  if (check_) check_->ShowResults(EvaluateDesignRules(engine_.RatedRecord(), EffectiveRuleSettings()));
}

void Workbench::ShowManager() {
  // records_ is null once EndProgram has run.
  if (records_) records_->ShowManager();
}

FrmCalibrate* Workbench::calibrationWindow(bool load) {
  // No WA_DeleteOnClose here, so the window, its factors and calibrate_ outlive its closing.
  if (!calibrate_ && load) {
    // Closing only hides it: its factors stay on the chart until "经典模型(&R)" or the end of the program.
    calibrate_ = new FrmCalibrate(engine_, dialogs_);
    connect(calibrate_, &FrmCalibrate::helpRequested, this,
            [this] { OpenHelpFile(calibrate_, QStringLiteral("calibration.html")); });
    // The chart button of the performance window, pressed for the designer: the chart with the overlay.
    connect(calibrate_, &FrmCalibrate::chartRequested, this, [this] {
      // Ignored when there is no performance window, when it holds no design run, or while it is
      // busy.
      if (!vice_ || !vice_->DesignRun() || vice_->Busy()) return;
      vice_->showNormal();
      // Found by object name; if no such button exists nothing happens.
      if (auto* chart = vice_->findChild<QPushButton*>(QStringLiteral("Command2"))) chart->click();
    });
  }
  return calibrate_;
}

void Workbench::ShowCalibration() {
  FrmCalibrate* window = calibrationWindow();
  window->show();
  window->raise();
  window->activateWindow();
}

FrmOptimize* Workbench::optimizeWindow() const { return optimize_; }

void Workbench::ShowOptimize() {
  if (!optimize_) {
    // The callback reads the windows' current design each time; it creates the input window if
    // needed but never the performance window.
    optimize_ = new FrmOptimize(dialogs_, [this] { return DesignOfWindows(*inputWindow(), performanceWindow(false)); });
    connect(optimize_, &FrmOptimize::helpRequested, this,
            [this] { OpenHelpFile(optimize_, QStringLiteral("optimize.html")); });
    connect(optimize_, &FrmOptimize::adopted, this, [this](const DesignInput& design) {
      // A non-empty reason refuses the adoption with a message; the windows are left unchanged.
      if (const QString why = DesignUnfitForWindows(design); !why.isEmpty()) {
        dialogs_.Message(optimize_, why, QStringLiteral("设计寻优"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
        return;
      }
      // PerformanceWindow() creates the performance window if it is not loaded, so the design can
      // fill both windows.
      PutDesignIntoWindows(design, *inputWindow(), PerformanceWindow());
      ShowInputWindow();
    });
  } else if (!optimize_->Running()) {
    // A search in progress keeps its design; otherwise the window reloads the windows' current
    // one.
    optimize_->LoadDesign();
  }
  optimize_->show();
  optimize_->raise();
  optimize_->activateWindow();
}

void Workbench::DrawCalibration(OutputSurface& surface) {
  // No overlay without a calibration window or while it is not active.
  if (!calibrate_ || !calibrate_->Active()) return;
  CalibrationOverlay overlay;
  overlay.constants = ModelConstants::Of(engine_.design(), engine_.RunModel());
  overlay.factors = calibrate_->Factors();
  overlay.measured = calibrate_->Measured();
  DrawCalibrationOverlay(surface, engine_.LastChartPoints(), engine_.design().Tst, overlay);
}

bool Workbench::SaveDesign() {
  // False without a performance window or record windows, and when the record itself is not saved;
  // failures of the later steps bring a message but still return true.
  if (!records_ || !vice_) return false;
  if (!records_->SaveDesign(*inputWindow(), *vice_, sheetFiles_)) return false;
  // The factors go with the record just added (defaults clear a row left by a deleted record).
  const std::filesystem::path path = StorePath();
  // The store's last record is taken as the one just added; with none, calibration, model and
  // grades are not saved.
  if (const std::optional<store::Bookmark> added = store::LastRecord(path)) {
    const CalibrationFactors f = calibrate_ ? calibrate_->Factors() : CalibrationFactors{};
    store::StoreError e = store::SaveCalibration(path, *added, f);
    // The model is saved only when the factors were, so one failure shows one message.
    if (e.ok()) e = store::SaveModel(path, *added, engine_.model());
    if (!e.ok()) {
      dialogs_.Message(vice_, QString::fromStdString(e.message), QStringLiteral("错误"), Dialogs::Icon::Exclamation,
                       Dialogs::Buttons::Ok);
    }
    // Grades are saved whatever happened to the factors and the model.
    SaveStoredGrades(path, *added);
  }
  return true;
}

FrmInData& Workbench::ReloadInputWindow() {
  // Unloaded first so the window is rebuilt; the stored model and factors are in place before it
  // is created, and its grade lists are then set from the record.
  UnloadInputWindow();
  LoadStoredCalibration();
  FrmInData& input = *inputWindow();
  LoadStoredGrades(input);
  return input;
}

// Asked on each call; with no function given, StoreLocation() is used.
std::filesystem::path Workbench::StorePath() const { return storePath_ ? storePath_() : StoreLocation(); }

void Workbench::LoadStoredCalibration() {
  FrmShuju* manager = records_ ? records_->Manager() : nullptr;
  const std::optional<store::Bookmark> record = manager ? manager->Store().GetBookmark() : std::nullopt;
  if (!record) return;
  CalcModel model = CalcModel::Classic;
  // If the model cannot be loaded, the engine and menu keep the current one.
  if (store::LoadModel(manager->Store().Path(), *record, model).ok()) ShowModelOfDesign(model);
  CalibrationFactors f;
  if (!store::LoadCalibration(manager->Store().Path(), *record, f).ok()) return;
  // Default factors create no calibration window, but an existing window is reset to them, so
  // factors from an earlier record do not linger.
  if (!f.IsDefault() || calibrate_) calibrationWindow()->SetFactors(f);
}

FrmVice& Workbench::PerformanceWindow() { return *performanceWindow(); }

void Workbench::ShowModelOfDesign(CalcModel model) {
  engine_.SetModel(model);
  mfrm_->ShowModel(model);
}

void Workbench::ChooseModel(CalcModel model) {
  // A run in progress keeps its model; the menu goes back to it.
  if (busy_ || (vice_ && vice_->Busy())) {
    // The menu goes back to the engine's model, undoing the user's pick.
    mfrm_->ShowModel(engine_.model());
    return;
  }
  engine_.SetModel(model);
  // The engine's model changes at once, but the hint says it takes effect from the next run.
  mfrm_->SetHint(model == CalcModel::Consistent ? QStringLiteral("计算模型：一致模型，从下一次设计计算（下一步）起使用")
                                                : QStringLiteral("计算模型：经典方法，从下一次设计计算（下一步）起使用"));
}

void Workbench::ShowInputWindow() {
  FrmInData* input = inputWindow();
  if (!input->isVisible()) CentreOnScreen(input);
  input->showNormal();
  input->raise();
  input->activateWindow();
}

void Workbench::EndProgram() {
  // Every other window goes with the main window, without its own closing steps: the data manager's
  // pending edits are not offered for saving.
  records_.reset();
  UnloadPerformanceWindow();
  UnloadInputWindow();
  delete calibrate_.data();
  delete optimize_.data();
}

// With load false, a box whose window is not loaded gives nullptr.
QLineEdit* Workbench::BoxOf(std::string_view control, bool load) {
  if (IsPerformanceBox(control)) {
    FrmVice* vice = performanceWindow(load);
    return vice ? vice->Box(control) : nullptr;
  }
  FrmInData* input = inputWindow(load);
  return input ? input->Box(control) : nullptr;
}

std::string Workbench::Text(std::string_view control) {
  // CmbCL is answered from the grade list, not from a line edit.
  if (control == "CmbCL") return GradeText();
  const QLineEdit* box = BoxOf(control, true);
  // A null box gives an empty string.
  return box ? box->text().toStdString() : std::string();
}

void Workbench::SetText(std::string_view control, const std::string& text) {
  SetProgramText(BoxOf(control, true), QString::fromStdString(text));
}

MagnetShape Workbench::magnetShape() { return inputWindow()->magnetShape(); }

MagnetMaterial Workbench::magnetMaterial() { return inputWindow()->magnetMaterial(); }

SlotShape Workbench::slotShape() { return inputWindow()->slotShape(); }

std::string Workbench::GradeText() {
  const QComboBox* grades = inputWindow()->GradeList();
  // An empty string when no item is selected (index −1).
  return grades->currentIndex() < 0 ? std::string() : grades->currentText().toStdString();
}

void Workbench::Present(const InputReport& report) {
  if (FrmInData* input = inputWindow()) input->Present(report);
}

std::string Workbench::InputBox(const std::string& prompt, const std::string& title) {
  // Centred over the screen's middle, near its top: (screen width / 2 − 2750 twips, 600 twips).
  int screenWidth = 1024;
  // 1024 pixels is used as the width when there is no primary screen.
  if (QScreen* screen = QGuiApplication::primaryScreen()) screenWidth = screen->geometry().width();
  // Over the performance window when loaded, otherwise the main window.
  QWidget* parent = vice_ ? static_cast<QWidget*>(vice_) : mfrm_.get();
  return dialogs_
      .Input(parent, QString::fromStdString(prompt), title.empty() ? QStringLiteral("Tessavar") : QString::fromStdString(title),
             QPoint(screenWidth / 2 - Px(2750), Px(600)))
      .toStdString();
}

// Two-digit month and day, then a four-digit year, joined by dashes.
std::string Workbench::Today() const { return QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")).toStdString(); }

void Workbench::SetSheetText(const std::string& text) {
  QString sheet = QString::fromStdString(text);
  // The engine's text uses CRLF and the editor LF; SheetText converts back, so "a\r\nb" goes in as
  // "a\nb" and comes out as "a\r\nb" again.
  sheet.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  mfrm_->SetSheetText(sheet);
}

std::string Workbench::SheetText() const {
  QString text = mfrm_->RTxt()->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text.toStdString();
}

void Workbench::ClearSheetHasFile() { mfrm_->ClearSheetHasFile(); }

void Workbench::MinimisePerformanceWindow() {
  // Does nothing when the window is not loaded.
  if (vice_) vice_->showMinimized();
}

void Workbench::MaximiseMainWindow() {
  mfrm_->showMaximized();
  mfrm_->raise();
  mfrm_->activateWindow();
}

}  // namespace tessavar
