// Printing on the default printer. Without a printer every call ends silently (returns false). The
// work is done by the printing module (printing_module.h), loaded on the first call.
// Tests (and anyone who wants a file instead of paper) send the pages to a PDF file.
#pragma once

#include <QFont>
#include <QPoint>
#include <QString>

class QWidget;

namespace tessavar {

namespace printing {

// "" = the default printer; otherwise every later print job goes to this PDF file.
void SetFileTarget(const QString& pdfPath);
QString FileTarget();

// Whether print jobs have somewhere to go: a default printer, or the file target.
bool HasPrinter();

// The text as one document in the given font (colour is not passed), ended by a line end.
bool PrintText(const QFont& font, const QString& text);

// An image of the window with its top-left corner at the given position on the page, in twips.
bool PrintWindowImage(QWidget* window, QPoint topLeftTwips);

}  // namespace printing

}  // namespace tessavar
