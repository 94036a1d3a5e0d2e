// QtDialogs: the dialogs the user sees, as Qt shows them.
#pragma once

#include "windows/platform/dialogs.h"

namespace tessavar {

class QtDialogs : public Dialogs {
 public:
  Answer Message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                 Buttons buttons) override;
  QString Input(QWidget* parent, const QString& prompt, const QString& title, QPoint topLeft) override;
  QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) override;
  QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                       const QString& defaultName) override;
  std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
};

// The title a message box shows: the application title when none is given.
QString ShownTitle(const QString& title);

}  // namespace tessavar
