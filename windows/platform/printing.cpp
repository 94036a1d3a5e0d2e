/*
 * Passes print jobs to the printing module, resolving its entry points on first use and handing
 * each call the PDF target set by SetFileTarget. The target is process-wide and read on every job,
 * so it must be set before the jobs it should redirect.
 */
#include "windows/platform/printing.h"

#include "windows/platform/printing_module.h"
#include "windows/platform/program_modules.h"

namespace tessavar::printing {

namespace {

QString& Target() {
  static QString target;
  return target;
}

// The printing module's entry points, loaded on first use; all null when it cannot be loaded: then
// there is no printer.
struct Module {
  TessavarHasDefaultPrinter hasDefaultPrinter = nullptr;
  TessavarPrintText printText = nullptr;
  TessavarPrintWindowImage printWindowImage = nullptr;
};

// Built once by a static initialiser on the first call; a module that failed to load is never
// tried again.
const Module& LoadedModule() {
  static const Module module = [] {
    constexpr const char* kName = "tessavar-printing";
    Module loaded;
    loaded.hasDefaultPrinter = reinterpret_cast<TessavarHasDefaultPrinter>(ModuleFunction(kName, "tessavar_has_default_printer"));
    loaded.printText = reinterpret_cast<TessavarPrintText>(ModuleFunction(kName, "tessavar_print_text"));
    loaded.printWindowImage = reinterpret_cast<TessavarPrintWindowImage>(ModuleFunction(kName, "tessavar_print_window_image"));
    // All or nothing: a partial set is reset to all null, so each call tests only the pointer it
    // uses.
    if (!loaded.hasDefaultPrinter || !loaded.printText || !loaded.printWindowImage) loaded = Module();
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
  // A file target counts as a printer even with no default printer, but only when the module
  // loaded.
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
