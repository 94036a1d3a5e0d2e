/*
 * Sets a line edit's text scrolled to its start; null is ignored.
 */
#include "windows/platform/program_text.h"

#include <QLineEdit>

namespace tessavar {

void SetProgramText(QLineEdit* box, const QString& text) {
  if (!box) return;
  box->setText(text);
  box->setCursorPosition(0);
}

}  // namespace tessavar
