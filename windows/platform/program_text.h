// Texts the program (not the user) puts into a one-line box show from their start, as the classic
// boxes did: a long number reads "2.000000023…", not "…4186".
#pragma once

#include <QString>

class QLineEdit;

namespace tessavar {

// Replaces the box's text and shows it from its first character, caret at the start.
void SetProgramText(QLineEdit* box, const QString& text);

}  // namespace tessavar
