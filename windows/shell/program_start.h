// How the program starts: its own command line (Qt has taken its options before), the one copy per
// user, and the design file a file manager passes (to this copy, or to the copy that already runs).
#pragma once

#include <QString>
#include <QStringList>

namespace tessavar {

class DesignFileCommands;
class Workbench;

inline constexpr const char* kProgramUsage =
    "usage: tessavar [DESIGN-FILE] [-h | --help] [--version] [Qt options such as -platform NAME or -style NAME]\n";

// What --help prints.
QString ProgramHelpText();

struct ProgramArguments {
  QString designFile;  // the design file to open; empty: none
  QString error;       // usage error naming the argument; empty when the arguments are fine
};

// The arguments left after the program's name and Qt's own options: at most one design file
// ("--" ends the options, so a file named "-x.design" can be given after it).
ProgramArguments ParseProgramArguments(const QStringList& arguments);

// Opens the design file a copy of the program was given (path relative to that copy's folder
// made absolute beforehand) and brings the design windows, or the main window, to the front.
void OpenRequestedDesign(Workbench& bench, DesignFileCommands& designFiles, const QString& path);

// For the program's own process tests: when the environment names TESSAVAR_TEST_DESIGN_OUT, each
// design file opened from a command line is followed by the windows' design written to that file
// as "设计文件另存为" writes it, and the program ends. Returns whether it did so.
bool WriteOpenedDesignForTest(Workbench& bench);

}  // namespace tessavar
