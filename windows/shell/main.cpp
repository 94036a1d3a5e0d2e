// tessavar: the desktop program. One copy per user; without a display it points to the batch command.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "windows/platform/accessibility.h"
#include "windows/platform/qt_dialogs.h"
#include "windows/platform/single_instance.h"
#include "windows/shell/design_file_commands.h"
#include "windows/shell/mfrm.h"
#include "windows/shell/workbench.h"

namespace {
bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}
}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fputs("tessavar: 没有图形显示（DISPLAY 未设置），无法打开窗口。\n"
               "tessavar: no display; to run a design without windows use the batch command:\n"
               "  tessavar-calc DESIGN-FILE [--summary | --dump | --chart]\n",
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessavar"));
  QApplication::setApplicationVersion(QStringLiteral("1.00"));
  QApplication::setDesktopFileName(QStringLiteral("tessavar"));
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own dialogs (file, font, input) in Chinese, like the rest of the program.
  QTranslator qtChinese;
  if (qtChinese.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtChinese);
  }

  tessavar::SingleInstance instance;
  if (!instance.TryAcquire()) return 0;  // another copy runs: end silently

  tessavar::InstallAccessibility();
  tessavar::QtDialogs dialogs;
  tessavar::Workbench workbench(dialogs);
  QObject::connect(workbench.mainWindow(), &tessavar::MFrm::ended, &app, &QApplication::quit,
                   Qt::QueuedConnection);
  tessavar::DesignFileCommands designFiles(workbench, dialogs);
  workbench.mainWindow()->show();
  // A design file given on the command line (as a file manager passes it) opens in the windows.
  for (const QString& argument : QApplication::arguments().mid(1)) {
    if (tessavar::IsDesignFileName(argument)) {
      designFiles.Open(argument);
      break;
    }
  }
  return QApplication::exec();
}
