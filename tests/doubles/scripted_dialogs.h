// ScriptedDialogs: answers every dialog from queues and records what was asked, so that the windows'
// flows run in tests without a user. An empty queue answers as a user who cancels would: OK for a
// single-button box, No for a question, nothing for the input and file dialogs.
#pragma once

#include <QStringList>
#include <deque>
#include <vector>

#include "windows/platform/dialogs.h"

namespace tessavar {

class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind { Message, Input, OpenFile, SaveFile, Font };
  struct Call {
    Kind kind = Kind::Message;
    QString text;         // message text or prompt
    QString title;        // as shown: "" became "Tessavar"
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    QPoint topLeft;       // input box position
    QString filter;       // file dialogs
    QString defaultName;  // save dialog
  };

  Answer Message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                 Buttons buttons) override;
  QString Input(QWidget* parent, const QString& prompt, const QString& title, QPoint topLeft) override;
  QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) override;
  QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                       const QString& defaultName) override;
  std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;

  std::deque<Answer> answers;          // message boxes with Yes/No
  std::deque<QString> inputs;          // input boxes
  std::deque<QString> fileNames;       // open and save dialogs
  std::deque<std::optional<QFont>> fonts;
  std::vector<Call> calls;

  // Message texts in the order shown.
  QStringList MessageTexts() const;
};

}  // namespace tessavar
