// What an assistive tool reads: the design windows announce themselves as windows, and the
// performance window's picture box gives its result lines as text.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTextInterface>

#include "windows/design/frm_in_data.h"
#include "windows/platform/picture_box.h"
#include "tests/doubles/scripted_dialogs.h"

namespace tessavar {
namespace {

TEST(Accessibility, DesignWindowIsAWindowNamedByItsCaption) {
  ScriptedDialogs dialogs;
  FrmInData window(dialogs);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Window);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("绕组设计-[数据输入]"));
}

TEST(Accessibility, PictureBoxReadsAsItsPrintedLines) {
  PictureBox box;
  box.resize(513, 281);
  box.Print("", true);
  box.Print("            空载性能：", true);
  box.Print("转矩 ", false);
  box.Print("650.00000 g.cm", true);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&box);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::StaticText);
  QAccessibleTextInterface* text = a->textInterface();
  ASSERT_NE(text, nullptr);
  const QString expected = QStringLiteral("\n            空载性能：\n转矩 650.00000 g.cm");
  EXPECT_EQ(text->text(0, text->characterCount()), expected);
  EXPECT_EQ(a->text(QAccessible::Value), expected);
  box.Clear();
  EXPECT_EQ(text->characterCount(), 0);
}

}  // namespace
}  // namespace tessavar
