// The two key filters of the numeric boxes. A filtered box drops every typed character the filter
// rejects; text put in through the context menu is not filtered (the engine reads its leading number).
#pragma once

#include <QObject>

class QKeyEvent;
class QLineEdit;

namespace tessavar {

// Character codes of typed keys: "0" to "9" and backspace (8).
bool IsIntegerKey(int code);
// "0" to "9", the decimal point (46) and backspace (8). Several points may be typed.
bool IsDecimalKey(int code);

enum class KeyFilterKind { None, Integer, Decimal };

// The character code a key press types, as a classic key-press handler sees it: Ctrl with a letter
// gives its control code (Ctrl+C is 3), Backspace 8; -1 for keys that type nothing (arrows, Delete,
// Tab, Enter and function keys), which are never filtered.
int TypedCharCode(const QKeyEvent& event);

// Filters the typed keys of box. The filter object is owned by the box.
void InstallKeyFilter(QLineEdit* box, KeyFilterKind kind);

class KeyFilter : public QObject {
  Q_OBJECT

 public:
  KeyFilter(KeyFilterKind kind, QObject* parent) : QObject(parent), kind_(kind) {}
  KeyFilterKind kind() const { return kind_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyFilterKind kind_;
};

}  // namespace tessavar
