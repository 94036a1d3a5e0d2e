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
#include "store/record_store.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/program_text.h"

namespace tessavar {

namespace {

// Each step; false sends the save to its failure steps.
bool Compose(FrmShuju& manager, FrmInData& input, FrmVice& vice, SheetFilePort& files) {
  if (!manager.StartNewRecord()) return false;
  QLineEdit* number = manager.Box("TxtBianHao");
  SetProgramText(number, QString::number(manager.Store().RecordCount() + 1));

  auto copy = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      QLineEdit* from = input.Box(name);
      QLineEdit* to = manager.Box(name);
      if (!from || !to) return false;
      SetProgramText(to, from->text());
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

  if (!manager.WriteCurrentRecord()) return false;
  manager.Store().MoveLast();
  manager.ShowCurrentRecord();
  return true;
}

}  // namespace

bool SaveDesignToStore(RecordWindows& records, FrmInData& input, FrmVice& vice, SheetFilePort& sheetFiles,
                       Dialogs& dialogs) {
  FrmShuju& manager = records.LoadManager();
  const bool saved = Compose(manager, input, vice, sheetFiles);
  if (saved) {
    dialogs.Message(&vice, QStringLiteral("保存成功，编号为") + QString::number(manager.Store().RecordCount()),
                    QString(), Dialogs::Icon::None, Dialogs::Buttons::Ok);
  } else {
    dialogs.Message(&vice,
                    QString::fromUtf8(store::kSaveFailedMessage.data(), qsizetype(store::kSaveFailedMessage.size())),
                    QString(), Dialogs::Icon::None, Dialogs::Buttons::Ok);
  }
  records.UnloadManager();
  return saved;
}

}  // namespace tessavar
