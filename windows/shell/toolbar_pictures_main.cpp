// tessavar-toolbar-pictures FOLDER: draws the toolbar pictures into FOLDER/1.png … FOLDER/16.png (run
// by the build with Qt's offscreen platform; the program carries the files as resources).
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "windows/shell/toolbar_pictures.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) {
    std::fputs("usage: tessavar-toolbar-pictures FOLDER\n", stderr);
    return 2;
  }
  const QDir folder(arguments.at(1));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "tessavar-toolbar-pictures: cannot create %s\n", qPrintable(folder.path()));
    return 1;
  }
  for (int picture = 1; picture <= tessavar::kToolbarPictures; ++picture) {
    const QString path = folder.filePath(QStringLiteral("%1.png").arg(picture));
    if (!tessavar::DrawToolbarPicture(picture).save(path, "PNG")) {
      std::fprintf(stderr, "tessavar-toolbar-pictures: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
