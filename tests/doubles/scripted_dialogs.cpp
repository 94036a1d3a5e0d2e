/*
 * Each override first appends a Call recording the arguments its dialog kind uses, then takes the
 * next queued answer through TakeOr. When that queue is empty, TakeOr returns the given fallback
 * instead.
 */
#include "tests/doubles/scripted_dialogs.h"

#include "windows/platform/qt_dialogs.h"

namespace tessavar {

namespace {
// Copies the front before pop_front destroys it, so queued answers are used once each, in the
// order queued.
template <class T>
T TakeOr(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T value = queue.front();
  queue.pop_front();
  return value;
}
}  // namespace

Dialogs::Answer ScriptedDialogs::Message(QWidget*, const QString& text, const QString& title, Icon icon,
                                         Buttons buttons) {
  calls.push_back({Kind::Message, text, ShownTitle(title), icon, buttons, {}, {}, {}});
  // A single-button box takes nothing from answers, so the queued answers line up only with the
  // questions.
  if (buttons == Buttons::Ok) return Answer::Ok;
  return TakeOr(answers, Answer::No);
}

QString ScriptedDialogs::Input(QWidget*, const QString& prompt, const QString& title, QPoint topLeft) {
  calls.push_back({Kind::Input, prompt, ShownTitle(title), Icon::None, Buttons::Ok, topLeft, {}, {}});
  return TakeOr(inputs, QString());
}

// Open and save share the fileNames queue, so a test queues names in the order the two kinds are
// asked.
QString ScriptedDialogs::OpenFileName(QWidget*, const QString& title, const QString& filter) {
  calls.push_back({Kind::OpenFile, {}, title, Icon::None, Buttons::Ok, {}, filter, {}});
  return TakeOr(fileNames, QString());
}

QString ScriptedDialogs::SaveFileName(QWidget*, const QString& title, const QString& filter,
                                      const QString& defaultName) {
  calls.push_back({Kind::SaveFile, {}, title, Icon::None, Buttons::Ok, {}, filter, defaultName});
  return TakeOr(fileNames, QString());
}

std::optional<QFont> ScriptedDialogs::ChooseFont(QWidget*, const QFont&) {
  calls.push_back({Kind::Font, {}, {}, Icon::None, Buttons::Ok, {}, {}, {}});
  return TakeOr(fonts, std::optional<QFont>());
}

QStringList ScriptedDialogs::MessageTexts() const {
  QStringList texts;
  for (const Call& call : calls)
    if (call.kind == Kind::Message) texts << call.text;
  return texts;
}

}  // namespace tessavar
