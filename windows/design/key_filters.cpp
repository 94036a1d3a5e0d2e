/*
 * Limits what can be typed into numeric line edits. TypedCharCode turns a Qt key event into a
 * classic character code, IsIntegerKey and IsDecimalKey judge that code, and KeyFilter applies the
 * judgement as an event filter that InstallKeyFilter attaches to a box. Keys with code -1 always
 * pass.
 */
#include "windows/design/key_filters.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tessavar {

namespace {
constexpr int kBackspace = 8;
constexpr int kPoint = 46;
bool IsDigit(int code) { return code >= '0' && code <= '9'; }
}  // namespace

bool IsIntegerKey(int code) { return IsDigit(code) || code == kBackspace; }

bool IsDecimalKey(int code) { return IsDigit(code) || code == kPoint || code == kBackspace; }

int TypedCharCode(const QKeyEvent& event) {
  const int key = event.key();
  switch (key) {
    case Qt::Key_Backspace: return kBackspace;
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Escape:
      return -1;
    default: break;
  }
  const Qt::KeyboardModifiers mods = event.modifiers();
  // Ctrl+V gives 22 ('V' is the 22nd letter), which no kind accepts, so pasting by keyboard is
  // refused.
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
    return key - Qt::Key_A + 1;
  // Ctrl or Alt with anything else types nothing here, so it passes unfiltered.
  if ((mods & Qt::ControlModifier) || (mods & Qt::AltModifier)) return -1;
  const QString text = event.text();
  if (text.isEmpty()) return -1;
  // Only the first UTF-16 unit counts; a multi-character text is judged by its first character.
  return text.at(0).unicode();
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
    return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const int code = TypedCharCode(*key);
  if (code < 0 || kind_ == KeyFilterKind::None) return false;
  const bool accepted = kind_ == KeyFilterKind::Integer ? IsIntegerKey(code) : IsDecimalKey(code);
  if (accepted) return false;
  // A rejected key is dropped; a shortcut it would trigger (Ctrl+V) is not run either.
  event->accept();
  // An accepted ShortcutOverride goes to the box as a normal key press, which is then swallowed
  // here.
  return event->type() == QEvent::KeyPress;
}

void InstallKeyFilter(QLineEdit* box, KeyFilterKind kind) {
  // A null box or the None kind installs nothing.
  if (!box || kind == KeyFilterKind::None) return;
  box->installEventFilter(new KeyFilter(kind, box));
  // Typed digits only: no input method composes other characters into the box.
  box->setAttribute(Qt::WA_InputMethodEnabled, false);
  box->setInputMethodHints(kind == KeyFilterKind::Integer ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
}

}  // namespace tessavar
