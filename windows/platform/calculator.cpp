#include "windows/platform/calculator.h"

#include <QProcess>
#include <QStandardPaths>

namespace tessavar {

QStringList CalculatorPrograms() {
  return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("mate-calc"),
          QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

QString FindFirstProgram(const QStringList& programs) {
  for (const QString& name : programs) {
    const QString path = QStandardPaths::findExecutable(name);
    if (!path.isEmpty()) return path;
  }
  return QString();
}

bool StartCalculator() {
  for (const QString& name : CalculatorPrograms()) {
    const QString path = QStandardPaths::findExecutable(name);
    if (!path.isEmpty() && QProcess::startDetached(path, {})) return true;
  }
  return false;
}

}  // namespace tessavar
