#include "windows/records/save_design.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <initializer_list>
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

namespace tessavar {

namespace {

// Each step; false sends the save to its failure steps, with the store's reason in why when the
// store refused the record.
bool Compose(FrmShuju& manager, FrmInData& input, FrmVice& vice, SheetFilePort& files, std::string& why) {
  if (!manager.StartNewRecord()) return false;
  QLineEdit* number = manager.Box("TxtBianHao");
  number->setText(QString::number(manager.Model().RecordCount() + 1));

  auto copy = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      QLineEdit* from = input.Box(name);
      QLineEdit* to = manager.Box(name);
      if (!from || !to) return false;
      to->setText(from->text());
    }
    return true;
  };
  // The first option chosen in the input window is chosen here; with none, fallback (or nothing).
  auto choose = [&](std::initializer_list<const char*> names, const char* fallback) {
    for (const char* name : names)
      if (input.Option(name)->isChecked()) return manager.SelectOption(name);
    if (fallback) manager.SelectOption(fallback);
  };

  if (!copy({"TxtType", "TxtUn", "TxtIIn", "TxtNn", "TxtPn", "Txtp", "TxtQxishu", "TxtUr", "Txtag", "TxtBr", "TxtUm",
             "TxtD1", "TxtHj1", "TxtLk", "Txtg", "TxtL1", "TxtWaDu"}))
    return false;
  choose({"OptCiWa", "OptCiHuan"}, nullptr);
  choose({"OptTieYang", "OptLvnie"}, "OptXitu");
  if (!copy({"TxtD2", "TxtD2i", "TxtZ", "TxtL2"})) return false;
  manager.GradeList()->setCurrentIndex(input.GradeList()->currentIndex());
  if (!copy({"TxtKfe", "Txtbt2", "TxtDk", "Txtbk", "TxtK", "TxtBb", "TxtLb"})) return false;
  choose({"OptZhuanlx", "OptZhuanpd"}, "OptZhuanyx");
  if (!copy({"TxtW20lx", "Txtr21lx", "Txtr23lx", "Txtd20lx", "Txtd24lx", "TxtW20pd", "TxtW21pd", "TxtW23pd",
             "Txtd20pd", "Txtd21pd", "Txtd24pd", "TxtW20yx", "Txtr21yx", "Txtd20yx"}))
    return false;
  for (std::string_view name : kPerformanceBoxNames) {
    QLineEdit* from = vice.Box(name);
    if (!from) return false;
    manager.Box(name)->setText(from->text());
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
