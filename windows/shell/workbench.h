// Workbench: the program's one design engine and its windows.
//
// Owns the DesignEngine (the one design record of the run), the main window, and the two design
// windows, which it loads on demand and unloads when asked. It is the engine's view of the windows:
// box texts by control name, option states, the grade list, the chosen-torque input box, today's
// date, the sheet in the main window and the temporary sheet files in the current folder. It also
// owns the record windows (data manager, find dialog), which reach the design windows through it.
#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>

class QLineEdit;

#include "engine/design_engine.h"
#include "engine/design_rules.h"
#include "engine/file_sheet_port.h"
#include "engine/ports.h"
#include "windows/records/frm_shuju.h"

namespace tessavar {

class Dialogs;
class FrmCheck;
class FrmCalibrate;
class FrmOptimize;
class FrmInData;
class FrmVice;
class MFrm;
class RecordWindows;

class Workbench : public QObject,
                  public FieldPort,
                  public ReportPort,
                  public AskPort,
                  public ClockPort,
                  public SheetViewPort,
                  public DesignWindowsAccess {
  Q_OBJECT

 public:
  // storePath is asked each time the data manager loads; by default StoreLocation().
  explicit Workbench(Dialogs& dialogs, QObject* parent = nullptr,
                     std::function<std::filesystem::path()> storePath = {});
  ~Workbench() override;

  DesignEngine& engine() { return engine_; }
  // The model of a design put into the windows (a design file, a stored record): the engine's and
  // the menu's.
  void ShowModelOfDesign(CalcModel model);
  MFrm* mainWindow() const { return mfrm_.get(); }
  // The design windows, loaded (hidden) when needed; nullptr when not loaded and load is false.
  FrmInData* inputWindow(bool load = true);
  FrmVice* performanceWindow(bool load = true);
  bool busy() const { return busy_; }
  // The data manager and the find dialog; nullptr once the program has ended.
  RecordWindows* recordWindows() const { return records_.get(); }

  // "绕组(&R)": show the input window, unload the performance window.
  void ShowWinding();
  // "下一步(&N)": one design run; on hand-over the input window hides and the performance window shows.
  void RunDesign();
  // Unloads the performance window; while one of its routines runs, once that routine has ended.
  void UnloadPerformanceWindow();
  void UnloadInputWindow();
  // "管理器(&M)": show the data manager, loading it if needed.
  void ShowManager();
  // "校准(&J)" and the performance window's "校准…": the calibration window, loaded when needed.
  void ShowCalibration();
  FrmCalibrate* calibrationWindow(bool load = true);
  // "寻优(&O)…": the design search over the windows' current design, loaded when needed.
  void ShowOptimize();
  FrmOptimize* optimizeWindow() const;  // nullptr before the first ShowOptimize
  // "存到数据库(&U)" of the performance window.
  bool SaveDesign();
  // "设计检查(&K)" (F6): the design rules of the current design, kept up to date after each run.
  void ShowCheck();
  FrmCheck* checkWindow() const;
  // "设计检查限值(&L)…": edits the limits, keeps them in the user's settings, checks anew.
  void EditRuleLimits();
  const RuleSettings& ruleSettings() const { return ruleSettings_; }
  // The limits the design check uses: the settings with the chosen grades' coercivity and brush limits.
  RuleSettings EffectiveRuleSettings();
  // "材料库(&M)…": the library's tables; OK saves them to the user's library and uses them from then on.
  void EditMaterials();
  const MaterialLibrary* materials() const { return materials_.get(); }
  QString MaterialsPath() const { return materialsPath_; }
  // The rules of the record as it stands, into the check window if it is open.
  void RefreshCheck();

  // DesignWindowsAccess (the data manager's recalculation)
  FrmInData& ReloadInputWindow() override;
  FrmVice& PerformanceWindow() override;
  void ShowInputWindow() override;

  // FieldPort
  std::string Text(std::string_view control) override;
  void SetText(std::string_view control, const std::string& text) override;
  MagnetShape magnetShape() override;
  MagnetMaterial magnetMaterial() override;
  SlotShape slotShape() override;
  std::string GradeText() override;
  // ReportPort: the input window presents the run's reports.
  void Present(const InputReport& report) override;
  // AskPort
  std::string InputBox(const std::string& prompt, const std::string& title) override;
  // ClockPort
  std::string Today() const override;
  // SheetViewPort
  void SetSheetText(const std::string& text) override;
  std::string SheetText() const override;
  void ClearSheetHasFile() override;
  void MinimisePerformanceWindow() override;
  void MaximiseMainWindow() override;

 private:
  void EndProgram();
  void DrawCalibration(OutputSurface& surface);
  // The factors of the data manager's current record into the calibration window (a recalculation).
  void LoadStoredCalibration();
  // 设计 → 计算模型: the model of the next run (ignored while a run is going on).
  void ChooseModel(CalcModel model);
  std::filesystem::path StorePath() const;
  QLineEdit* BoxOf(std::string_view control, bool load);
  // The user's materials library into the engine and the input window (workbench_materials.cpp).
  void LoadMaterials();
  // Before a design run: an unknown chosen grade is reported (false: no run); a brush grade's drop
  // goes into an empty brush-drop box.
  bool PrepareGrades();
  void SaveStoredGrades(const std::filesystem::path& store, std::int64_t record);
  void LoadStoredGrades(FrmInData& input);

  Dialogs& dialogs_;
  FileSheetPort sheetFiles_;
  DesignEngine engine_;
  std::unique_ptr<MFrm> mfrm_;
  std::unique_ptr<RecordWindows> records_;
  QPointer<FrmInData> inData_;
  QPointer<FrmVice> vice_;
  QPointer<FrmCheck> check_;
  RuleSettings ruleSettings_;
  std::shared_ptr<const MaterialLibrary> materials_;  // the user's library; none when unreadable
  QString materialsPath_;                            // the user's library file
  QPointer<FrmCalibrate> calibrate_;
  QPointer<FrmOptimize> optimize_;
  std::function<std::filesystem::path()> storePath_;
  bool busy_ = false;
};

}  // namespace tessavar
