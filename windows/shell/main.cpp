// tessavar: the desktop program. One copy per user; without a display it points to the batch command.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/version.h"

#include "windows/platform/accessibility.h"
#include "windows/platform/program_folder.h"
#include "windows/platform/qt_dialogs.h"
#include "windows/platform/qt_translations.h"
#include "windows/platform/single_instance.h"
#include "windows/shell/design_file_commands.h"
#include "windows/shell/mfrm.h"
#include "windows/shell/program_start.h"
#include "windows/shell/workbench.h"

namespace {
bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// --help and --version are answered before anything else happens: no window, no lock, no store.
// Returns the exit code when the program ends here.
std::optional<int> AnswerInformationOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--")) break;  // file names follow
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(tessavar::ProgramHelpText().toLocal8Bit().constData(), stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("tessavar %s\n", tessavar::kVersion);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> code = AnswerInformationOptions(argc, argv)) return *code;
  if (!HasDisplay()) {
    std::fputs("tessavar: 没有图形显示（DISPLAY 未设置），无法打开窗口。\n"
               "tessavar: no display; to run a design without windows use the batch command:\n"
               "  tessavar-calc DESIGN-FILE [--summary | --dump | --chart]\n",
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // Qt set the user's locale for the whole process; numbers in files and texts keep their ".".
  std::setlocale(LC_NUMERIC, "C");
  // What is left once Qt has taken its own options: at most one design file.
  QStringList leftover;
  for (int i = 1; i < argc; ++i) leftover << QFile::decodeName(argv[i]);
  const tessavar::ProgramArguments arguments = tessavar::ParseProgramArguments(leftover);
  if (!arguments.error.isEmpty()) {
    std::fprintf(stderr, "tessavar: %s\n%s", arguments.error.toLocal8Bit().constData(), tessavar::kProgramUsage);
    return 1;
  }
  // A relative name is the starting folder's, also for a copy that runs in another folder.
  const QString designFile =
      arguments.designFile.isEmpty() ? QString() : QFileInfo(arguments.designFile).absoluteFilePath();
  QApplication::setApplicationName(QStringLiteral("Tessavar"));
  QApplication::setApplicationVersion(QStringLiteral("1.00"));
  QApplication::setDesktopFileName(QStringLiteral("tessavar"));
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own dialogs (file, font, input) in Chinese, like the rest of the program.
  const tessavar::ChineseQtTexts qtChinese;

  tessavar::SingleInstance instance;
  if (!instance.TryAcquire()) {
    // Another copy runs: it opens the file (or only comes to the front), and this copy ends.
    if (instance.SendToRunningCopy(designFile)) return 0;
    std::fputs("tessavar: 程序已在运行，但无法把设计文件交给它。\n", stderr);
    return designFile.isEmpty() ? 0 : 1;
  }

  tessavar::UseChineseFontThroughout();
  tessavar::InstallAccessibility();
  tessavar::QtDialogs dialogs;
  tessavar::Workbench workbench(dialogs);
  QObject::connect(workbench.mainWindow(), &tessavar::MFrm::ended, &app, &QApplication::quit,
                   Qt::QueuedConnection);
  tessavar::DesignFileCommands designFiles(workbench, dialogs);
  workbench.mainWindow()->show();
  const auto openDesign = [&](const QString& path) {
    tessavar::OpenRequestedDesign(workbench, designFiles, path);
    if (!path.isEmpty()) tessavar::WriteOpenedDesignForTest(workbench);
  };
  QObject::connect(&instance, &tessavar::SingleInstance::openRequested, &workbench, openDesign);
  // A design file given on the command line (as a file manager passes it) opens in the windows.
  if (!designFile.isEmpty()) QTimer::singleShot(0, &workbench, [&] { openDesign(designFile); });
  return QApplication::exec();
}
