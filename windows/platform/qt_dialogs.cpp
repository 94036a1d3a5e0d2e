/*
 * Implements the Dialogs interface with Qt's message, input, file and font dialogs, with Chinese
 * captions on their buttons and a default title for untitled boxes. Each call is modal and returns
 * once the user closes its dialog.
 */
#include "windows/platform/qt_dialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tessavar {

// isEmpty covers both a null and an empty title.
QString ShownTitle(const QString& title) { return title.isEmpty() ? QStringLiteral("Tessavar") : title; }

Dialogs::Answer QtDialogs::Message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                                   Buttons buttons) {
  QMessageBox box(parent);
  box.setWindowTitle(ShownTitle(title));
  box.setText(text);
  // Plain text, so a message that looks like markup is shown as typed.
  box.setTextFormat(Qt::PlainText);
  switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
  }
  if (buttons == Buttons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    // Captions are set after setStandardButtons, which creates the buttons that button() returns.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  }
  // Read as one sentence by a screen reader: the title, then the message.
  box.setAccessibleName(ShownTitle(title));
  box.setAccessibleDescription(text);
  const int pressed = box.exec();
  // An Ok box answers Ok however it was closed; a Yes/No box closed any way but Yes, such as by
  // Escape, answers No.
  if (buttons == Buttons::Ok) return Answer::Ok;
  return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString QtDialogs::Input(QWidget* parent, const QString& prompt, const QString& title, QPoint topLeft) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(ShownTitle(title));
  dialog.setLabelText(prompt);
  // Starts empty each time; a cancelled dialog also returns an empty string, so both give the same
  // result.
  dialog.setTextValue(QString());
  dialog.setOkButtonText(QStringLiteral("确定"));
  dialog.setCancelButtonText(QStringLiteral("取消"));
  // Placed before exec, so it opens at the caller's point rather than centred.
  dialog.move(topLeft);
  if (dialog.exec() != QDialog::Accepted) return QString();
  return dialog.textValue();
}

QString QtDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, title.isEmpty() ? QStringLiteral("打开") : title, QString(), filter);
}

QString QtDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                const QString& defaultName) {
  // The program sets no default extension: the name is taken as typed.
  return QFileDialog::getSaveFileName(parent, title.isEmpty() ? QStringLiteral("另存为") : title, defaultName,
                                      filter);
}

std::optional<QFont> QtDialogs::ChooseFont(QWidget* parent, const QFont& initial) {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("字体"));
  // ok stays false when the user cancels, and the font returned then is dropped.
  if (!ok) return std::nullopt;
  return font;
}

}  // namespace tessavar
