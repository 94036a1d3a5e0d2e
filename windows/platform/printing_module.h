// The entry points of the printing module (libtessavar-printing.so), the one piece of the program that
// uses Qt's print support. The program loads it on the first print, so that Qt's print library is not
// loaded at each start; printing.cpp is its only user.
#pragma once

#include <QFont>
#include <QPoint>
#include <QString>

class QWidget;

extern "C" {

// Whether the system has a default printer.
using TessavarHasDefaultPrinter = bool (*)();
// printing::PrintText and printing::PrintWindowImage; pdfTarget "" = the default printer.
using TessavarPrintText = bool (*)(const QString& pdfTarget, const QFont& font, const QString& text);
using TessavarPrintWindowImage = bool (*)(const QString& pdfTarget, QWidget* window, QPoint topLeftTwips);

}
