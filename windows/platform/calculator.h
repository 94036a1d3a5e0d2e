// The desktop's calculator program, started and not waited for.
#pragma once

#include <QString>
#include <QStringList>

namespace tessavar {

// Calculator programs in the order they are tried.
QStringList CalculatorPrograms();

// What to tell a user who has none of them: the programs looked for and the Debian packages that
// bring them.
QString MissingCalculatorMessage();

// The full path of the first of programs found on PATH; "" when none is.
QString FindFirstProgram(const QStringList& programs);

// Starts the first calculator found; false when none could be started.
bool StartCalculator();

}  // namespace tessavar
