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

// Makes ChineseFont(9) the program's default font: menus, message boxes and Qt's dialogs are drawn
// in the same face as the windows, as Chinese Windows drew them in 宋体 9 pt. (The default font's
// own fallback for Chinese would load a second CJK face, some megabytes, for the menus alone.)
void UseChineseFontThroughout();

}  // namespace tessavar
