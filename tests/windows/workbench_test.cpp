// The workbench: a design typed key by key and run to the hand-over, failing checks presented on the
// right tab and box, the winding command, the engine's view of the boxes, the end of the program, and
// the record windows: saving a run, the manager, and a recalculation that reproduces the sheet.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "windows/records/frm_shuju.h"
#include "windows/records/record_windows.h"
#include "store/record_store.h"
#include "tests/fixtures/store_assertions.h"
#include "windows/design/design_files.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "windows/platform/picture_box.h"
#include "tests/doubles/scripted_dialogs.h"
#include "windows/shell/mfrm.h"
#include "windows/shell/workbench.h"

namespace tessavar {
namespace {

// A 12 V, 20 W two-pole ferrite motor with a five-slot pear-slot armature.
const std::pair<const char*, const char*> kDesign[] = {
    {"TxtType", "ZYT-50-20"}, {"TxtUn", "12"},     {"TxtIIn", "2.6"},    {"TxtNn", "3000"},  {"TxtPn", "20"},
    {"TxtBr", "3800"},        {"TxtD1", "5.0"},    {"TxtHj1", "0.25"},   {"TxtLk", "7"},     {"Txtg", "0.05"},
    {"TxtL1", "5"},           {"TxtWaDu", "120"},  {"TxtD2", "3.2"},     {"TxtD2i", "0.6"},  {"TxtZ", "5"},
    {"TxtL2", "4.5"},         {"TxtDk", "2.0"},    {"Txtbk", "1.1"},     {"TxtK", "5"},      {"TxtBb", "0.35"},
    {"TxtLb", "0.6"},         {"TxtW20lx", "0.2"}, {"Txtr21lx", "1.0"},  {"Txtr23lx", "0.4"}, {"Txtd20lx", "0.08"},
    {"Txtd24lx", "0.45"},
};

// Scripted dialogs that can act while an input box is open, as a user could in the other windows.
class HookedDialogs : public ScriptedDialogs {
 public:
  // Runs the hook before answering, so a test can act in other windows while a routine waits on
  // this input box.
  QString Input(QWidget* parent, const QString& prompt, const QString& title, QPoint topLeft) override {
    if (whileAsking) whileAsking();
    return ScriptedDialogs::Input(parent, prompt, title, topLeft);
  }
  std::function<void()> whileAsking;
};

// Every test runs with its temporary folder as the current directory. The run's temporary files
// (vokt1.tmp, vokt2.tmp) land there, and the previous directory is restored after.
class WorkbenchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
  }
  void TearDown() override { QDir::setCurrent(previous); }

  FrmInData* Input() { return bench.inputWindow(); }
  // Types the design into the boxes key by key; the boxes that start with a text are cleared first.
  void TypeDesign() {
    // The winding command brings up the input window whose boxes are typed into.
    bench.ShowWinding();
    for (const auto& [name, text] : kDesign) {
      QLineEdit* box = Input()->Box(name);
      ASSERT_NE(box, nullptr) << name;
      box->clear();
      // Real key events go through whatever filtering the box applies. The check after makes sure
      // every key was taken.
      QTest::keyClicks(box, QString::fromUtf8(text));
      ASSERT_EQ(box->text(), QString::fromUtf8(text)) << name;
    }
  }
  // Only exclamation messages count, the kind the checks use, so questions and confirmations don't
  // show as warnings.
  QStringList Warnings() const {
    QStringList texts;
    for (const auto& call : dialogs.calls)
      if (call.icon == Dialogs::Icon::Exclamation) texts << call.text;
    return texts;
  }

  QTemporaryDir folder;
  QString previous;
  HookedDialogs dialogs;
  // The store beside the test's current folder; it exists once a test creates it.
  std::filesystem::path StorePath() const { return std::filesystem::path(folder.filePath("vokt.mdb").toStdString()); }
  // The bench is declared last, so it is built after, and destroyed before, the dialogs and folder
  // it uses.
  Workbench bench{dialogs, nullptr, [this] { return StorePath(); }};
};

TEST_F(WorkbenchTest, TypedDesignRunsToTheHandOver) {
  TypeDesign();
  // Return in the last box goes on to the run just as 下一步 does.
  QTest::keyClick(Input()->Box("Txtd24lx"), Qt::Key_Return);
  EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join('\n').toStdString();
  EXPECT_FALSE(Input()->isVisible());
  FrmVice* vice = bench.performanceWindow(false);
  ASSERT_NE(vice, nullptr);
  EXPECT_TRUE(vice->isVisible());
  EXPECT_GT(vice->Box("TxtWs")->text().toDouble(), 0);
  EXPECT_GT(vice->Box("TxtDm")->text().toDouble(), 0);
  // The engine draws on the performance window's picture once that window is shown.
  EXPECT_EQ(bench.engine().ports().surface, static_cast<OutputSurface*>(vice->Picture()));
  EXPECT_TRUE(QFile::exists(folder.filePath("vokt1.tmp")));
  EXPECT_FALSE(bench.busy());
  // The input texts stay for the way back.
  EXPECT_EQ(Input()->Box("TxtUn")->text(), "12");
}

// Each case spoils one box, switches to the other tab (1 - c.tab), and presses 下一步. It expects one
// error message, the box's own tab current, and focus on the box with its whole text selected.
// Restoring the good text lets the next case fail only on its own box.
TEST_F(WorkbenchTest, FailingChecksAreShownOnTheirTabAndBox) {
  struct Case {
    const char* box;
    const char* text;
    const char* message;
    int tab;
  };
  const Case cases[] = {
      {"TxtUn", "", "额定电压(V)输入错误或没有输入，请重新输入", 0},
      {"Txtp", "3", "电机极数p输入错误或没有输入，应输入偶数。请重新输入", 0},
      {"Txtg", "0.5", "单边气隙尺寸g(cm)输入错误或没有输入，请重新输入", 0},
      {"TxtKfe", "0", "铁心叠压系数Kfe输入错误或没有输入，请重新输入", 1},
      {"TxtK", "7", "换向器片数K输入错误或没有输入，请重新输入", 1},
  };
  TypeDesign();
  for (const Case& c : cases) {
    QLineEdit* box = Input()->Box(c.box);
    const QString good = box->text();
    box->setText(QString::fromUtf8(c.text));
    Input()->Tabs()->setCurrentIndex(1 - c.tab);
    dialogs.calls.clear();
    Input()->NextButton()->click();
    ASSERT_EQ(dialogs.calls.size(), 1u) << c.box;
    EXPECT_EQ(dialogs.calls[0].text, QString::fromUtf8(c.message)) << c.box;
    EXPECT_EQ(dialogs.calls[0].title, "错误");
    EXPECT_EQ(Input()->Tabs()->currentIndex(), c.tab) << c.box;
    EXPECT_EQ(Input()->focusWidget(), box) << c.box;
    EXPECT_EQ(box->selectedText(), box->text()) << c.box;
    EXPECT_TRUE(Input()->isVisible());
    // Passes whether the performance window was never loaded or is loaded but hidden.
    EXPECT_EQ(bench.performanceWindow(false) && bench.performanceWindow(false)->isVisible(), false);
    box->setText(good);
  }
}

// Geometry errors always land on tab 1 and focus the box the message asks to change. That box need
// not be the one changed: a small TxtD1 focuses TxtD2.
TEST_F(WorkbenchTest, ImpossibleGeometryIsShownOnTheArmatureTabWithTheBoxToChange) {
  struct Case {
    const char* box;
    const char* text;
    const char* message;
    const char* focus;
  };
  const Case cases[] = {
      // a 3.6 cm can leaves no room for the magnets around a 3.2 cm armature
      {"TxtD1", "3.6", "磁钢厚度为零或负值：机壳内径小于电枢外径加两倍气隙，请检查机壳外径、机壳厚度、气隙与电枢外径。",
       "TxtD2"},
      {"TxtD2i", "2.0", "电枢轭高为零或负值：槽深与冲片内径超出了电枢外径，请检查槽形尺寸与电枢冲片内径。", "TxtD2i"},
      {"Txtbt2", "-0.1", "电枢齿宽为零或负值：槽太宽或槽数太多，请检查槽形尺寸、槽数与齿宽。", "Txtbt2"},
  };
  TypeDesign();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    QLineEdit* changed = Input()->Box(c.box);
    const QString good = changed->text();
    changed->setText(QString::fromUtf8(c.text));
    Input()->Tabs()->setCurrentIndex(0);
    dialogs.calls.clear();
    Input()->NextButton()->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(dialogs.calls[0].title, "错误");
    EXPECT_EQ(dialogs.calls[0].icon, Dialogs::Icon::Exclamation);
    EXPECT_EQ(Input()->Tabs()->currentIndex(), 1);
    QLineEdit* focused = Input()->Box(c.focus);
    EXPECT_EQ(Input()->focusWidget(), focused);
    EXPECT_EQ(focused->selectedText(), focused->text());
    EXPECT_TRUE(Input()->isVisible());
    // Unlike the input checks above, a geometry refusal leaves no performance window at all.
    EXPECT_EQ(bench.performanceWindow(false), nullptr);
    changed->setText(good);
  }
}

// A design whose rated point stands still is no hand-over: the input window stays with its tab, one
// message without a box to correct, and the sheet files of the run before are emptied.
TEST_F(WorkbenchTest, RatedPointThatStandsStillIsNoHandOver) {
  TypeDesign();
  // A good run first, so there are sheet files and a performance window for the refused run to
  // clear.
  Input()->NextButton()->click();
  ASSERT_NE(bench.performanceWindow(false), nullptr);
  // The sheet of this run is still in its open channel (written out when the channel closes); the
  // refusal below closes the channels, which would write it, and must leave the files empty.
  ASSERT_TRUE(QFile::exists(folder.filePath("vokt1.tmp")));
  bench.ShowWinding();
  const DesignParse parsed = ReadDesignFile(std::string(TESSAVAR_TEST_DESIGNS) + "/rated-beyond-stall.design");
  ASSERT_TRUE(parsed.design) << parsed.error;
  // The stall design replaces the typed one in both windows before the next run.
  PutDesignIntoWindows(*parsed.design, *Input(), *bench.performanceWindow());
  Input()->Tabs()->setCurrentIndex(1);
  dialogs.calls.clear();
  Input()->NextButton()->click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text,
            QStringLiteral("额定点计算转速为零或负值（额定转矩 150.0005 g·cm，起动转矩 114.1715 g·cm）："
                           "本设计带不动额定负载。请增大磁钢或电枢尺寸、减少绕组匝数，或检查额定数据。"));
  EXPECT_EQ(dialogs.calls[0].title, "错误");
  EXPECT_EQ(dialogs.calls[0].icon, Dialogs::Icon::Exclamation);
  EXPECT_TRUE(Input()->isVisible());
  EXPECT_EQ(Input()->Tabs()->currentIndex(), 1);
  ASSERT_NE(bench.performanceWindow(false), nullptr);
  // The window from the earlier run stays loaded but hidden, with its picture cleared, and the
  // engine keeps no rated record.
  EXPECT_FALSE(bench.performanceWindow(false)->isVisible());
  EXPECT_TRUE(bench.performanceWindow(false)->Picture()->Lines().isEmpty());
  EXPECT_TRUE(QFile::exists(folder.filePath("vokt1.tmp")));
  EXPECT_EQ(QFileInfo(folder.filePath("vokt1.tmp")).size(), 0);
  EXPECT_EQ(QFileInfo(folder.filePath("vokt2.tmp")).size(), 0);
  EXPECT_EQ(bench.engine().RatedRecord(), nullptr);
  EXPECT_FALSE(bench.busy());
}

TEST_F(WorkbenchTest, WindingCommandShowsInputAndUnloadsPerformanceWindow) {
  TypeDesign();
  Input()->NextButton()->click();
  ASSERT_NE(bench.performanceWindow(false), nullptr);
  bench.mainWindow()->ToolbarClick("wirea");
  // The winding command unloads the performance window and detaches the engine's drawing surface,
  // while the typed texts stay.
  EXPECT_EQ(bench.performanceWindow(false), nullptr);
  EXPECT_EQ(bench.engine().ports().surface, nullptr);
  EXPECT_TRUE(Input()->isVisible());
  EXPECT_EQ(Input()->Box("TxtBr")->text(), "3800");
}

TEST_F(WorkbenchTest, EngineReadsBoxesOptionsAndGradeByName) {
  // Boxes, lists and options are read by control name. An unknown name gives an empty text.
  EXPECT_EQ(bench.Text("Txtbt2"), "计算");
  EXPECT_EQ(bench.Text("CmbCL"), "DR510-50");
  EXPECT_EQ(bench.Text("NoSuchBox"), "");
  EXPECT_EQ(bench.performanceWindow(false), nullptr);
  // Writing a performance box loads that window hidden.
  bench.SetText("TxtWs", "120");  // loads the performance window hidden
  ASSERT_NE(bench.performanceWindow(false), nullptr);
  EXPECT_FALSE(bench.performanceWindow(false)->isVisible());
  EXPECT_EQ(bench.Text("TxtWs"), "120");
  Input()->Option("OptCiHuan")->click();
  Input()->Option("OptLvnie")->click();
  Input()->Option("OptZhuanyx")->click();
  EXPECT_EQ(bench.magnetShape(), MagnetShape::Ring);
  EXPECT_EQ(bench.magnetMaterial(), MagnetMaterial::AlNiCo);
  EXPECT_EQ(bench.slotShape(), SlotShape::Circular);
  // Today gives ten characters with a dash as the third.
  EXPECT_EQ(bench.Today().size(), 10u);
  EXPECT_EQ(bench.Today()[2], '-');
}

TEST_F(WorkbenchTest, ChosenTorqueInputBoxHasTheProgramTitle) {
  dialogs.inputs = {"300"};
  EXPECT_EQ(bench.InputBox("请输入转矩", ""), "300");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].title, "Tessavar");
  // The input box carries the program title and a top edge of 40.
  EXPECT_EQ(dialogs.calls[0].topLeft.y(), 40);
}

TEST_F(WorkbenchTest, SheetShownThenClosingAsksToSaveAndRemovesTemporaryFiles) {
  TypeDesign();
  Input()->NextButton()->click();
  bench.engine().ShowDesignSheet();
  MFrm* main = bench.mainWindow();
  EXPECT_FALSE(main->RTxt()->toPlainText().isEmpty());
  EXPECT_TRUE(main->sheetDirty());
  EXPECT_FALSE(main->sheetHasFile());
  dialogs.calls.clear();
  // Yes to ending the program, then No to saving the unsaved sheet. The temporary files are still
  // removed and both design windows unloaded.
  dialogs.answers = {Dialogs::Answer::Yes, Dialogs::Answer::No};
  main->close();
  EXPECT_EQ(dialogs.MessageTexts(),
            QStringList({"    谢谢您的使用！！真的要关闭程序吗?", "文件未保存,是否存盘?"}));
  EXPECT_FALSE(QFile::exists(folder.filePath("vokt1.tmp")));
  EXPECT_FALSE(QFile::exists(folder.filePath("vokt2.tmp")));
  EXPECT_EQ(bench.inputWindow(false), nullptr);
  EXPECT_EQ(bench.performanceWindow(false), nullptr);
}


// Finds a performance-window button by object name; null when that window isn't loaded.
QPushButton* ViceButton(Workbench& bench, const char* name) {
  FrmVice* vice = bench.performanceWindow(false);
  return vice ? vice->findChild<QPushButton*>(QString::fromUtf8(name)) : nullptr;
}

// The lines of the sheet as RTxt shows it after "设计计算单(&D)", without the one with today's date.
QStringList SheetWithoutDate(Workbench& bench) {
  // Cmdok puts the sheet into the main window's RTxt. Lines holding today's date are dropped so
  // sheets from different runs can be compared.
  QPushButton* sheet = ViceButton(bench, "Cmdok");
  if (!sheet) return {"<no performance window>"};
  sheet->click();
  QStringList lines = bench.mainWindow()->RTxt()->toPlainText().split('\n');
  const QString today = QString::fromStdString(bench.Today());
  lines.removeIf([&](const QString& line) { return line.contains(today); });
  return lines;
}

TEST_F(WorkbenchTest, SavedRunIsRecordOneAndItsRecalculationGivesTheSameSheet) {
  ASSERT_STORE_OK(store::CreateEmptyStore(StorePath()));
  TypeDesign();
  Input()->NextButton()->click();
  // Command3 is clicked first because, as below, the first run's sheet differs from a run from the
  // stored boxes.
  ASSERT_NE(bench.performanceWindow(false), nullptr);
  // The first run fits the wire to a 35 % slot fill and writes its diameter, rounded, into TxtDm; a
  // run from the stored boxes takes that diameter as given. The recalculation with the boxes as they
  // stand gives the sheet that the stored boxes reproduce.
  ViceButton(bench, "Command3")->click();
  const QStringList sheet = SheetWithoutDate(bench);
  ASSERT_FALSE(sheet.filter("额定数据").isEmpty()) << sheet.join('\n').toStdString();

  dialogs.calls.clear();
  // Saving from the performance window gives record 1 and unloads the manager afterwards.
  ViceButton(bench, "CmdShuJu")->click();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList({"保存成功，编号为1"}));
  EXPECT_EQ(bench.recordWindows()->Manager(), nullptr);  // unloaded after the save

  store::DesignRecordStore stored;
  ASSERT_STORE_OK(stored.Open(StorePath()));
  ASSERT_EQ(stored.RecordCount(), 1);
  ASSERT_STORE_OK(stored.MoveFirst());
  store::DesignRecord record;
  ASSERT_STORE_OK(stored.Read(record));
  EXPECT_EQ(record.GetByControl("TxtBianHao"), "1");
  EXPECT_EQ(record.GetByControl("TxtUn"), "12");
  EXPECT_EQ(record.GetByControl("TxtWs"), bench.performanceWindow(false)->Box("TxtWs")->text().toStdString());
  EXPECT_NE(record.GetByControl("TxtQDan").find("TessavarCAD系统"), std::string::npos);

  // The manager from the menu shows the record; its recalculation and "下一步(&N)" run it again.
  bench.mainWindow()->findChild<QAction*>("mnuShuJu")->trigger();
  FrmShuju* manager = bench.recordWindows()->Manager();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->isVisible());
  EXPECT_EQ(manager->Box("TxtBianHao")->text(), "1");
  EXPECT_TRUE(manager->SheetBox()->toPlainText().contains("TessavarCAD系统"));
  dialogs.calls.clear();
  // The recalculation puts the record into the input window without any message and unloads the
  // manager. Its deletion is flushed before checking.
  manager->Button("Command1")->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialogs.calls.empty()) << dialogs.MessageTexts().join('\n').toStdString();
  EXPECT_EQ(bench.recordWindows()->Manager(), nullptr);
  ASSERT_TRUE(Input()->isVisible());
  EXPECT_EQ(Input()->Box("TxtUn")->text(), "12");
  Input()->NextButton()->click();
  EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join('\n').toStdString();
  const QStringList again = SheetWithoutDate(bench);
  // Runs to the longer list. QStringList::value gives an empty text past the end, so an extra or
  // missing line fails, reported by its line number counted from 1.
  for (qsizetype i = 0; i < std::max(again.size(), sheet.size()); ++i) {
    ASSERT_EQ(again.value(i).toStdString(), sheet.value(i).toStdString()) << "line " << i + 1;
  }
  // The stored texts the recalculation put into the boxes show from their start ("2.0000000238…"),
  // in both design windows.
  FrmVice* vice = bench.performanceWindow(false);
  ASSERT_NE(vice, nullptr);
  EXPECT_GT(vice->Box("Txtujb")->text().size(), 8) << vice->Box("Txtujb")->text().toStdString();
  for (const char* name : {"Txtujb", "TxtBing", "TxtDm", "TxtWs"})
    EXPECT_EQ(vice->Box(name)->cursorPosition(), 0) << name;
  for (const char* name : {"TxtType", "TxtIIn", "Txtd24lx"}) EXPECT_EQ(Input()->Box(name)->cursorPosition(), 0) << name;
}

// A record edited to a slot deeper than the armature allows is put into the input window as it
// stands. The run then refuses it with the yoke message, on tab 1 with focus on TxtD2i.
TEST_F(WorkbenchTest, RecalculatedRecordWithImpossibleGeometryIsRefused) {
  ASSERT_STORE_OK(store::CreateEmptyStore(StorePath()));
  TypeDesign();
  Input()->NextButton()->click();
  ASSERT_NE(bench.performanceWindow(false), nullptr);
  ViceButton(bench, "CmdShuJu")->click();
  bench.mainWindow()->findChild<QAction*>("mnuShuJu")->trigger();
  FrmShuju* manager = bench.recordWindows()->Manager();
  ASSERT_NE(manager, nullptr);
  // The stored design with a slot deeper than the armature's radius allows.
  manager->Box("Txtd24lx")->setText("1.5");
  manager->Button("Command1")->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(Input()->isVisible());
  ASSERT_EQ(Input()->Box("Txtd24lx")->text(), "1.5");
  dialogs.calls.clear();
  Input()->NextButton()->click();
  EXPECT_EQ(Warnings(), QStringList({"电枢轭高为零或负值：槽深与冲片内径超出了电枢外径，请检查槽形尺寸与电枢冲片内径。"}));
  EXPECT_EQ(Input()->Tabs()->currentIndex(), 1);
  EXPECT_EQ(Input()->focusWidget(), Input()->Box("TxtD2i"));
}

TEST_F(WorkbenchTest, ManagerCommandsShowTheManagerAndItsHintsReachTheStatusBar) {
  ASSERT_STORE_OK(store::CreateEmptyStore(StorePath()));
  // The menu item and the toolbar button must both show the manager with its store open.
  const std::function<void()> commands[] = {
      [this] { bench.mainWindow()->findChild<QAction*>("mnuShuJu")->trigger(); },
      [this] { bench.mainWindow()->ToolbarClick("shuju"); },
  };
  for (const auto& command : commands) {
    command();
    FrmShuju* manager = bench.recordWindows()->Manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    EXPECT_TRUE(manager->StoreOpen());
    // A hint the manager emits must show in the main window's status bar.
    emit manager->statusHint("数据管理器的提示");
    EXPECT_EQ(bench.mainWindow()->Hint(), "数据管理器的提示");
    manager->Button("Command2")->click();  // "关闭(&C)"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bench.recordWindows()->Manager(), nullptr);
  }
  EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join('\n').toStdString();
}

TEST_F(WorkbenchTest, ProgramEndDropsTheManagerWithoutAskingAboutItsEdits) {
  ASSERT_STORE_OK(store::CreateEmptyStore(StorePath()));
  bench.ShowManager();
  QPointer<FrmShuju> manager = bench.recordWindows()->Manager();
  ASSERT_NE(manager, nullptr);
  // A new record with typed text, never saved.
  manager->AddRecord();
  QTest::keyClicks(manager->Box("TxtType"), "ZYT-unsaved");
  dialogs.calls.clear();
  dialogs.answers = {Dialogs::Answer::Yes};
  bench.mainWindow()->close();
  // Ending the program asks only the closing question and no change question. The record windows
  // go, and the store stays empty.
  EXPECT_EQ(dialogs.MessageTexts(), QStringList({"    谢谢您的使用！！真的要关闭程序吗?"}));
  EXPECT_EQ(manager, nullptr);
  EXPECT_EQ(bench.recordWindows(), nullptr);
  store::DesignRecordStore stored;
  ASSERT_STORE_OK(stored.Open(StorePath()));
  EXPECT_EQ(stored.RecordCount(), 0);
}

// Command4 asks for a torque through Input, and the hook acts while that question is open. The
// window must stay loaded and busy during the routine. Back leaves it loaded afterwards, while
// winding unloads it once the routine ends. Back comes first so the window still exists for the
// winding case.
TEST_F(WorkbenchTest, PerformanceWindowBusyInARoutineIsUnloadedOnlyAfterIt) {
  TypeDesign();
  Input()->NextButton()->click();
  QPointer<FrmVice> vice = bench.performanceWindow(false);
  ASSERT_NE(vice, nullptr);
  vice->showNormal();
  struct Case {
    const char* what;
    std::function<void()> act;
    bool unloaded;  // once the routine has ended
  };
  const Case cases[] = {
      {"back", [&] { ViceButton(bench, "CmdBack")->click(); }, false},
      {"winding", [&] { bench.mainWindow()->findChild<QAction*>("mnuWire")->trigger(); }, true},
  };
  for (const Case& c : cases) {
    ASSERT_NE(vice, nullptr) << c.what;
    bool stayedWhileAsked = false;
    dialogs.whileAsking = [&] {
      c.act();
      // Deferred deletions are flushed inside the question. An unload that ignored the busy
      // routine would already have cleared the QPointer here.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      stayedWhileAsked = vice && vice->Busy();
    };
    dialogs.inputs = {"100"};
    ViceButton(bench, "Command4")->click();  // asks for the torque
    dialogs.whileAsking = nullptr;
    EXPECT_TRUE(stayedWhileAsked) << c.what;
    // After the routine returns, flushing lets a postponed unload happen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(vice.isNull(), c.unloaded) << c.what;
  }
  EXPECT_EQ(bench.performanceWindow(false), nullptr);
  EXPECT_EQ(bench.engine().ports().surface, nullptr);
  EXPECT_TRUE(Input()->isVisible());
}

}  // namespace
}  // namespace tessavar
