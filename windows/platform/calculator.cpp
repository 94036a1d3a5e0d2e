/*
 * Keeps one table of calculator programs, each paired with the Debian package that installs it.
 * Listing, the missing-program message and starting all read that table in order, so the first
 * program found on PATH wins.
 */
#include "windows/platform/calculator.h"

#include <QProcess>
#include <QStandardPaths>

namespace tessavar {

namespace {

struct Calculator {
  const char* program;
  const char* package;  // the Debian package that installs it
};
constexpr Calculator kCalculators[] = {
    {"gnome-calculator", "gnome-calculator"}, {"kcalc", "kcalc"},
    {"mate-calc", "mate-calc"},               {"galculator", "galculator"},
    {"qalculate-gtk", "qalculate-gtk"},       {"xcalc", "x11-apps"},
};

}  // namespace

QStringList CalculatorPrograms() {
  QStringList programs;
  for (const Calculator& c : kCalculators) programs << QString::fromUtf8(c.program);
  return programs;
}

QString MissingCalculatorMessage() {
  QStringList programs, packages;
  for (const Calculator& c : kCalculators) {
    programs << QString::fromUtf8(c.program);
    packages << QString::fromUtf8(c.package);
  }
  // packages.first() is the first row's package, used as the sample apt command. The table is a
  // fixed non-empty array, so first() always has an element.
  return QStringLiteral("没有找到计算器程序。本软件依次查找：%1。\n"
                        "请安装其中之一，例如在终端中输入：\n    sudo apt install %2\n"
                        "（可选的 Debian 软件包：%3）")
      .arg(programs.join(QStringLiteral("、")), packages.first(), packages.join(QStringLiteral("、")));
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
    // A program that is found but fails to start falls through to the next row. False comes only
    // after every row has been tried.
    if (!path.isEmpty() && QProcess::startDetached(path, {})) return true;
  }
  return false;
}

}  // namespace tessavar
