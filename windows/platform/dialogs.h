// Modal dialogs of the program, behind one interface: the real one shows Qt dialogs to the user;
// the tests' scripted one (tests/doubles) answers from a queue and records what was asked.
#pragma once

#include <QFont>
#include <QPoint>
#include <QString>
#include <optional>

class QWidget;

namespace tessavar {

class Dialogs {
 public:
  enum class Icon { None, Exclamation, Question, Information };
  enum class Buttons { Ok, YesNo };
  enum class Answer { Ok, Yes, No };

  virtual ~Dialogs() = default;
  // Message box; an empty title shows the application title "Tessavar".
  virtual Answer Message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                         Buttons buttons) = 0;
  // Text-input box with prompt, title, top-left screen position and empty entry; "" on cancel.
  virtual QString Input(QWidget* parent, const QString& prompt, const QString& title, QPoint topLeft) = 0;
  // File dialogs; "" on cancel. filter in Qt form, e.g. "文本文件(*.txt)".
  virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) = 0;
  virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                               const QString& defaultName) = 0;
  virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) = 0;
};

}  // namespace tessavar
