/*
 * Puts the export and compare buttons on the data manager and writes the record it shows as a
 * design file. The record comes from the binding's Compose, so unsaved edits in the boxes go into
 * the file. A file name is proposed from the type box, and a path that was written joins the
 * recent design files.
 */
#include "windows/records/design_file_export.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "batch/design_file_writer.h"
#include "batch/stored_design.h"
#include "windows/design/design_files.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/twips.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/record_binding.h"

namespace tessavar {

// The lambdas hold manager and dialogs by reference; the buttons are children of the manager, so
// dialogs has to outlive the manager. Px(6420) puts the export button at x = 428 pixels.
void AddDesignFileButtons(FrmShuju& manager, Dialogs& dialogs, std::function<void()> compare) {
  auto* exportButton = new QPushButton(QStringLiteral("导出为设计文件…"), &manager);
  exportButton->setObjectName(QStringLiteral("CmdExportDesign"));
  exportButton->setGeometry(Px(6420), Px(30), Px(1500), Px(345));
  QObject::connect(exportButton, &QPushButton::clicked, &manager, [&manager, &dialogs] { ExportShownRecord(manager, dialogs); });
  if (compare) {
    auto* compareButton = new QPushButton(QStringLiteral("比较…"), &manager);
    compareButton->setObjectName(QStringLiteral("CmdCompare"));
    compareButton->setGeometry(Px(7980), Px(30), Px(1035), Px(345));
    QObject::connect(compareButton, &QPushButton::clicked, &manager, std::move(compare));
  }
}

bool ExportShownRecord(FrmShuju& manager, Dialogs& dialogs) {
  if (!manager.StoreOpen() || !(manager.Store().HasCurrent() || manager.Store().IsAdding())) {
    dialogs.Message(&manager, QStringLiteral("没有可导出的记录。"), QString(), Dialogs::Icon::Exclamation,
                    Dialogs::Buttons::Ok);
    return false;
  }
  // The record as the boxes show it, edits included: what "重算(&N)" would take.
  const store::DesignRecord record = manager.Binding().Compose();
  const DesignInput design = DesignInputFromRecord(record);
  QString name = QString::fromStdString(record.GetByControl("TxtType")).trimmed();
  // A slash would be read as a folder separator in the proposed file name, so such a type, like an
  // empty one, falls back to 记录 and the record number.
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) name = QStringLiteral("记录") + manager.Box("TxtBianHao")->text();
  QString path = dialogs.SaveFileName(&manager, QStringLiteral("导出为设计文件"), kDesignFileFilter,
                                      name + QStringLiteral(".design"));
  if (path.isEmpty()) return false;
  // A name typed without any suffix gets .design; a name with another suffix is kept as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".design");
  const std::string error = WriteDesignFile(design, QFile::encodeName(path).toStdString(), MessageLanguage::Chinese);
  if (!error.empty()) {
    dialogs.Message(&manager, QStringLiteral("无法保存设计文件：\n%1").arg(QString::fromStdString(error)), QString(),
                    Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
    return false;
  }
  // Only a successful write reaches the recent list; every failure above is shown in a message box
  // and answered with false.
  AddRecentDesignFile(path);
  return true;
}

}  // namespace tessavar
