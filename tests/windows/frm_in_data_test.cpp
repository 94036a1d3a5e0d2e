// The design input window as loaded, its option reactions, the blink, the focus order and the
// presentation of the design run's reports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "windows/design/frm_in_data.h"
#include "tests/windows/frame_rows.h"
#include "tests/doubles/scripted_dialogs.h"

namespace tessavar {
namespace {

// Box names of each slot shape's column. ExpectSlotColumns requires every box in a column to share
// that column's enabled state.
const char* const kPearBoxes[] = {"TxtW20lx", "Txtr21lx", "Txtr23lx", "Txtd20lx", "Txtd24lx"};
const char* const kFlatBoxes[] = {"TxtW20pd", "TxtW21pd", "TxtW23pd", "Txtd20pd", "Txtd21pd", "Txtd24pd"};
const char* const kRoundBoxes[] = {"TxtW20yx", "Txtd20yx", "Txtr21yx"};

// The scripted dialogs record each message instead of showing it, so the tests can read the title,
// icon and buttons.
class FrmInDataTest : public ::testing::Test {
 protected:
  ScriptedDialogs dialogs;
  FrmInData window{dialogs};

  // A missing name fails the test through EXPECT_NE, but the caller still receives the null
  // pointer.
  QLineEdit* Box(const char* name) {
    QLineEdit* box = window.Box(name);
    EXPECT_NE(box, nullptr) << name;
    return box;
  }
  // Slot boxes enabled per column: pear, flat-bottomed, circular.
  void ExpectSlotColumns(bool pear, bool flat, bool round) {
    for (const char* name : kPearBoxes) EXPECT_EQ(Box(name)->isEnabled(), pear) << name;
    for (const char* name : kFlatBoxes) EXPECT_EQ(Box(name)->isEnabled(), flat) << name;
    for (const char* name : kRoundBoxes) EXPECT_EQ(Box(name)->isEnabled(), round) << name;
  }
};

TEST_F(FrmInDataTest, FreshLoad) {
  EXPECT_EQ(window.windowTitle(), "绕组设计-[数据输入]");
  EXPECT_EQ(window.Tabs()->count(), 2);
  EXPECT_EQ(window.Tabs()->tabText(0), "&1额定数据与磁钢");
  EXPECT_EQ(window.Tabs()->tabText(1), "&2转子电枢与电刷");
  EXPECT_EQ(window.Tabs()->currentIndex(), 0);
  // The window has 42 input boxes.
  EXPECT_EQ(FrmInData::BoxNames().size(), 42u);
  EXPECT_TRUE(window.Option("OptCiWa")->isChecked());
  EXPECT_TRUE(window.Option("OptTieYang")->isChecked());
  EXPECT_TRUE(window.Option("OptZhuanlx")->isChecked());
  EXPECT_EQ(window.magnetShape(), MagnetShape::Arc);
  EXPECT_EQ(window.magnetMaterial(), MagnetMaterial::Ferrite);
  EXPECT_EQ(window.slotShape(), SlotShape::Pear);
  ExpectSlotColumns(true, false, false);
  EXPECT_TRUE(Box("TxtWaDu")->isEnabled());

  // Txtbt2 starts with the text "计算" instead of a number, and TxtUn and TxtW20lx start empty.
  const std::pair<const char*, const char*> initial[] = {
      {"Txtp", "2"},  {"TxtQxishu", "1.25"}, {"TxtUr", "1.15"}, {"Txtag", "0.637"}, {"TxtUm", "1.1"},
      {"Txtg", "0.06"}, {"TxtKfe", "0.96"}, {"Txtbt2", "计算"},   {"TxtUn", ""},      {"TxtW20lx", ""}};
  for (const auto& [name, text] : initial) EXPECT_EQ(Box(name)->text(), QString::fromUtf8(text)) << name;

  QStringList grades;
  for (int i = 0; i < window.GradeList()->count(); ++i) grades << window.GradeList()->itemText(i);
  EXPECT_EQ(grades, QStringList({"DR225-35", "DR255-35", "DR265-50", "DR280-35", "DR290-50", "DR315-50",
                                 "DR320-35", "DR325-35", "DR360-35", "DR360-50", "DR400-50", "DR405-50",
                                 "DR420-50", "DR440-50", "DR450-50", "DR490-50", "DR510-50", "DR530-50"}));
  // Of the 18 grades, entry 16 is preselected, and the list cannot be typed into.
  EXPECT_EQ(window.GradeList()->currentIndex(), 16);
  EXPECT_EQ(window.GradeList()->currentText(), "DR510-50");
  EXPECT_FALSE(window.GradeList()->isEditable());

  auto* back = window.findChild<QPushButton*>("CmdBack");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->isEnabled());
  EXPECT_TRUE(window.NextButton()->isDefault());
  EXPECT_EQ(window.NextButton()->text(), "下一步(&N)");
  // The blink timer already runs at construction, firing every 150 ms.
  EXPECT_TRUE(window.BlinkTimer()->isActive());
  EXPECT_EQ(window.BlinkTimer()->interval(), 150);
}

// Each box has a caption named "Lbl" plus the box name, set as its buddy so the caption's mnemonic
// reaches the box. Each box also has an accessible name.
TEST_F(FrmInDataTest, CaptionsAreBuddiesAndTipsAreDescriptions) {
  for (std::string_view name : FrmInData::BoxNames()) {
    const QString box = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    auto* label = window.findChild<QLabel*>("Lbl" + box);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->buddy(), window.Box(name)) << name;
    EXPECT_FALSE(window.Box(name)->accessibleName().isEmpty()) << name;
  }
  // The tip appears on both the pole box's caption and its unit label.
  EXPECT_EQ(window.findChild<QLabel*>("LblTxtp")->toolTip(), "应输入偶数");
  EXPECT_EQ(window.findChild<QLabel*>("UnitTxtp")->toolTip(), "应输入偶数");
  EXPECT_EQ(Box("TxtUm")->toolTip(), "工作点回复直线的斜率");
  EXPECT_EQ(Box("TxtUm")->accessibleDescription(), "工作点回复直线的斜率");
  EXPECT_EQ(window.findChild<QLabel*>("LblTxtUm")->toolTip(), "工作点回复直线的斜率");
  EXPECT_EQ(Box("TxtKfe")->toolTip(), "0.92~0.98之间，质量越差，数值越小。");
}

TEST_F(FrmInDataTest, MagnetShapeGreysTheArcAngleAndKeepsItsText) {
  // Choosing the ring magnet greys the angle box with the palette's button colour but keeps its
  // text "120". Going back to the arc restores the Base colour.
  Box("TxtWaDu")->setText("120");
  window.Option("OptCiHuan")->click();
  EXPECT_FALSE(Box("TxtWaDu")->isEnabled());
  EXPECT_EQ(Box("TxtWaDu")->text(), "120");
  EXPECT_EQ(Box("TxtWaDu")->palette().color(QPalette::Base), window.palette().color(QPalette::Active, QPalette::Button));
  EXPECT_EQ(window.magnetShape(), MagnetShape::Ring);
  window.Option("OptCiWa")->click();
  EXPECT_TRUE(Box("TxtWaDu")->isEnabled());
  EXPECT_EQ(Box("TxtWaDu")->text(), "120");
  EXPECT_EQ(Box("TxtWaDu")->palette().color(QPalette::Base), window.palette().color(QPalette::Active, QPalette::Base));
}

TEST_F(FrmInDataTest, SlotShapesEnableTheirColumnAndKeepTheOthersTexts) {
  Box("TxtW20lx")->setText("0.2");
  struct Case {
    const char* option;
    bool pear, flat, round;
    SlotShape shape;
  };
  // The cases end on the pear shape, so the last check matches the fresh load. The pear box's text
  // survives every switch.
  const Case cases[] = {{"OptZhuanpd", false, true, false, SlotShape::FlatBottom},
                        {"OptZhuanyx", false, false, true, SlotShape::Circular},
                        {"OptZhuanlx", true, false, false, SlotShape::Pear}};
  for (const Case& c : cases) {
    window.Option(c.option)->click();
    ExpectSlotColumns(c.pear, c.flat, c.round);
    EXPECT_EQ(window.slotShape(), c.shape) << c.option;
    EXPECT_EQ(Box("TxtW20lx")->text(), "0.2") << c.option;
  }
  // Material options have no reaction.
  window.Option("OptXitu")->click();
  // The material choice changes only the material, and the slot columns stay as they were.
  EXPECT_EQ(window.magnetMaterial(), MagnetMaterial::RareEarthCobalt);
  ExpectSlotColumns(true, false, false);
}

TEST_F(FrmInDataTest, WarningLabelBlinksBrightRedThenDarkRed) {
  // Each tick switches the label's colour, starting with bright red on the first tick: 255, then
  // 128, then 255.
  const QColor expected[] = {QColor(255, 0, 0), QColor(128, 0, 0), QColor(255, 0, 0)};
  EXPECT_EQ(window.WarningLabel()->text(), "非常重要，请认真确定");
  for (const QColor& colour : expected) {
    window.BlinkTick();
    EXPECT_EQ(window.WarningLabel()->palette().color(window.WarningLabel()->foregroundRole()), colour);
  }
}

// A report that stops switches to its tab and shows one OK box titled "错误" with an exclamation
// icon. It then focuses the named box and selects all of its text, here "1.5".
TEST_F(FrmInDataTest, FailingCheckSwitchesTabShowsBoxFocusesAndSelects) {
  window.show();
  Box("TxtKfe")->setText("1.5");
  InputReport report;
  report.text = "铁心叠压系数Kfe输入错误或没有输入，请重新输入";
  report.tabIndex = 1;
  report.focusField = "TxtKfe";
  report.selectText = true;
  report.stops = true;
  window.Present(report);
  EXPECT_EQ(window.Tabs()->currentIndex(), 1);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, QString::fromStdString(report.text));
  EXPECT_EQ(dialogs.calls[0].title, "错误");
  EXPECT_EQ(dialogs.calls[0].icon, Dialogs::Icon::Exclamation);
  EXPECT_EQ(dialogs.calls[0].buttons, Dialogs::Buttons::Ok);
  EXPECT_EQ(window.focusWidget(), Box("TxtKfe"));
  EXPECT_EQ(Box("TxtKfe")->selectedText(), "1.5");
}

// The tab is reset to 0 before each report, so the switch to tab 1 is seen for both fields.
// Without selectText the box's text stays unselected.
TEST_F(FrmInDataTest, SlotBoxAndGradeListAreFocusedWithoutSelection) {
  window.show();
  Box("Txtd24lx")->setText("0.45");
  for (const char* field : {"Txtd24lx", "CmbCL"}) {
    window.Tabs()->setCurrentIndex(0);
    InputReport report;
    report.text = "槽形尺寸输入错误";
    report.tabIndex = 1;
    report.focusField = field;
    report.stops = true;
    window.Present(report);
    EXPECT_EQ(window.Tabs()->currentIndex(), 1) << field;
    EXPECT_EQ(window.focusWidget()->objectName(), field);
  }
  EXPECT_FALSE(Box("Txtd24lx")->hasSelectedText());
}

// A plain report shows the program's title with no icon and leaves the tab at 0.
TEST_F(FrmInDataTest, PlainNoticeHasTheProgramTitleAndNoIcon) {
  InputReport report;
  report.text = "效率较高";
  report.kind = InputReport::Kind::Plain;
  window.Present(report);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].title, "Tessavar");
  EXPECT_EQ(dialogs.calls[0].icon, Dialogs::Icon::None);
  EXPECT_EQ(window.Tabs()->currentIndex(), 0);
}

// Return and keypad Enter both emit nextRequested, so the spy counts 2.
TEST_F(FrmInDataTest, EnterInABoxPressesNext) {
  QSignalSpy next(&window, &FrmInData::nextRequested);
  QTest::keyClick(Box("TxtUn"), Qt::Key_Return);
  QTest::keyClick(Box("TxtW20lx"), Qt::Key_Enter);
  EXPECT_EQ(next.count(), 2);
}

// Key clicks move focus only in the active window. The ring option disables TxtWaDu, so the walk
// skips it. It starts at TxtType and makes 41 presses, wrapping back to TxtType. Reaching TxtD2
// brings tab 1 forward, and leaving it brings tab 0 back.
TEST_F(FrmInDataTest, TabWalksTheFixedOrderAcrossBothTabs) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.Option("OptCiHuan")->click();  // TxtWaDu disabled: passed over
  Box("TxtType")->setFocus();
  const QStringList expected = {"TxtUn", "TxtIIn", "TxtNn", "TxtPn", "Txtp", "TxtQxishu", "TxtUr", "Txtag",
                                "TxtBr", "TxtUm", "TxtD1", "TxtHj1", "TxtLk", "Txtg", "TxtL1", "OptCiHuan",
                                "OptTieYang", "SSTabInData", "TxtD2", "TxtD2i", "TxtZ", "TxtL2", "CmbCL",
                                "TxtKfe", "Txtbt2", "TxtDk", "Txtbk", "TxtK", "TxtBb", "TxtLb", "OptZhuanlx",
                                "TxtW20lx", "Txtr21lx", "Txtr23lx", "Txtd20lx", "Txtd24lx", "Cmdok", "Command2",
                                "Cmdend", "Command1", "TxtType"};
  QStringList walked;
  for (int i = 0; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked << QApplication::focusWidget()->objectName();
    if (walked.back() == "TxtD2") {
      EXPECT_EQ(window.Tabs()->currentIndex(), 1);
    }
  }
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(window.Tabs()->currentIndex(), 0);
}

// Each tab is clicked twice, first with focus on a tab-0 box and then on a tab-1 box. Each click
// must show only the clicked page.
TEST_F(FrmInDataTest, ClickedTabShowsItsOwnPageWhileABoxHasFocus) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (const char* focused : {"TxtUn", "TxtD2"}) {
    Box(focused)->setFocus();
    for (int tab : {1, 0, 1, 0}) {
      QTabBar* bar = window.Tabs()->tabBar();
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
      EXPECT_EQ(bar->currentIndex(), tab) << focused;
      EXPECT_EQ(window.Tabs()->currentIndex(), tab) << focused;
      EXPECT_TRUE(window.Tabs()->widget(tab)->isVisible()) << focused << " tab " << tab;
      EXPECT_FALSE(window.Tabs()->widget(1 - tab)->isVisible()) << focused << " tab " << tab;
    }
  }
}

// Widths and places the layout gives in twips: the model box its full 1815 twips inside its frame,
// the slot frame's unit note at (3720, 3720); the first rows of every frame below its border line,
// and one face (the serif CJK one) for the window and its frames.
TEST_F(FrmInDataTest, WideBoxNoteAndFramesAsLaidOut) {
  // At 15 twips per pixel (1440 twips per inch at 96 pixels per inch), 1815 twips give 121 pixels
  // and 3720 twips give 248 pixels. The box must also end at least 4 pixels inside its frame.
  window.show();
  QLineEdit* type = Box("TxtType");
  EXPECT_EQ(type->width(), 121);
  EXPECT_LE(type->geometry().right(), type->parentWidget()->width() - 4);
  auto* note = window.findChild<QLabel*>("LblUnitSlot");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->pos(), QPoint(248, 248));
  // The frame check skips frames on the hidden page, so each tab is brought to the front in turn.
  for (int tab : {0, 1}) {
    window.Tabs()->setCurrentIndex(tab);
    fixtures::ExpectRowsClearOfFrameBorders(&window);
  }
  // Each frame's font family must equal the window's.
  for (QWidget* w : window.findChildren<QGroupBox*>()) EXPECT_EQ(w->font().family(), window.font().family());
}

}  // namespace
}  // namespace tessavar
