// The performance check window: layout, captions, focus order, key filters, the recalculation's
// reports, the buttons' hand-overs, and a whole design run drawn into its picture box.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/numeric_text.h"
#include "engine/design_engine.h"
#include "engine/file_sheet_port.h"
#include "engine/memory_ports.h"
#include "windows/design/chart_files.h"
#include "windows/design/frm_vice.h"
#include "windows/platform/picture_box.h"
#include "tests/doubles/scripted_dialogs.h"
#include "tests/windows/frame_rows.h"
#include "windows/platform/program_folder.h"
#include "tests/fixtures/small_motor.h"

namespace tessavar {
namespace {

// The text FrmVice sends through statusHint when the mouse moves over its own background. The hint
// test compares it whole.
const QString kHint = QStringLiteral(
    "绘制曲线或计算磁路可能需要0.1~3分钟，此时屏幕上没有其他提示，最好不要作其他操作，请耐心地、静心地等待。谢谢。");

// Text that does not parse counts as 0, so the design-run check that each box is greater than zero
// fails on empty or non-numeric boxes.
double ValOfText(const QString& text) { return ValOf(text.toStdString()).value_or(0); }

// The engine's view of the boxes: the performance window's four from the window, the rest from a map.
class SpanningFields : public FieldPort {
 public:
  // Keeps a reference to the fixture's window pointer, which is still null when this is built. It
  // therefore sees the window once the constructor sets the pointer, and falls back to the map
  // once a test deletes the window and nulls it.
  explicit SpanningFields(FrmVice*& window) : window_(window) {}
  // A name the window has a box for, such as TxtDm, is read from the window. Any other name, such
  // as TxtUn where Box returns null, comes from the map.
  std::string Text(std::string_view control) override {
    if (QLineEdit* box = window_ ? window_->Box(control) : nullptr) return box->text().toStdString();
    return map_.Text(control);
  }
  // Writes follow the same routing, so the engine's results for the window's boxes appear in the
  // window itself.
  void SetText(std::string_view control, const std::string& text) override {
    if (QLineEdit* box = window_ ? window_->Box(control) : nullptr) {
      box->setText(QString::fromStdString(text));
      return;
    }
    map_.SetText(control, text);
  }
  // Shapes, material and grade always come from the map.
  MagnetShape magnetShape() override { return map_.magnetShape(); }
  MagnetMaterial magnetMaterial() override { return map_.magnetMaterial(); }
  SlotShape slotShape() override { return map_.slotShape(); }
  std::string GradeText() override { return map_.GradeText(); }

  MapFieldPort& map() { return map_; }  // the boxes outside the window

 private:
  FrmVice*& window_;
  MapFieldPort map_;
};

class SheetView : public SheetViewPort {
 public:
  void SetSheetText(const std::string& t) override { text = t; }
  std::string SheetText() const override { return text; }
  void ClearSheetHasFile() override {}
  // The design-sheet tests take a rise in this count as the sign that the sheet was shown.
  void MinimisePerformanceWindow() override { ++minimised; }
  void MaximiseMainWindow() override {}
  std::string text;
  int minimised = 0;
};

class TypedTorque : public AskPort {
 public:
  // Gives the same answer to every prompt. This is the torque the chosen-point button asks for,
  // and tests change it between presses.
  std::string InputBox(const std::string&, const std::string&) override { return answer; }
  std::string answer = "100";
};

// Lets the message loop run, as the program does, and lets a test act in the middle of a routine.
class LoopClock : public ClockPort {
 public:
  // A fixed day, so the sheet text does not depend on when the test runs.
  std::string Today() const override { return "03-14-2024"; }
  void Yield() override {
    ++yields;
    // Only the first yield runs the hook, so presses made there happen once, early in a sweep. The
    // chart tests bound one sweep at about 151 yields.
    if (yields == 1 && onFirstYield) onFirstYield();
    QApplication::processEvents();
  }
  int yields = 0;
  std::function<void()> onFirstYield;
};

// Dialogs that can act while a message box is "open".
class ActingDialogs : public ScriptedDialogs {
 public:
  Answer Message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                 Buttons buttons) override {
    // Runs before the call is recorded, while the window is still inside the routine that raised
    // the message.
    if (whileOpen) whileOpen();
    return ScriptedDialogs::Message(parent, text, title, icon, buttons);
  }
  std::function<void()> whileOpen;
};

// The small test motor, with a model name for the chart's title.
std::map<std::string, std::string> SmallMotor() {
  // Adds a model name, so the chart's title line reads "ZYT-45工作特性曲线图".
  std::map<std::string, std::string> texts = fixtures::SmallFerriteMotorTexts();
  texts["TxtType"] = "ZYT-45";
  return texts;
}

class FrmViceTest : public ::testing::Test {
 protected:
  // The ports are set before the window exists. The surface is set afterwards because it is the
  // window's own picture box. The folder is declared before files so its path is ready for this
  // initializer.
  FrmViceTest() : files(folder.path().toStdString()) {
    for (const auto& [control, text] : SmallMotor()) fields.map().texts[control] = text;
    EnginePorts& p = engine.ports();
    p.fields = &fields;
    p.reports = &reports;
    p.sheetFiles = &files;
    p.sheetView = &view;
    p.ask = &ask;
    p.clock = &clock;
    window = new FrmVice(engine, dialogs);
    p.surface = window->Picture();
  }
  // Tests that delete the window themselves set it to null, which makes this delete do nothing.
  ~FrmViceTest() override { delete window; }

  QPushButton* Button(const char* name) const { return window->findChild<QPushButton*>(name); }
  PictureBox& Picture() const { return *window->Picture(); }
  // Counts pixels that differ from the back colour, so 0 means cleared.
  int InkedPixels() const {
    const QImage img = Picture().Image();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) != Picture().BackColor();
    return n;
  }
  // Needs an exact colour match, which the chart tests use to find grid, thermal-load and speed
  // pens.
  bool HasPixel(QColor c) const {
    const QImage img = Picture().Image();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y) == c) return true;
    return false;
  }
  // Searches the text lines the picture box records from Print, not the pixels.
  bool AnyLineContains(const QString& piece) const {
    const QStringList lines = Picture().Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(piece); });
  }

  QTemporaryDir folder;
  FrmVice* window = nullptr;
  SpanningFields fields{window};
  RecordingReportPort reports;
  FileSheetPort files;
  SheetView view;
  TypedTorque ask;
  LoopClock clock;
  ActingDialogs dialogs;
  DesignEngine engine;
};

TEST_F(FrmViceTest, WindowIsAFixedTopLevelWithMinimiseButNoMaximise) {
  EXPECT_EQ(window->windowTitle(), QString("绕组设计-[校验性能]"));
  EXPECT_TRUE(window->isWindow());
  // Equal minimum and maximum fix the size.
  EXPECT_EQ(window->minimumSize(), QSize(619, 364));
  EXPECT_EQ(window->maximumSize(), QSize(619, 364));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

struct GeometryCase {
  const char* name;
  QRect rect;  // twips / 15, relative to the window or, for the boxes, to Frame1
};

TEST_F(FrmViceTest, ControlsStandWhereTheLayoutPutsThem) {
  const GeometryCase cases[] = {
      {"Frame1", {4, 0, 609, 41}},       {"Picture1", {4, 48, 513, 281}},
      {"Command6", {528, 68, 81, 41}},   {"Command3", {524, 168, 89, 45}},
      {"Command4", {524, 256, 89, 45}},  {"CmdHelp", {20, 336, 89, 25}},
      {"Cmdok", {420, 336, 89, 25}},     {"Cmdend", {524, 336, 89, 25}},
  };
  for (const GeometryCase& c : cases) {
    QWidget* w = window->findChild<QWidget*>(c.name);
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(w->geometry(), c.rect) << c.name;
  }
  // These x positions are relative to Frame1. TxtUn has no box here, so Box returns null.
  const std::pair<const char*, int> boxes[] = {{"Txtujb", 60}, {"TxtBing", 168}, {"TxtDm", 308}, {"TxtWs", 548}};
  for (const auto& [name, left] : boxes) {
    ASSERT_NE(window->Box(name), nullptr) << name;
    EXPECT_EQ(window->Box(name)->parentWidget()->objectName(), QString("Frame1"));
    EXPECT_EQ(window->Box(name)->x(), left) << name;
  }
  EXPECT_EQ(window->Box("TxtWs")->width(), 37);
  EXPECT_EQ(window->Box("TxtBing")->width(), 45);
  EXPECT_EQ(window->Box("TxtUn"), nullptr);
}

TEST_F(FrmViceTest, ParameterRowCaptionsReadLeftToRight) {
  auto* frame = window->findChild<QGroupBox*>("Frame1");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->title(), QString("相关参数"));
  QList<QLabel*> labels = frame->findChildren<QLabel*>();
  // Sorted by x, the labels read as the row runs, each unit joined to the caption that follows it.
  std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
  QStringList texts;
  for (QLabel* l : labels) texts << l->text();
  EXPECT_EQ(texts, QStringList({"电刷压降", "V  杂散损耗", "W  绕组裸线直径", "mm  每线圈匝数（槽导体数的一半）", "根"}));
  const std::pair<const char*, const char*> names[] = {
      {"Txtujb", "电刷压降"}, {"TxtBing", "杂散损耗"}, {"TxtDm", "绕组裸线直径"}, {"TxtWs", "每线圈匝数"}};
  for (const auto& [box, name] : names) EXPECT_EQ(window->Box(box)->accessibleName(), QString(name)) << box;
}

struct ButtonCase {
  const char* name;
  const char* caption;
  const char* tip;
};

TEST_F(FrmViceTest, ButtonsCarryTheirCaptionsToolTipsAndAccessibleNames) {
  const ButtonCase cases[] = {
      {"Command6", "清屏(&L)", ""},
      {"Command3", "确认输入并计算性能(&J)", ""},
      {"Command2", "绘制工作特性曲线图(Q)", "负载特性曲线"},
      {"Command4", "计算指定工作点性能(X)", "指定功率点运行性能"},
      {"CmdHelp", "帮助(&H)", ""},
      {"CmdShuJu", "存到数据库(&U)", ""},
      {"CmdBack", "上一步(&B)", ""},
      {"Cmdok", "设计计算单(&D)", ""},
      {"Cmdend", "打  印(&P)", ""},
  };
  for (const ButtonCase& c : cases) {
    QPushButton* b = Button(c.name);
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(b->text(), QString(c.caption)) << c.name;
    EXPECT_EQ(b->toolTip(), QString(c.tip)) << c.name;
    // The accessible name is the caption with the mnemonic marker removed, so "清屏(&L)" becomes
    // "清屏(L)". The description repeats the tooltip.
    EXPECT_EQ(b->accessibleName(), QString(c.caption).remove('&')) << c.name;
    EXPECT_EQ(b->accessibleDescription(), QString(c.tip)) << c.name;
  }
}

TEST_F(FrmViceTest, TabGoesThroughTheControlsInTheirOrder) {
  const QStringList order = {"Cmdok",    "Command3", "CmdHelp",  "Cmdend",  "CmdShuJu",
                             "CmdBack",  "Command6", "Picture1", "Command2", "Command4",
                             "TxtBing",  "Txtujb",   "TxtDm",    "TxtWs"};
  QStringList seen;
  QWidget* w = Button("Cmdok");
  // Walks the focus chain once around from Cmdok, keeping the first visit of each listed name and
  // skipping every other widget, so only their relative order is checked.
  do {
    if (order.contains(w->objectName()) && !seen.contains(w->objectName())) seen << w->objectName();
    w = w->nextInFocusChain();
  } while (w != Button("Cmdok"));
  EXPECT_EQ(seen, order);
}

TEST_F(FrmViceTest, ShownWindowHasTheFocusOnTheDesignSheetButton) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->focusWidget(), Button("Cmdok"));
  EXPECT_TRUE(Button("Cmdok")->autoDefault());  // Enter presses it
}

TEST_F(FrmViceTest, EnterOnTheShownWindowShowsTheDesignSheet) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_EQ(QApplication::focusWidget(), Button("Cmdok"));
  // Return presses the autoDefault button. The only visible effect is the view's minimise count.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(view.minimised, 1);  // the design sheet was shown
}

TEST_F(FrmViceTest, BoxesStartEmptyButTheStrayLossShowsFourDecimals) {
  EXPECT_EQ(window->Box("TxtBing")->text(), QString("0.0000"));
  for (const char* name : {"Txtujb", "TxtDm", "TxtWs"}) EXPECT_TRUE(window->Box(name)->text().isEmpty()) << name;
}

struct TypedCase {
  const char* box;
  const char* typed;
  const char* expected;
};

TEST_F(FrmViceTest, BoxesTakeOnlyTheirTypedKeys) {
  // TxtWs keeps digits only: "12.5a-3 " becomes 1,2,5,3. TxtDm keeps digits and dots, even a
  // second dot. Txtujb drops the sign, the comma and the letter, leaving "12.".
  const TypedCase cases[] = {
      {"TxtWs", "12.5a-3 ", "1253"},
      {"TxtWs", "0", "0"},
      {"TxtDm", "0.4.5e-3", "0.4.53"},
      {"Txtujb", "+1,2.x", "12."},
      {"TxtBing", "0.5 ", "0.5"},
  };
  for (const TypedCase& c : cases) {
    QLineEdit* box = window->Box(c.box);
    box->clear();
    QTest::keyClicks(box, QString::fromUtf8(c.typed));
    EXPECT_EQ(box->text(), QString::fromUtf8(c.expected)) << c.box << " " << c.typed;
  }
}

TEST_F(FrmViceTest, FullWidthDigitsAndLettersFromAnInputMethodAreDropped) {
  QLineEdit* box = window->Box("TxtWs");
  box->setText("5");
  box->end(false);
  for (const QString& typed : {QString("３"), QString("．"), QString("匝")}) {
    // Key events with an unknown key code that carry full-width text are all refused, so the box
    // keeps "5".
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(box, &press);
  }
  EXPECT_EQ(box->text(), QString("5"));
}

TEST_F(FrmViceTest, EditingKeysPassButClipboardShortcutsAreDropped) {
  QLineEdit* box = window->Box("TxtDm");
  box->clear();
  QTest::keyClicks(box, "0.456");
  // "0.456" loses its last digit to Backspace. Then Left followed by Delete removes the "5",
  // giving "0.4". Neither paste of "99" nor cut of the whole selection changes it.
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->text(), QString("0.45"));
  QTest::keyClick(box, Qt::Key_Left);
  QTest::keyClick(box, Qt::Key_Delete);
  EXPECT_EQ(box->text(), QString("0.4"));
  QApplication::clipboard()->setText("99");
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  box->selectAll();
  QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(box->text(), QString("0.4"));
}

struct OverrideCase {
  const char* dm;
  const char* ws;
  const char* message;
  const char* focus;
};

TEST_F(FrmViceTest, RejectedOverrideIsShownAndItsBoxSelectedWhileThePictureStays) {
  // An empty or zero wire diameter is blamed on TxtDm even when the turns are also empty. Negative
  // or fractional turns are blamed on TxtWs.
  const OverrideCase cases[] = {
      {"", "20", "绕组裸线直径输入错误或没有输入，请重新输入", "TxtDm"},
      {"0", "", "绕组裸线直径输入错误或没有输入，请重新输入", "TxtDm"},
      {"0.3", "-2", "绕组每线圈匝数（槽导体数的一半）Ws 输入错误或没有输入，请重新输入", "TxtWs"},
      {"0.3", "0.4", "绕组每线圈匝数（槽导体数的一半）Ws 输入错误或没有输入，请重新输入", "TxtWs"},
  };
  for (const OverrideCase& c : cases) {
    SCOPED_TRACE(c.message);
    dialogs.calls.clear();
    window->Box("TxtDm")->setText(c.dm);
    window->Box("TxtWs")->setText(c.ws);
    // One printed line stands in the picture and its image is captured, so a refused recalculation
    // can be shown to leave both unchanged.
    Picture().Clear();
    Picture().Print("上次的结果", true);
    const QImage before = Picture().Image();
    Button("Cmdok")->setFocus();
    Button("Command3")->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, QString(c.message));
    EXPECT_EQ(dialogs.calls[0].title, QString("错误"));
    EXPECT_EQ(dialogs.calls[0].icon, Dialogs::Icon::Exclamation);
    EXPECT_EQ(dialogs.calls[0].buttons, Dialogs::Buttons::Ok);
    QLineEdit* focused = window->Box(c.focus);
    EXPECT_EQ(window->focusWidget(), focused);
    EXPECT_EQ(focused->selectedText(), focused->text());
    EXPECT_EQ(Picture().Image(), before);
    EXPECT_EQ(Picture().Lines(), QStringList({"上次的结果"}));
    // The window redirects the engine's reports while it runs. Afterwards the pointer must be the
    // fixture's recorder again, and the recorder must have received nothing.
    EXPECT_EQ(engine.ports().reports, &reports);  // the reports go back to their owner
    EXPECT_TRUE(reports.reports.empty());
  }
}

// The small motor's speed reaches 0 r/min near 376 g·cm, well below its starting torque.
TEST_F(FrmViceTest, ChosenTorqueBeyondStandstillIsAMessageAndThePictureStays) {
  // A full run first, so the chosen-point routine has a design to work from.
  ASSERT_EQ(engine.RunInputStage(), DesignEngine::RunOutcome::HandedOver);
  Picture().Clear();
  Picture().Print("上次的结果", true);
  const QImage before = Picture().Image();
  ask.answer = "500";
  Button("Command4")->setFocus();
  Button("Command4")->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, QString("该转矩下计算转速为零或负值，已超出电机的运行范围，请输入较小的转矩。"));
  EXPECT_EQ(dialogs.calls[0].title, QString("错误"));
  EXPECT_EQ(dialogs.calls[0].icon, Dialogs::Icon::Exclamation);
  EXPECT_EQ(dialogs.calls[0].buttons, Dialogs::Buttons::Ok);
  EXPECT_EQ(Picture().Image(), before);
  EXPECT_EQ(Picture().Lines(), QStringList({"上次的结果"}));
  // Focus stays on the pressed button because no box is to blame.
  EXPECT_EQ(window->focusWidget(), Button("Command4"));  // no box is focused
  EXPECT_EQ(engine.ports().reports, &reports);
  EXPECT_TRUE(reports.reports.empty());
  EXPECT_FALSE(window->Busy());

  // A torque the motor can turn at is shown below, as usual.
  dialogs.calls.clear();
  // A torque below standstill prints its point with five decimals.
  ask.answer = "300";
  Button("Command4")->click();
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_TRUE(AnyLineContains("转矩 300.00000 g.cm"));
}

// Yields empty bytes when the file cannot be opened, so a missing file and an emptied one compare
// alike.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A recalculation whose turns and wire leave the rated point standing still: one message, the
// picture box cleared and no sheet left to show, neither the new one nor the one before.
TEST_F(FrmViceTest, RecalculationThatCannotCarryTheRatedLoadLeavesNoSheet) {
  // Builds an earlier run with a chosen point at 100 and a sheet that includes it, so the test can
  // show the failed recalculation wipes all of it.
  ASSERT_EQ(engine.RunInputStage(), DesignEngine::RunOutcome::HandedOver);
  ask.answer = "100";
  Button("Command4")->click();
  Button("Cmdok")->click();
  ASSERT_NE(view.text.find("特定工作点性能："), std::string::npos);
  ASSERT_TRUE(engine.RatedRecord());
  dialogs.calls.clear();
  // Forty turns of 0.2 wire leave the rated speed at or below zero, which the assertion on d.n
  // checks before the message is compared.
  window->Box("TxtWs")->setText("40");
  window->Box("TxtDm")->setText("0.2");
  Button("Cmdok")->setFocus();
  Button("Command3")->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  const MotorDesign& d = engine.design();
  ASSERT_LE(d.n, 0.0f);
  // The message quotes the design's rated and starting torques formatted through TextOf32.
  EXPECT_EQ(dialogs.calls[0].text, QString::fromStdString("额定点计算转速为零或负值（额定转矩 " + TextOf32(d.T2) +
                                                          " g·cm，起动转矩 " + TextOf32(d.Tst) +
                                                          " g·cm）：本设计带不动额定负载。请增大磁钢或电枢尺寸、减少绕组匝数，或检查额定数据。"));
  EXPECT_EQ(dialogs.calls[0].title, QString("错误"));
  EXPECT_EQ(dialogs.calls[0].icon, Dialogs::Icon::Exclamation);
  EXPECT_EQ(window->focusWidget(), Button("Cmdok"));  // no box is focused or selected
  EXPECT_EQ(window->Box("TxtWs")->selectedText(), "");
  EXPECT_TRUE(Picture().Lines().isEmpty());
  EXPECT_EQ(InkedPixels(), 0);
  // Both temporary sheet files are emptied and the rated record cleared, so the next Cmdok shows
  // an empty sheet.
  EXPECT_EQ(FileBytes(folder.filePath("vokt1.tmp")), QByteArray());
  EXPECT_EQ(FileBytes(folder.filePath("vokt2.tmp")), QByteArray());
  EXPECT_EQ(engine.RatedRecord(), nullptr);
  EXPECT_EQ(engine.ports().reports, &reports);
  EXPECT_TRUE(reports.reports.empty());
  EXPECT_FALSE(window->Busy());
  // The design sheet button shows nothing of the earlier run.
  dialogs.calls.clear();
  Button("Cmdok")->click();
  EXPECT_EQ(view.text, "");
}

TEST_F(FrmViceTest, APressWhileARoutineRunsDoesNothing) {
  window->Box("TxtDm")->setText("");
  Picture().Print("保留", true);
  QSignalSpy back(window, &FrmVice::backRequested);
  // The empty TxtDm makes recalculation raise its message. While it is open the window is busy, so
  // the clear, back and recalculate presses are ignored. One message, the kept line and no back
  // signal prove it.
  dialogs.whileOpen = [&] {
    EXPECT_TRUE(window->Busy());
    Button("Command6")->click();
    Button("CmdBack")->click();
    Button("Command3")->click();
  };
  Button("Command3")->click();
  EXPECT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(Picture().Lines(), QStringList({"保留"}));
  EXPECT_EQ(back.count(), 0);
  EXPECT_FALSE(window->Busy());
  // Once the routine is over, back works again.
  Button("CmdBack")->click();
  EXPECT_EQ(back.count(), 1);
}

TEST_F(FrmViceTest, NavigationButtonsHandOverToTheOwner) {
  QSignalSpy back(window, &FrmVice::backRequested);
  QSignalSpy save(window, &FrmVice::saveRequested);
  QSignalSpy help(window, &FrmVice::helpRequested);
  QSignalSpy print(window, &FrmVice::printRequested);
  const std::pair<const char*, QSignalSpy*> cases[] = {
      {"CmdBack", &back}, {"CmdShuJu", &save}, {"CmdHelp", &help}, {"Cmdend", &print}};
  for (const auto& [name, spy] : cases) {
    // The sum of all four spies must rise by exactly one, so each button emits only its own
    // signal.
    const qsizetype before = back.count() + save.count() + help.count() + print.count();
    Button(name)->click();
    EXPECT_EQ(spy->count(), 1) << name;
    EXPECT_EQ(back.count() + save.count() + help.count() + print.count(), before + 1) << name;
  }
}

TEST_F(FrmViceTest, HintOnlyOverTheWindowsOwnBackground) {
  QSignalSpy hints(window, &FrmVice::statusHint);
  const std::pair<QPoint, int> cases[] = {
      {{160, 348}, 1},  // between the help and save buttons
      {{540, 30}, 0},   // the parameter frame
      {{30, 348}, 0},   // the help button
      {{100, 100}, 0},  // the picture box
      {{560, 140}, 1},  // beside the buttons on the right
  };
  // Moves are sent straight to the window. A hint is expected only where the point lies on the
  // window's own background, not on a child control.
  for (const auto& [at, expected] : cases) {
    hints.clear();
    QMouseEvent move(QEvent::MouseMove, QPointF(at), window->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    ASSERT_EQ(hints.count(), expected) << at.x() << "," << at.y();
    if (expected) {
      EXPECT_EQ(hints.at(0).at(0).toString(), kHint);
    }
  }
}

TEST_F(FrmViceTest, AGoneWindowLeavesTheEngineNoSurfaceToDrawOn) {
  // Deleting the window nulls the engine's surface and leaves its reports with the recorder, so
  // drawing afterwards touches no freed picture box.
  delete window;
  window = nullptr;
  EXPECT_EQ(engine.ports().surface, nullptr);
  EXPECT_EQ(engine.ports().reports, &reports);
  engine.DrawWorkingCharacteristics();  // draws nowhere, harmlessly
}

// A design run as the input window starts it, then every result view of this window in turn.
TEST_F(FrmViceTest, DesignRunFillsTheBoxesAndThePictureThenChartChosenPointSheetAndClear) {
  ASSERT_EQ(engine.RunInputStage(), DesignEngine::RunOutcome::HandedOver);
  for (const char* name : {"Txtujb", "TxtBing", "TxtDm", "TxtWs"}) {
    // Each of the four boxes gets a positive value, with its cursor at the start.
    EXPECT_GT(ValOfText(window->Box(name)->text()), 0.0) << name;
    EXPECT_EQ(window->Box(name)->cursorPosition(), 0) << name;  // shown from the start
  }
  EXPECT_TRUE(AnyLineContains("磁钢工作点：每极磁通量为"));
  EXPECT_TRUE(AnyLineContains("额定性能："));
  EXPECT_GT(InkedPixels(), 500);
  EXPECT_LE(Picture().CurrentY(), Picture().ScaleHeight());  // the whole summary fits

  Button("Command2")->click();
  // A chart sweep yields to the event loop at each point, and there are more than 150 of them.
  EXPECT_GT(clock.yields, 150);
  EXPECT_TRUE(AnyLineContains("ZYT-45工作特性曲线图"));
  EXPECT_TRUE(HasPixel(QColor(0, 255, 255)));  // grid
  EXPECT_TRUE(HasPixel(QColor(255, 0, 255)));  // thermal-load dots and axis
  EXPECT_TRUE(HasPixel(QColor(0, 0, 255)));    // speed
  EXPECT_GT(InkedPixels(), 10000);
  // The chart sets the picture's scale. Clearing afterwards erases it and puts the pen back at the
  // origin.
  EXPECT_DOUBLE_EQ(Picture().ScaleWidth(), 7995);
  EXPECT_DOUBLE_EQ(Picture().ScaleHeight(), 3315);

  Button("Command6")->click();
  EXPECT_EQ(InkedPixels(), 0);
  EXPECT_TRUE(Picture().Lines().isEmpty());
  EXPECT_DOUBLE_EQ(Picture().CurrentX(), 0);
  EXPECT_DOUBLE_EQ(Picture().CurrentY(), 0);

  Button("Command4")->click();
  EXPECT_TRUE(AnyLineContains("转矩 100.00000 g.cm"));
  EXPECT_GT(InkedPixels(), 0);

  Button("Cmdok")->click();
  EXPECT_NE(view.text.find("TessavarCAD系统"), std::string::npos);
  EXPECT_NE(view.text.find("特定工作点性能："), std::string::npos);
  EXPECT_EQ(view.minimised, 1);

  // Recalculating with the boxes as they stand redraws the summary from the top.
  Button("Command3")->click();
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_TRUE(AnyLineContains("磁钢工作点：每极磁通量为"));
  // The summary is redrawn without the earlier chosen-point line.
  EXPECT_FALSE(AnyLineContains("转矩 100.00000 g.cm"));
}

TEST_F(FrmViceTest, ChartIgnoresOtherPressesWhileItSweeps) {
  ASSERT_EQ(engine.RunInputStage(), DesignEngine::RunOutcome::HandedOver);
  QSignalSpy back(window, &FrmVice::backRequested);
  // On the sweep's first yield, the hook presses clear, chart and back and tries to close the
  // window. The yield bound shows only one sweep ran, back is never emitted and the chart still
  // completes.
  clock.onFirstYield = [&] {
    Button("Command6")->click();
    Button("Command2")->click();
    Button("CmdBack")->click();
    window->close();
  };
  clock.yields = 0;
  Button("Command2")->click();
  EXPECT_LE(clock.yields, 151 + 11);  // one sweep, not two
  EXPECT_EQ(back.count(), 0);
  EXPECT_TRUE(AnyLineContains("工作特性曲线图"));
  EXPECT_GT(InkedPixels(), 10000);
}


// A failure the engine raises outside one of its steps ends the button's action, not the window:
// the reports go back to their owner, the window is idle again and its next press runs.
TEST_F(FrmViceTest, AnEngineFailureEndsTheActionAndLeavesTheWindowUsable) {
  ASSERT_EQ(engine.RunInputStage(), DesignEngine::RunOutcome::HandedOver);
  QSignalSpy idle(window, &FrmVice::idle);
  // StepFailure thrown from the first yield ends the sweep. The window emits idle once, restores
  // the reports and keeps its surface, and the next press runs and idles again.
  clock.onFirstYield = [] { throw StepFailure{}; };
  clock.yields = 0;
  Button("Command2")->click();
  EXPECT_EQ(clock.yields, 1);  // the sweep stopped at its first point
  EXPECT_FALSE(window->Busy());
  EXPECT_EQ(idle.count(), 1);
  EXPECT_EQ(engine.ports().reports, &reports);
  EXPECT_EQ(engine.ports().surface, static_cast<OutputSurface*>(window->Picture()));
  Picture().Print("保留", true);
  Button("Command6")->click();
  EXPECT_EQ(idle.count(), 2);
  EXPECT_TRUE(Picture().Lines().isEmpty());
}


// The chart exports of the picture box's context menu.
QAction* MenuItem(QMenu* menu, const char* name) { return menu->findChild<QAction*>(QString::fromUtf8(name)); }

// Pages of a PDF as pdfinfo counts them; -1 without pdfinfo.
int PdfPages(const QString& path) {
  // Returns -1 when pdfinfo is not installed, which skips the page check. It returns 0 when
  // pdfinfo does not finish or prints no "Pages:" line; mid(6) skips that prefix.
  if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) return -1;
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {path});
  if (!info.waitForFinished()) return 0;
  for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return 0;
}

TEST_F(FrmViceTest, PictureMenuOffersTheTwoExportsTheDesignCheckAndTheCalibration) {
  EXPECT_EQ(Picture().contextMenuPolicy(), Qt::CustomContextMenu);
  // A new menu is built on each call and owned by the caller, which deletes it.
  QMenu* menu = window->CreatePictureMenu(window);
  QStringList captions;
  for (QAction* action : menu->actions()) captions << action->text();
  EXPECT_EQ(captions, QStringList({"保存图表为图片…", "导出曲线数据…", "", "设计检查(&K)", "校准…"}));
  delete menu;
}

TEST_F(FrmViceTest, ExportsBeforeADesignRunSaySoAndAskForNoName) {
  // Before any run, each export gives exactly one message and no save dialog, and the scripted
  // name is never written.
  for (const char* item : {"mnuSaveChart", "mnuExportCurves"}) {
    dialogs.calls.clear();
    dialogs.fileNames = {folder.filePath("never.png")};
    QMenu* menu = window->CreatePictureMenu(window);
    MenuItem(menu, item)->trigger();
    delete menu;
    ASSERT_EQ(dialogs.calls.size(), 1u) << item;
    EXPECT_EQ(dialogs.calls[0].text, QString("还没有完成设计计算，没有可以导出的工作特性曲线。"
                                             "请先在设计输入窗口中按“下一步”完成一次设计计算。")) << item;
    EXPECT_FALSE(QFile::exists(folder.filePath("never.png"))) << item;
  }
}

TEST_F(FrmViceTest, ChartPictureIsWrittenInTheFormatOfItsNameWithoutTouchingThePictureBox) {
  struct Case {
    const char* typed;
    const char* written;
    QByteArray magic;
  };
  const Case cases[] = {
      {"chart.png", "chart.png", "\x89PNG"},
      {"upper.PNG", "upper.PNG", "\x89PNG"},
      {"bare", "bare.png", "\x89PNG"},
      {"chart.svg", "chart.svg", "<?xml"},
      {"chart.pdf", "chart.pdf", "%PDF"},
  };
  ASSERT_EQ(engine.RunInputStage(), DesignEngine::RunOutcome::HandedOver);
  // Marks a run as done, which the exports require before they ask for a name.
  window->SetDesignRun(true);
  const QImage before = Picture().Image();
  // Each name gives exactly one save dialog. The format follows the extension regardless of case,
  // a bare name gets .png, and the written file is checked by its leading signature bytes.
  for (const Case& c : cases) {
    dialogs.calls.clear();
    dialogs.fileNames = {folder.filePath(c.typed)};
    QMenu* menu = window->CreatePictureMenu(window);
    MenuItem(menu, "mnuSaveChart")->trigger();
    delete menu;
    ASSERT_EQ(dialogs.calls.size(), 1u) << c.typed << ": " << dialogs.MessageTexts().join('\n').toStdString();
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::SaveFile);
    const QByteArray bytes = FileBytes(folder.filePath(c.written));
    EXPECT_TRUE(bytes.startsWith(c.magic)) << c.typed;
    EXPECT_FALSE(window->Busy());
  }
  EXPECT_EQ(Picture().Image(), before);
  if (const int pages = PdfPages(folder.filePath("chart.pdf")); pages >= 0) {
    EXPECT_EQ(pages, 1);
  }
  EXPECT_TRUE(FileBytes(folder.filePath("chart.svg")).contains("工作特性曲线图"));

  QImage png;
  ASSERT_TRUE(png.load(folder.filePath("chart.png")));
  // The exported picture has a fixed size of its own, separate from the picture box, whose image
  // stays unchanged.
  EXPECT_EQ(png.size(), kChartPictureSize);
  int inked = 0;
  bool grid = false, speed = false;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      const QColor c = png.pixelColor(x, y);
      // The exported picture is compared against white, so any non-white pixel counts as drawn.
      inked += c != Qt::white;
      grid = grid || c == QColor(0, 255, 255);
      speed = speed || c == QColor(0, 0, 255);
    }
  EXPECT_GT(inked, 10000);
  EXPECT_TRUE(grid);
  EXPECT_TRUE(speed);
}

TEST_F(FrmViceTest, CurveDataListsEverySweepPointUnderItsHeaders) {
  ASSERT_EQ(engine.RunInputStage(), DesignEngine::RunOutcome::HandedOver);
  window->SetDesignRun(true);
  // A bare name gets .csv. The file holds a header, one line per sweep point and a final line
  // feed, so the point count equals the line count minus two.
  dialogs.fileNames = {folder.filePath("curves")};
  QMenu* menu = window->CreatePictureMenu(window);
  MenuItem(menu, "mnuExportCurves")->trigger();
  delete menu;
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join('\n').toStdString();
  const QList<QByteArray> lines = FileBytes(folder.filePath("curves.csv")).split('\n');
  ASSERT_GT(lines.size(), 150);
  EXPECT_EQ(lines[0], QByteArray("T2 [g·cm],eta [%],P2 [W],AJ [A/cm·A/mm²],n [r/min],I [A]"));
  EXPECT_EQ(qsizetype(engine.LastChartPoints().size()), lines.size() - 2);  // header, points, final LF
  EXPECT_TRUE(lines.last().isEmpty());
  const QList<QByteArray> first = lines[1].split(',');
  ASSERT_EQ(first.size(), 6);
  EXPECT_FLOAT_EQ(first[0].toFloat(), engine.LastChartPoints()[0].T2);
  EXPECT_TRUE(Picture().Lines().filter("工作特性曲线图").isEmpty());  // not drawn on the picture box
}

TEST_F(FrmViceTest, RefusedNamesAreReportedAndLeaveNoFile) {
  ASSERT_EQ(engine.RunInputStage(), DesignEngine::RunOutcome::HandedOver);
  window->SetDesignRun(true);
  // A regular file stands where the folder would be: no user, root included, can write below it.
  QFile blocker(folder.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  struct Case {
    const char* item;
    QString path;
    const char* message;
  };
  // Covers a path below a regular file, a path below a missing folder, an unsupported extension,
  // and a CSV below the file. Each must give one message starting with the given text and leave no
  // file.
  const Case cases[] = {
      {"mnuSaveChart", folder.filePath("blocker/chart.png"), "无法保存文件"},
      {"mnuSaveChart", folder.filePath("missing/chart.pdf"), "无法保存文件"},
      {"mnuSaveChart", folder.filePath("chart.bmp"), "图片文件名须以 .png、.svg 或 .pdf 结尾。"},
      {"mnuExportCurves", folder.filePath("blocker/curves.csv"), "无法保存文件"},
  };
  for (const Case& c : cases) {
    dialogs.calls.clear();
    dialogs.fileNames = {c.path};
    QMenu* menu = window->CreatePictureMenu(window);
    MenuItem(menu, c.item)->trigger();
    delete menu;
    const QStringList messages = dialogs.MessageTexts();
    ASSERT_EQ(messages.size(), 1) << c.path.toStdString();
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.message))) << messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(c.path)) << c.path.toStdString();
    EXPECT_FALSE(window->Busy());
  }
  const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
  // Only blocker and any .tmp files may remain. The pattern matches every other name, so the
  // filtered list must be empty.
  EXPECT_EQ(left.filter(QRegularExpression("^(?!blocker$).*(?<!\\.tmp)$")), QStringList()) << left.join(' ').toStdString();
}

TEST_F(FrmViceTest, ParameterRowClearOfTheFrameBorderInTheSerifFace) {
  window->show();
  fixtures::ExpectRowsClearOfFrameBorders(window);
  // The window uses the same face as ChineseFont(9) at 12 pixels.
  EXPECT_EQ(window->font().family(), ChineseFont(9).family());  // the face of the other windows
  EXPECT_EQ(window->font().pixelSize(), 12);
}

}  // namespace
}  // namespace tessavar
