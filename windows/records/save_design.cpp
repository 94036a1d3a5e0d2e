#include "windows/records/save_design.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <optional>
#include <string>

#include "engine/box_names.h"
#include "engine/design_engine.h"
#include "engine/ports.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/record_windows.h"
#include "store/record_model.h"
#include "store/record_store.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/program_text.h"

namespace tessavar {

namespace {

// Each step; false sends the save to its failure steps, with the store's reason in why when the
// store refused the record.
bool Compose(FrmShuju& manager, FrmInData& input, FrmVice& vice, SheetFilePort& files, std::string& why) {
  if (!manager.StartNewRecord()) return false;
  QLineEdit* number = manager.Box("TxtBianHao");
  SetProgramText(number, QString::number(manager.Model().RecordCount() + 1));

  // The boxes, options and grade in the design order; an option group with nothing chosen in the
  // input window gets its save fallback (or nothing).
  for (const DesignStep& step : DesignOrder()) {
    switch (step.kind) {
      case DesignStep::Kind::Box: {
        QLineEdit* from = input.Box(step.box->name);
        QLineEdit* to = manager.Box(step.box->name);
        if (!from || !to) return false;
        SetProgramText(to, from->text());
        break;
      }
      case DesignStep::Kind::Options: {
        std::string_view chosen = step.group->saveFallback;
        for (std::string_view option : step.group->options)
          if (!option.empty() && input.Option(option)->isChecked()) {
            chosen = option;
            break;
          }
        if (!chosen.empty()) manager.SelectOption(chosen);
        break;
      }
      case DesignStep::Kind::Grade:
        manager.GradeList()->setCurrentIndex(input.GradeList()->currentIndex());
        break;
    }
  }
  for (std::string_view name : kPerformanceBoxNames) {
    QLineEdit* from = vice.Box(name);
    if (!from) return false;
    SetProgramText(manager.Box(name), from->text());
  }

  // The sheet: both temporary files read back, then each rewritten with its text and a line end,
  // left open on its channel.
  manager.SetSheetText(QString());
  files.CloseAll();
  const std::optional<std::string> sheet = files.ReadAll(kSheetFile);
  if (!sheet) return false;
  manager.SetSheetText(QString::fromStdString(*sheet));
  const std::optional<std::string> points = files.ReadAll(kPointFile);
  if (!points) return false;
  manager.SetSheetText(QString::fromStdString(*sheet + *points));
  files.CloseAll();
  if (!files.OpenForWrite(kSheetChannel, kSheetFile) || !files.Write(kSheetChannel, *sheet + "\r\n")) return false;
  if (!files.OpenForWrite(kPointChannel, kPointFile) || !files.Write(kPointChannel, *points + "\r\n")) return false;

  if (const store::StoreError error = manager.Model().WriteShown(); !error.ok()) {
    why = error.message;
    return false;
  }
  manager.Model().MoveTo(store::RecordModel::Move::Last);
  return true;
}

}  // namespace

bool SaveDesignToStore(RecordWindows& records, FrmInData& input, FrmVice& vice, SheetFilePort& sheetFiles,
                       Dialogs& dialogs) {
  FrmShuju& manager = records.LoadManager();
  std::string why;
  const bool saved = Compose(manager, input, vice, sheetFiles, why);
  if (saved) {
    dialogs.Message(&vice, QStringLiteral("保存成功，编号为") + QString::number(manager.Model().RecordCount()),
                    QString(), Dialogs::Icon::None, Dialogs::Buttons::Ok);
  } else {
    QString text = QString::fromUtf8(store::kSaveFailedMessage.data(), qsizetype(store::kSaveFailedMessage.size()));
    if (!why.empty()) text += QLatin1Char('\n') + QString::fromStdString(why);
    dialogs.Message(&vice, text, QString(), Dialogs::Icon::None, Dialogs::Buttons::Ok);
  }
  // A record the user chose to keep that the store still refuses stays in the manager, on screen.
  if (!records.UnloadManager()) records.ShowManager();
  return saved;
}

}  // namespace tessavar
