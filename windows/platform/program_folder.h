// Where the program lives, and what lies beside it.
#pragma once

#include <QFont>
#include <QString>

namespace tessavar {

// The folder that holds the program.
QString ProgramFolder();

// The folder of the help pages: "help" beside the program, or the installed share folder.
QString HelpFolder();

// A Chinese font of the given size: 宋体 where installed, else a Noto CJK face that renders it.
QFont ChineseFont(double points);

}  // namespace tessavar
