// The workbench's materials library: loading the user's library, the library dialog, the grades of
// a design run and of a stored record.
#include <QComboBox>
#include <QPointer>
#include <QLineEdit>

#include "batch/material_grades.h"
#include "common/numeric_text.h"
#include "store/grade_table.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "windows/design/grade_choice.h"
#include "windows/design/materials_dialog.h"
#include "windows/design/user_materials.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/program_text.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/record_windows.h"
#include "windows/shell/mfrm.h"
#include "windows/shell/workbench.h"

namespace tessavar {

void Workbench::LoadMaterials() {
  // The library may be null; the engine gets the same shared pointer as the workbench.
  UserMaterials user = LoadUserMaterials();
  materials_ = std::move(user.library);
  materialsPath_ = user.path;
  engine_.SetMaterials(materials_);
  // A problem is reported over the main window, but loading still finishes.
  if (!user.problem.isEmpty()) {
    dialogs_.Message(mfrm_.get(), user.problem, QStringLiteral("材料库"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
  }
}

void Workbench::EditMaterials() {
  // With no library, the dialog starts from an empty MaterialLibrary.
  MaterialsDialog dialog(materials_ ? *materials_ : MaterialLibrary{}, dialogs_, mfrm_.get());
  if (dialog.exec() != QDialog::Accepted) return;
  // Even when saving fails, the edited library is used for the rest of the run.
  if (const QString error = SaveMaterials(dialog.Library(), materialsPath_); !error.isEmpty()) {
    dialogs_.Message(mfrm_.get(), error + QStringLiteral("\n本次运行仍使用修改后的材料库。"), QStringLiteral("材料库"),
                     Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
  }
  // A new shared object, so holders of the old pointer keep the old tables.
  materials_ = std::make_shared<const MaterialLibrary>(dialog.Library());
  engine_.SetMaterials(materials_);
  // Only an input window that is already loaded is updated; a new one takes materials_ when it is
  // created.
  if (FrmInData* input = inputWindow(false)) input->Grades()->SetLibrary(materials_);
  RefreshCheck();
}

RuleSettings Workbench::EffectiveRuleSettings() {
  RuleSettings rules = ruleSettings_;
  FrmInData* input = inputWindow(false);
  // Without an input window or a library, the user's settings are returned unchanged.
  if (!input || !materials_) return rules;
  // A design carrying only the library and the two grades is enough for ApplyGradeRules.
  DesignInput design;
  design.materials = materials_;
  design.magnetGrade = input->Grades()->MagnetGrade();
  design.brushGrade = input->Grades()->BrushGrade();
  ApplyGradeRules(design, rules);
  return rules;
}

bool Workbench::PrepareGrades() {
  FrmInData* input = inputWindow(false);
  // With no input window there are no grades to check, so the run goes ahead.
  if (!input) return true;
  const std::string magnet = input->Grades()->MagnetGrade();
  const std::string brush = input->Grades()->BrushGrade();
  // Presents a stopping warning that focuses the named grade list on the first tab, then refuses
  // the run.
  const auto unknown = [&](const char* what, const std::string& name, const char* list) {
    InputReport report;
    report.text = std::string("材料库中没有") + what + "“" + name + "”，请在列表中另选，或在 工具 → 材料库 中添加。";
    report.kind = InputReport::Kind::Warning;
    report.tabIndex = 0;  // both grade lists stand on the first tab
    report.focusField = list;
    report.stops = true;
    input->Present(report);
    return false;
  };
  // The magnet grade is checked first, so at most one warning is shown; with no library, any named
  // grade is unknown.
  if (!magnet.empty() && (!materials_ || !materials_->FindMagnet(magnet))) return unknown("磁钢牌号", magnet, "CmbMagnetGrade");
  if (!brush.empty() && (!materials_ || !materials_->FindBrush(brush))) return unknown("电刷牌号", brush, "CmbBrushGrade");
  if (const BrushGrade* grade = materials_ && !brush.empty() ? materials_->FindBrush(brush) : nullptr) {
    QLineEdit* drop = BoxOf("Txtujb", true);
    const std::optional<double> given = drop ? ValOf(drop->text().toStdString()) : std::nullopt;
    // The grade's drop fills the box only when its text reads as the number 0; text that does not
    // parse is left alone.
    if (drop && given && *given == 0) SetProgramText(drop, QString::fromStdString(MaterialNumberText(grade->drop)));
  }
  return true;
}

void Workbench::SaveStoredGrades(const std::filesystem::path& store, std::int64_t record) {
  FrmInData* input = inputWindow(false);
  // Without an input window, empty grades are saved, clearing any the record had.
  const store::RecordGrades grades =
      input ? store::RecordGrades{input->Grades()->MagnetGrade(), input->Grades()->BrushGrade()} : store::RecordGrades{};
  if (const store::StoreError e = store::SaveGrades(store, record, grades); !e.ok()) {
    dialogs_.Message(vice_.data(), QString::fromStdString(e.message), QStringLiteral("错误"), Dialogs::Icon::Exclamation,
                     Dialogs::Buttons::Ok);
  }
}

void Workbench::LoadStoredGrades(FrmInData& input) {
  FrmShuju* manager = records_ ? records_->Manager() : nullptr;
  const std::optional<store::Bookmark> record = manager ? manager->Store().GetBookmark() : std::nullopt;
  store::RecordGrades grades;
  // A failed load is ignored; the lists then get default-constructed grades.
  if (record) (void)store::LoadGrades(manager->Store().Path(), *record, grades);
  input.Grades()->SetGrades(grades.magnet, grades.brush);
}

}  // namespace tessavar
