#include "windows/platform/program_modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace tessavar {

QFunctionPointer ModuleFunction(const char* module, const char* symbol) {
  const QDir program(QCoreApplication::applicationDirPath());
  const QString file = QStringLiteral("lib%1").arg(QString::fromUtf8(module));
  for (const QString& folder : {program.path(), program.filePath(QStringLiteral(TESSAVAR_MODULE_DIR))}) {
    // A loaded module stays loaded (QLibrary does not unload it when the object goes).
    QLibrary library(QDir(folder).filePath(file));
    if (!library.load()) continue;
    if (QFunctionPointer function = library.resolve(symbol)) return function;
  }
  return nullptr;
}

}  // namespace tessavar
