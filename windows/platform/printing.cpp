#include "windows/platform/printing.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "windows/platform/printing_module.h"

namespace tessavar::printing {

namespace {

QString& Target() {
  static QString target;
  return target;
}

// The printing module's entry points, loaded on first use: beside the program (the build tree),
// then where the package installs it. All null when it cannot be loaded: then there is no printer.
struct Module {
  TessavarHasDefaultPrinter hasDefaultPrinter = nullptr;
  TessavarPrintText printText = nullptr;
  TessavarPrintWindowImage printWindowImage = nullptr;
};

const Module& LoadedModule() {
  static const Module module = [] {
    Module loaded;
    const QDir program(QCoreApplication::applicationDirPath());
    for (const QString& folder : {program.path(), program.filePath(QStringLiteral(TESSAVAR_PRINTING_MODULE_DIR))}) {
      QLibrary library(QDir(folder).filePath(QStringLiteral("libtessavar-printing")));
      if (!library.load()) continue;
      loaded.hasDefaultPrinter = reinterpret_cast<TessavarHasDefaultPrinter>(library.resolve("tessavar_has_default_printer"));
      loaded.printText = reinterpret_cast<TessavarPrintText>(library.resolve("tessavar_print_text"));
      loaded.printWindowImage = reinterpret_cast<TessavarPrintWindowImage>(library.resolve("tessavar_print_window_image"));
      if (loaded.hasDefaultPrinter && loaded.printText && loaded.printWindowImage) break;
      loaded = Module();
    }
    return loaded;
  }();
  return module;
}

}  // namespace

void SetFileTarget(const QString& pdfPath) { Target() = pdfPath; }
QString FileTarget() { return Target(); }

bool HasPrinter() {
  const Module& module = LoadedModule();
  if (!module.hasDefaultPrinter) return false;
  return !Target().isEmpty() || module.hasDefaultPrinter();
}

bool PrintText(const QFont& font, const QString& text) {
  const Module& module = LoadedModule();
  return module.printText && module.printText(Target(), font, text);
}

bool PrintWindowImage(QWidget* window, QPoint topLeftTwips) {
  if (!window) return false;
  const Module& module = LoadedModule();
  return module.printWindowImage && module.printWindowImage(Target(), window, topLeftTwips);
}

}  // namespace tessavar::printing
