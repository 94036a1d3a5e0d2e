/*
 * Holds the start-up steps that need the windows. ParseProgramArguments reduces the arguments to
 * at most one design path. OpenRequestedDesign loads a path through DesignFileCommands and brings
 * a Workbench window to the front. When an environment variable names an output file,
 * WriteOpenedDesignForTest writes the windows' design to it and ends the event loop.
 */
#include "windows/shell/program_start.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include "batch/design_file_writer.h"
#include "windows/design/design_files.h"
#include "windows/design/frm_in_data.h"
#include "windows/shell/design_file_commands.h"
#include "windows/shell/mfrm.h"
#include "windows/shell/workbench.h"

namespace tessavar {

QString ProgramHelpText() {
  return QString::fromUtf8(kProgramUsage) +
         QStringLiteral(
             "Tessavar: design calculation of small permanent-magnet brushed DC motors (Chinese interface).\n"
             "Opens the main window; one copy runs per user. DESIGN-FILE (a .design file, as tessavar-calc\n"
             "reads) opens in the design windows; when the program already runs, the running copy opens it\n"
             "and comes to the front. Without a display, use tessavar-calc.\n\n"
             "  DESIGN-FILE  the design file to open\n"
             "  -h, --help   show this help and end\n"
             "  --version    show the version and end\n");
}

ProgramArguments ParseProgramArguments(const QStringList& arguments) {
  ProgramArguments result;
  bool optionsEnded = false;
  for (const QString& argument : arguments) {
    // Only the first "--" ends the options, and a later "--" counts as a file. A lone "-" is too
    // short to be an option. Example: {"--", "-x.design"} gives designFile "-x.design".
    if (!optionsEnded && argument == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
      result.error = QStringLiteral("unknown option \"%1\"").arg(argument);
      return result;
    }
    if (!result.designFile.isEmpty()) {
      result.error = QStringLiteral("unexpected argument \"%1\" (one design file only)").arg(argument);
      return result;
    }
    result.designFile = argument;
  }
  return result;
}

void OpenRequestedDesign(Workbench& bench, DesignFileCommands& designFiles, const QString& path) {
  QWidget* front = bench.mainWindow();
  // The main window is the fallback when no path was given or Open fails. Only a successful open
  // brings the input window forward, restored first if it was minimized.
  if (!path.isEmpty() && designFiles.Open(path)) front = bench.inputWindow();
  if (front->isMinimized()) front->showNormal();
  front->show();
  front->raise();
  front->activateWindow();
}

bool WriteOpenedDesignForTest(Workbench& bench) {
  const QString out = qEnvironmentVariable("TESSAVAR_TEST_DESIGN_OUT");
  if (out.isEmpty()) return false;
  FrmInData* input = bench.inputWindow(false);
  // A missing design window is reported like a failed write: its message goes to stderr and the
  // exit code becomes 1.
  const std::string error =
      input ? WriteDesignFile(DesignOfWindows(*input, bench.performanceWindow(false)), QFile::encodeName(out).toStdString())
            : std::string("no design window");
  if (!error.empty()) std::fprintf(stderr, "tessavar: %s\n", error.c_str());
  // Ends the event loop with this code. The function still returns true, so the caller knows the
  // program is ending.
  QApplication::exit(error.empty() ? 0 : 1);
  return true;
}

}  // namespace tessavar
