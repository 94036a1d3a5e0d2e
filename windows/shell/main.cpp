// tessavar: the desktop program. One copy per user; without a display it points to the batch command.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/version.h"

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

constexpr const char* kUsage =
    "usage: tessavar [-h | --help] [--version] [Qt options such as -platform NAME or -style NAME]\n";

// --help and --version are answered before anything else happens: no window, no lock, no store.
// Returns the exit code when the program ends here.
std::optional<int> AnswerInformationOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kUsage, stdout);
      std::fputs("Tessavar: design calculation of small permanent-magnet brushed DC motors (Chinese interface).\n"
                 "Opens the main window; one copy runs per user. Without a display, use tessavar-calc.\n\n"
                 "  -h, --help   show this help and end\n"
                 "  --version    show the version and end\n",
                 stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("tessavar %s\n", tessavar::kVersion);
      return 0;
    }
  }
  return std::nullopt;
}

// What is left once Qt has taken its own options: the program takes no arguments of its own.
std::optional<int> RefuseLeftoverArguments(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const bool option = argv[1][0] == '-';
  std::fprintf(stderr, "tessavar: %s \"%s\"\n%s", option ? "unknown option" : "unexpected argument", argv[1], kUsage);
  return 1;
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
  if (const std::optional<int> code = RefuseLeftoverArguments(argc, argv)) return *code;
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
