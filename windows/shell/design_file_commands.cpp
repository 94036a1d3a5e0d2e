/*
 * Adds the design-file commands to the main window's file menu, ahead of its "mnuline" separator.
 * Its recent-files submenu is refilled each time it opens. Drag and drop events on the main window
 * and on the sheet's viewport are filtered, so a dropped .design file opens. Open reads and checks
 * a file before touching any window. It then replaces the performance and input windows, remembers
 * the design and the window it went into, and updates the recent list. SaveAs rebuilds a design
 * from the windows and the engine's model, and keeps what the windows do not show while the same
 * input window still holds the opened design.
 */
#include "windows/shell/design_file_commands.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

#include "batch/design_file.h"
#include "batch/design_file_writer.h"
#include "windows/design/design_files.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "windows/platform/dialogs.h"
#include "windows/shell/mfrm.h"
#include "windows/shell/workbench.h"

namespace tessavar {

namespace {

// The first local design file among the dragged URLs; empty when there is none.
QString DroppedDesignFile(const QMimeData* mime) {
  // A null mime object, or one without URLs, gives an empty result.
  if (!mime || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile() && IsDesignFileName(url.toLocalFile())) return url.toLocalFile();
  return {};
}

}  // namespace

// Example: "a.DESIGN" matches; "a.design.txt" does not.
bool IsDesignFileName(const QString& path) { return path.endsWith(QStringLiteral(".design"), Qt::CaseInsensitive); }

DesignFileCommands::DesignFileCommands(Workbench& bench, Dialogs& dialogs, QObject* parent)
    : QObject(parent), bench_(bench), dialogs_(dialogs) {
  MFrm* main = bench_.mainWindow();
  QMenu* file = main->findChild<QMenu*>(QStringLiteral("MnuFile"));
  QAction* before = nullptr;
  // The last "mnuline" wins; if there is none, before stays null and insertAction appends at the
  // end of the menu.
  for (QAction* action : file->actions())
    if (action->objectName() == QLatin1String("mnuline")) before = action;

  QAction* separator = new QAction(file);
  separator->setSeparator(true);
  separator->setObjectName(QStringLiteral("mnuDesignLine"));
  file->insertAction(before, separator);
  auto* open = new QAction(QStringLiteral("打开设计文件(&D)…"), file);
  open->setObjectName(QStringLiteral("mnuOpenDesign"));
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  connect(open, &QAction::triggered, this, &DesignFileCommands::OpenAsked);
  file->insertAction(before, open);
  auto* save = new QAction(QStringLiteral("设计文件另存为(&V)…"), file);
  save->setObjectName(QStringLiteral("mnuSaveDesignAs"));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  connect(save, &QAction::triggered, this, &DesignFileCommands::SaveAs);
  file->insertAction(before, save);
  recent_ = new QMenu(QStringLiteral("最近的设计文件(&R)"), file);
  recent_->setObjectName(QStringLiteral("mnuRecentDesigns"));
  // The submenu and its menu action share the object name, so either can be found by it.
  recent_->menuAction()->setObjectName(QStringLiteral("mnuRecentDesigns"));
  file->insertMenu(before, recent_);
  // Refilling on aboutToShow means files added since the last fill appear the next time the
  // submenu opens.
  connect(recent_, &QMenu::aboutToShow, this, &DesignFileCommands::FillRecentMenu);
  // An empty list disables the submenu, and a disabled submenu never opens to refill itself; this
  // first fill sets that state, and Open and SaveAs refill after they change the list.
  FillRecentMenu();

  main->setAcceptDrops(true);
  main->installEventFilter(this);
  main->RTxt()->viewport()->installEventFilter(this);
}

void DesignFileCommands::FillRecentMenu() {
  recent_->clear();
  const QStringList files = RecentDesignFiles();
  for (int i = 0; i < files.size(); ++i) {
    QAction* action =
        recent_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i])));
    const QString path = files[i];
    // Each action captures its own copy of the path, so it opens that exact file.
    connect(action, &QAction::triggered, this, [this, path] { Open(path); });
  }
  recent_->setEnabled(!files.isEmpty());
}

bool DesignFileCommands::Open(const QString& path) {
  MFrm* main = bench_.mainWindow();
  const auto refuse = [&](const QString& text) {
    dialogs_.Message(main, text, QString(), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
    return false;
  };
  FrmVice* shown = bench_.performanceWindow(false);
  // A running calculation refuses the open before the file is read. The performance window counts
  // only when one exists.
  if (bench_.busy() || (shown && shown->Busy())) return refuse(QStringLiteral("正在计算，请结束后再打开设计文件。"));
  const DesignParse parsed = ReadDesignFile(QFile::encodeName(path).toStdString());
  if (!parsed.design) {
    // A file that is gone is dropped from the recent list; a file that exists but cannot be read
    // stays in it.
    if (!QFileInfo::exists(path)) RemoveRecentDesignFile(path);
    return refuse(QStringLiteral("无法打开设计文件：\n%1").arg(QString::fromStdString(parsed.error)));
  }
  // The fit is checked before any window is unloaded, so a refused design leaves the windows as
  // they were.
  if (const QString unfit = DesignUnfitForWindows(*parsed.design); !unfit.isEmpty())
    return refuse(QStringLiteral("无法打开设计文件“%1”：\n%2").arg(QDir::toNativeSeparators(path), unfit));

  // The design replaces what the windows held: a fresh input window and performance window.
  bench_.UnloadPerformanceWindow();
  FrmInData& input = bench_.ReloadInputWindow();
  // The performance window was unloaded first, so the design goes into a fresh input window and a
  // fresh performance window.
  PutDesignIntoWindows(*parsed.design, input, bench_.PerformanceWindow());
  bench_.ShowModelOfDesign(parsed.design->model);
  opened_ = *parsed.design;
  // openedInto_ is a QPointer, so it becomes null when that input window is deleted, and SaveAs
  // then stops keeping opened_'s extra parts.
  openedInto_ = &input;
  bench_.ShowInputWindow();
  AddRecentDesignFile(path);
  FillRecentMenu();
  // This notice comes after the windows are shown and the recent list is updated, so the design is
  // already open when the user reads it.
  if (!parsed.design->calibration.IsDefault()) {
    dialogs_.Message(&input, QStringLiteral("设计文件中的校准系数（cal.*）只用于批处理命令 tessavar-calc，窗口中的计算不用它们。"),
                     QString(), Dialogs::Icon::Information, Dialogs::Buttons::Ok);
  }
  return true;
}

void DesignFileCommands::OpenAsked() {
  const QString path = dialogs_.OpenFileName(bench_.mainWindow(), QStringLiteral("打开设计文件"), kDesignFileFilter);
  if (!path.isEmpty()) Open(path);
}

bool DesignFileCommands::SaveAs() {
  MFrm* main = bench_.mainWindow();
  FrmInData* input = bench_.inputWindow();
  DesignInput design = DesignOfWindows(*input, bench_.performanceWindow(false));
  design.model = bench_.engine().model();
  // Only the input window that received the opened design passes this test; a reloaded window is a
  // different object and fails it.
  if (openedInto_ == input) KeepWhatTheWindowsDoNotShow(opened_, design);
  QString name = input->Box("TxtType")->text().trimmed();
  // Example: an empty "TxtType", or "a/b", proposes "design.design".
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) name = QStringLiteral("design");
  QString path = dialogs_.SaveFileName(main, QStringLiteral("设计文件另存为"), kDesignFileFilter,
                                       name + QStringLiteral(".design"));
  if (path.isEmpty()) return false;
  // Example: "motor" becomes "motor.design"; "motor.txt" is kept as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".design");
  const std::string error = WriteDesignFile(design, QFile::encodeName(path).toStdString(), MessageLanguage::Chinese);
  if (!error.empty()) {
    dialogs_.Message(main, QStringLiteral("无法保存设计文件：\n%1").arg(QString::fromStdString(error)), QString(),
                     Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
    return false;
  }
  AddRecentDesignFile(path);
  FillRecentMenu();
  return true;
}

bool DesignFileCommands::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    // QDragEnterEvent derives from QDragMoveEvent, so the cast fits both event types.
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (!DroppedDesignFile(drag->mimeData()).isEmpty()) {
      drag->acceptProposedAction();
      // Returning true takes the event; any other event, or a drag without a design file, goes on
      // to the base filter.
      return true;
    }
  } else if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = DroppedDesignFile(drop->mimeData());
    if (!path.isEmpty()) {
      drop->acceptProposedAction();
      // Open shows its own messages, so the drop is accepted even when the file then fails to
      // open.
      Open(path);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tessavar
