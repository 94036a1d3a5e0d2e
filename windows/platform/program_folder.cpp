/*
 * Finds the program and help folders, and picks a Chinese font family once per process from a
 * fixed list of faces.
 */
#include "windows/platform/program_folder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace tessavar {

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString HelpFolder() {
  const QDir program(ProgramFolder());
  const QString beside = program.filePath(QStringLiteral("help"));
  if (QFileInfo(beside).isDir()) return beside;
  const QString installed = QDir::cleanPath(program.filePath(QStringLiteral("../share/tessavar/help")));
  if (QFileInfo(installed).isDir()) return installed;
  // The build-tree folder is preferred; when neither folder exists that path is still returned, so
  // callers always get a path.
  return beside;
}

QFont ChineseFont(double points) {
  // Chosen on the first call only; fonts installed later are not seen.
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"宋体", "SimSun", "Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Zen Hei",
                             "AR PL UMing CN"})
      if (families.contains(QString::fromUtf8(name))) return QString::fromUtf8(name);
    return QStringLiteral("Noto Sans CJK SC");
  }();
  QFont font(family);
  font.setPointSizeF(points);
  return font;
}

void UseChineseFontThroughout() { QApplication::setFont(ChineseFont(9)); }

}  // namespace tessavar
