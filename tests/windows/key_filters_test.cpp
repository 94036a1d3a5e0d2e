// The two key filters: the pure character tables, and typed keys through a real box.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "windows/design/key_filters.h"

namespace tessavar {
namespace {

// Each code is checked against both tables at once: the integer table takes digits and backspace
// (8), the decimal table adds only '.', and control codes such as 3, 22 and 24 fail both.
TEST(KeyFilters, CharacterTable) {
  struct Case {
    int code;
    bool integer;
    bool decimal;
  };
  const Case cases[] = {
      {'0', true, true}, {'5', true, true},   {'9', true, true},    // digits
      {8, true, true},                                              // backspace
      {'.', false, true},                                           // decimal point
      {'-', false, false}, {'+', false, false}, {'E', false, false}, {'e', false, false},
      {',', false, false}, {' ', false, false}, {'/', false, false}, {':', false, false},
      {3, false, false},   {22, false, false},  {24, false, false},  // Ctrl+C, Ctrl+V, Ctrl+X
      {13, false, false},  {9, false, false},   {0, false, false},
      {0xFF10, false, false},  // full-width digit zero
      {0x8BA1, false, false},  // 计
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsIntegerKey(c.code), c.integer) << "code " << c.code;
    EXPECT_EQ(IsDecimalKey(c.code), c.decimal) << "code " << c.code;
  }
}

// A key maps to a character code only for printable text or a Ctrl letter, so Ctrl+V still gives
// 22 with empty text; navigation keys, Tab, Return and Alt combinations give -1.
TEST(KeyFilters, TypedCharCodeOfKeys) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
    int code;
  };
  const Case cases[] = {
      {Qt::Key_5, Qt::NoModifier, "5", '5'},
      {Qt::Key_Period, Qt::NoModifier, ".", '.'},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
      {Qt::Key_C, Qt::ControlModifier, "\x03", 3},
      {Qt::Key_V, Qt::ControlModifier, "", 22},
      {Qt::Key_Left, Qt::NoModifier, "", -1},
      {Qt::Key_Delete, Qt::NoModifier, "", -1},
      {Qt::Key_Tab, Qt::NoModifier, "\t", -1},
      {Qt::Key_Return, Qt::NoModifier, "\r", -1},
      {Qt::Key_N, Qt::AltModifier, "n", -1},
  };
  for (const Case& c : cases) {
    // TypedCharCode sees only this event, so the case's key, modifiers and text together fix the
    // result.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.text);
    EXPECT_EQ(TypedCharCode(event), c.code) << "key " << c.key;
  }
}

// typed is sent key by key into a filtered box; expected is the box's text afterwards.
struct TypedCase {
  KeyFilterKind kind;
  const char* typed;
  const char* expected;
};

// Every key is judged alone, not the text so far, so "1.2.3" keeps every point and "3,5 V" keeps
// only 3 and 5.
TEST(KeyFilters, TypedKeysThroughABox) {
  const TypedCase cases[] = {
      {KeyFilterKind::Decimal, "1.2.3", "1.2.3"},  // several points can be typed
      {KeyFilterKind::Decimal, "-12", "12"},       // no minus sign
      {KeyFilterKind::Decimal, "1e5", "15"},       // no exponent letter
      {KeyFilterKind::Decimal, "3,5 V", "35"},
      {KeyFilterKind::Integer, "2.5", "25"},
      {KeyFilterKind::Integer, "12", "12"},
      {KeyFilterKind::None, "ZYT-50 a.b", "ZYT-50 a.b"},
  };
  for (const TypedCase& c : cases) {
    // A new box for each case, so no text or filter carries into the next case.
    QLineEdit box;
    InstallKeyFilter(&box, c.kind);
    QTest::keyClicks(&box, QString::fromUtf8(c.typed));
    EXPECT_EQ(box.text(), QString::fromUtf8(c.expected)) << c.typed;
  }
}

// "123", then Backspace gives "12", Home moves to the start and Delete removes '1', leaving "2";
// Delete passes because its code is -1.
TEST(KeyFilters, BackspaceAndEditingKeysStillWork) {
  QLineEdit box;
  InstallKeyFilter(&box, KeyFilterKind::Integer);
  QTest::keyClicks(&box, "123");
  QTest::keyClick(&box, Qt::Key_Backspace);
  QTest::keyClick(&box, Qt::Key_Home);
  QTest::keyClick(&box, Qt::Key_Delete);
  EXPECT_EQ(box.text(), "2");
}

TEST(KeyFilters, ClipboardShortcutsAreDroppedButInsertedTextIsNot) {
  QLineEdit box;
  InstallKeyFilter(&box, KeyFilterKind::Decimal);
  box.setText("12");
  box.selectAll();
  // Ctrl+X gives code 24, which the decimal table refuses, so the selection is not cut.
  QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);  // Ctrl+X is a control character: dropped
  EXPECT_EQ(box.text(), "12");
  box.setText(QString());
  // insert puts text in without key events, so the filter never sees it.
  box.insert("12V");  // text put in through the context menu is not filtered
  EXPECT_EQ(box.text(), "12V");
}

}  // namespace
}  // namespace tessavar
