// libtessavar-printing.so: printing on the default printer or into a PDF file (printing_module.h).
#include "windows/platform/printing_module.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QWidget>
#include <memory>

namespace {

// The printer to use, or nullptr when there is none.
std::unique_ptr<QPrinter> OpenPrinter(const QString& pdfTarget) {
  // A non-empty target always wins; the PDF printer needs no installed printer and is not checked
  // with isValid.
  if (!pdfTarget.isEmpty()) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdfTarget);
    return printer;
  }
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (!printer->isValid()) return nullptr;
  return printer;
}

}  // namespace

extern "C" {

Q_DECL_EXPORT bool tessavar_has_default_printer() { return !QPrinterInfo::defaultPrinter().isNull(); }

Q_DECL_EXPORT bool tessavar_print_text(const QString& pdfTarget, const QFont& font, const QString& text) {
  auto printer = OpenPrinter(pdfTarget);
  if (!printer) return false;
  QTextDocument document;
  document.setDefaultFont(font);
  // The font applies to the whole document, and the appended line end is the one the interface
  // promises.
  document.setPlainText(text + QLatin1Char('\n'));
  document.print(printer.get());
  // document.print returns nothing, so success is read from the printer's state afterwards.
  return printer->printerState() != QPrinter::Error;
}

Q_DECL_EXPORT bool tessavar_print_window_image(const QString& pdfTarget, QWidget* window, QPoint topLeftTwips) {
  if (!window) return false;
  auto printer = OpenPrinter(pdfTarget);
  if (!printer) return false;
  const QPixmap image = window->grab();
  QPainter painter;
  if (!painter.begin(printer.get())) return false;
  // Twips and screen pixels (96 per inch) to printer dots, measured from the paper's corner.
  const double dots = printer->resolution();
  const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
  const QRectF page = printer->pageRect(QPrinter::DevicePixel);
  // The painter's origin is the printable page's corner, so the margin is subtracted: at 600 dpi,
  // 1440 twips (one inch) is 600 dots, and with a 150-dot left margin the image lands at 450.
  const QPointF at(topLeftTwips.x() / 1440.0 * dots - (page.left() - paper.left()),
                   topLeftTwips.y() / 1440.0 * dots - (page.top() - paper.top()));
  // A 96-dpi screen pixel keeps its size on paper: a 200-pixel-wide grab at 600 dpi is 1250 dots
  // wide.
  painter.drawPixmap(QRectF(at, QSizeF(image.width() * dots / 96.0, image.height() * dots / 96.0)), image,
                     QRectF(image.rect()));
  return painter.end();
}

}  // extern "C"
