// The data manager on a temporary store: loading, activation, position texts, moves at both ends,
// the keep-changes question, add, delete down to empty, code labels and the recalculation into the
// design windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

#include "engine/design_engine.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/record_windows.h"
#include "store/record_store.h"
#include "tests/fixtures/store_assertions.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "tests/windows/frame_rows.h"
#include "tests/doubles/scripted_dialogs.h"
#include "tests/fixtures/stored_records.h"

namespace tessavar {
namespace {

using store::DesignRecord;
using store::DesignRecordStore;

class FakeDesignWindows : public DesignWindowsAccess {
 public:
  explicit FakeDesignWindows(Dialogs& dialogs) : dialogs_(dialogs) {}
  // Each call builds a new input window and counts the reload. Assigning to the unique_ptr
  // destroys the window from the previous reload, so input always holds the one filled by the
  // latest recalculation.
  FrmInData& ReloadInputWindow() override {
    input = std::make_unique<FrmInData>(dialogs_);
    ++reloads;
    return *input;
  }
  // Built on the first request over this fake's own engine, then reused, so later calls return the
  // same window with its boxes as they were left.
  FrmVice& PerformanceWindow() override {
    if (!vice) vice = std::make_unique<FrmVice>(engine, dialogs_);
    return *vice;
  }
  // Only counts, so a test can check how many times the manager asked for the input window to be
  // shown.
  void ShowInputWindow() override { ++shown; }

  DesignEngine engine;
  std::unique_ptr<FrmInData> input;
  std::unique_ptr<FrmVice> vice;
  int reloads = 0;
  int shown = 0;

 private:
  Dialogs& dialogs_;
};

// Sets 编号 to n and 电压 to six times n, so n = 3 gives "18", which the twelve-record test reads in
// TxtUn at the third position. The other fields get fixed codes and the grade DR510-50.
DesignRecord Numbered(int n) {
  DesignRecord r;
  r.Set("编号", std::to_string(n));
  r.Set("电压", std::to_string(n * 6));
  r.Set("极数", "2");
  r.Set("磁钢形状", "1");
  r.Set("磁钢材料", "1");
  r.Set("转子槽形", "1");
  r.Set("冲片材料", "DR510-50");
  return r;
}

class FrmShujuTest : public ::testing::Test {
 protected:
  // Each test starts from a new empty store file in its own temporary folder.
  void SetUp() override {
    path = std::filesystem::path(dir.path().toStdString()) / "vokt.mdb";
    ASSERT_STORE_OK(store::CreateEmptyStore(path));
  }
  void TearDown() override {
    // Drops the record windows, then flushes deferred deletes so the manager's widgets are
    // destroyed while the temporary folder still exists. The keep-changes test also calls this
    // between its cases.
    records.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Each row is appended with AddNew and then Update. The store s is local, so it is gone before
  // Open builds the windows over the same file.
  void Seed(const std::vector<DesignRecord>& rows) {
    DesignRecordStore s;
    ASSERT_STORE_OK(s.Open(path));
    for (const DesignRecord& r : rows) {
      ASSERT_STORE_OK(s.AddNew());
      ASSERT_STORE_OK(s.Update(r));
    }
  }
  // Reads the file again on every call, so the result shows what was written, not what the manager
  // displays.
  std::vector<DesignRecord> Stored() { return fixtures::StoredRecords(path); }
  FrmShuju& Open() {
    // The path is passed as a lambda that returns the fixture's path when called. Seeding must
    // come before Open, which builds the manager and activates it at once.
    records = std::make_unique<RecordWindows>(dialogs, &design, [this] { return path; });
    FrmShuju& m = records->LoadManager();
    m.Activate();
    return m;
  }
  QString Count(FrmShuju& m) const { return m.CountLabel()->text(); }
  QString Position(FrmShuju& m) const { return m.PositionLabel()->text(); }

  QTemporaryDir dir;
  std::filesystem::path path;
  ScriptedDialogs dialogs;
  FakeDesignWindows design{dialogs};
  std::unique_ptr<RecordWindows> records;
};

TEST_F(FrmShujuTest, TwelveRecordsShowCountAndPositionAndStayAtBothEnds) {
  std::vector<DesignRecord> rows;
  for (int n = 1; n <= 12; ++n) rows.push_back(Numbered(n));
  Seed(rows);
  FrmShuju& m = Open();
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(Count(m), "记录总数为：12");
  EXPECT_EQ(Position(m), "现在为第1笔记录");
  EXPECT_EQ(m.Box("TxtBianHao")->text(), "1");

  m.Button("Cmd1(1)")->click();  // previous on the first stays there
  EXPECT_EQ(Position(m), "现在为第1笔记录");
  // Two nexts from the first record reach the third, whose voltage is 3 × 6 = 18.
  m.Button("Cmd1(2)")->click();
  m.Button("Cmd1(2)")->click();
  EXPECT_EQ(Position(m), "现在为第3笔记录");
  EXPECT_EQ(m.Box("TxtUn")->text(), "18");
  m.Button("Cmd1(3)")->click();
  EXPECT_EQ(Position(m), "现在为第12笔记录");
  m.Button("Cmd1(2)")->click();  // next on the last stays there
  EXPECT_EQ(Position(m), "现在为第12笔记录");
  EXPECT_EQ(m.Box("TxtBianHao")->text(), "12");
  m.Button("Cmd1(0)")->click();
  EXPECT_EQ(Position(m), "现在为第1笔记录");
  EXPECT_TRUE(dialogs.calls.empty()) << "no edit, no question";
}

// With no rows, each activation repeats the request for data and leaves the store adding. Save is
// enabled, while the first-record and recalculation buttons are disabled.
TEST_F(FrmShujuTest, EmptyStoreAsksForDataAtEachActivationAndStartsANewRecord) {
  FrmShuju& m = Open();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"数据库中没有数据，请添加数据!"});
  EXPECT_EQ(Count(m), "记录总数为：0");
  EXPECT_EQ(Position(m), "现在为第0笔记录");
  EXPECT_TRUE(m.Button("Command3")->isEnabled());
  EXPECT_TRUE(m.Store().IsAdding());
  EXPECT_FALSE(m.Button("Cmd1(0)")->isEnabled());
  EXPECT_FALSE(m.Button("Command1")->isEnabled());
  m.Activate();
  EXPECT_EQ(dialogs.MessageTexts().size(), 2);

  // The new record typed and saved becomes the first row.
  m.Box("TxtBianHao")->setText("7");
  m.Box("TxtUn")->setText("24");
  m.Button("Command3")->click();
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0].Get("编号"), "7");
  EXPECT_EQ(Stored()[0].Get("电压"), "24");
  EXPECT_EQ(Count(m), "记录总数为：1");
  EXPECT_EQ(Position(m), "现在为第1笔记录");
}

TEST_F(FrmShujuTest, KeepChangesQuestionWritesOnYesAndDropsOnNo) {
  struct Case {
    Dialogs::Answer answer;
    std::string stored;
  };
  for (const Case& c : {Case{Dialogs::Answer::Yes, "99"}, Case{Dialogs::Answer::No, "6"}}) {
    SCOPED_TRACE(c.stored);
    // Each case tears down and recreates the store, so the second case starts with two fresh
    // records and no manager left over.
    TearDown();
    std::filesystem::remove(path);
    ASSERT_STORE_OK(store::CreateEmptyStore(path));
    Seed({Numbered(1), Numbered(2)});
    dialogs.calls.clear();
    FrmShuju& m = Open();
    m.Box("TxtUn")->setText("99");
    // Only one answer is scripted. The final count of one message shows that going back to the
    // first record asked nothing. The No case keeps the stored voltage of 1 × 6 = 6.
    dialogs.answers = {c.answer};
    m.Button("Cmd1(3)")->click();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"记录信息要更改吗？"});
    EXPECT_EQ(dialogs.calls.back().buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(Stored()[0].Get("电压"), c.stored);
    EXPECT_EQ(Position(m), "现在为第2笔记录");
    m.Button("Cmd1(0)")->click();
    EXPECT_EQ(m.Box("TxtUn")->text(), QString::fromStdString(c.stored));
    EXPECT_EQ(dialogs.MessageTexts().size(), 1) << "showing a record is no edit";
  }
}

TEST_F(FrmShujuTest, AddDisablesDeleteAndSaveAppends) {
  Seed({Numbered(1)});
  FrmShuju& m = Open();
  // With one stored record and no edit, save starts disabled. Cmd1(4) starts a new record, which
  // disables delete, enables save and blanks the boxes.
  EXPECT_FALSE(m.Button("Command3")->isEnabled());
  m.Button("Cmd1(4)")->click();
  EXPECT_FALSE(m.Button("Cmd1(5)")->isEnabled());
  EXPECT_TRUE(m.Button("Command3")->isEnabled());
  EXPECT_EQ(m.Box("TxtBianHao")->text(), "");
  EXPECT_FALSE(m.Option("OptCiWa")->isChecked()) << "empty code label selects nothing";
  m.Box("TxtBianHao")->setText("2");
  // The option writes code 2 into LblCiXing, and that code is saved as 磁钢形状.
  m.Option("OptCiHuan")->click();
  EXPECT_EQ(m.CodeLabel("LblCiXing")->text(), "2");
  m.Button("Command3")->click();
  ASSERT_EQ(Stored().size(), 2u);
  EXPECT_EQ(Stored()[1].Get("编号"), "2");
  EXPECT_EQ(Stored()[1].Get("磁钢形状"), "2");
  EXPECT_EQ(Position(m), "现在为第2笔记录");
  EXPECT_TRUE(m.Button("Cmd1(5)")->isEnabled());
}

TEST_F(FrmShujuTest, DeleteDownToEmptyThenActivationStartsANewRecord) {
  Seed({Numbered(1), Numbered(2)});
  FrmShuju& m = Open();
  dialogs.answers = {Dialogs::Answer::No};
  m.Button("Cmd1(5)")->click();
  EXPECT_EQ(Stored().size(), 2u) << "No keeps the record";
  // The two Yes answers cover the next two deletes. After the first, the remaining record "2"
  // becomes position 1. Together with the refused delete, that makes three confirmations.
  dialogs.answers = {Dialogs::Answer::Yes, Dialogs::Answer::Yes};
  m.Button("Cmd1(5)")->click();
  EXPECT_EQ(Position(m), "现在为第1笔记录");
  EXPECT_EQ(m.Box("TxtBianHao")->text(), "2");
  m.Button("Cmd1(5)")->click();
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(Count(m), "记录总数为：0");
  EXPECT_FALSE(m.Button("Cmd1(5)")->isEnabled());
  EXPECT_EQ(dialogs.MessageTexts().count("删除了就无法恢复，真的要删除吗？"), 3);
  m.Activate();
  EXPECT_EQ(dialogs.MessageTexts().back(), "数据库中没有数据，请添加数据!");
  EXPECT_TRUE(m.Store().IsAdding());
  // With the store empty, DeleteRecord neither asks nor reports, so the last message is still the
  // one from activation.
  m.DeleteRecord();  // no current record: nothing
  EXPECT_EQ(dialogs.MessageTexts().back(), "数据库中没有数据，请添加数据!");
}

TEST_F(FrmShujuTest, CodeLabelsSelectOptionsAndUnknownCodesChangeNothing) {
  struct Case {
    const char* slotCode;
    const char* checked;  // nullptr: no slot option selected
  };
  // Seeds slot codes 1, 2, 3, empty and then 9, and steps through them with next. Each known code
  // checks its option, and the empty code checks none.
  const Case cases[] = {{"1", "OptZhuanlx"}, {"2", "OptZhuanpd"}, {"3", "OptZhuanyx"}, {"", nullptr}};
  std::vector<DesignRecord> rows;
  for (const Case& c : cases) {
    DesignRecord r = Numbered(int(rows.size()) + 1);
    r.Set("转子槽形", c.slotCode);
    rows.push_back(r);
  }
  DesignRecord odd = Numbered(9);
  odd.Set("转子槽形", "9");
  rows.push_back(odd);
  Seed(rows);
  FrmShuju& m = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slotCode);
    for (const char* name : {"OptZhuanlx", "OptZhuanpd", "OptZhuanyx"})
      EXPECT_EQ(m.Option(name)->isChecked(), c.checked && std::string_view(name) == c.checked) << name;
    // Only code 2 enables the pd width box and disables the lx one.
    if (c.checked && std::string_view(c.checked) == "OptZhuanpd") {
      EXPECT_TRUE(m.Box("TxtW20pd")->isEnabled());
      EXPECT_FALSE(m.Box("TxtW20lx")->isEnabled());
    }
    m.Button("Cmd1(2)")->click();
  }
  // Code 9 keeps the last selection (none) and its text.
  EXPECT_EQ(m.CodeLabel("LblCao")->text(), "9");
  EXPECT_FALSE(m.Option("OptZhuanlx")->isChecked());
  EXPECT_TRUE(dialogs.calls.empty());
}

// DX999 is not in the list, yet it shows as the current text of the editable list, which still
// holds 18 entries. The known grade DR510-50 selects index 16.
TEST_F(FrmShujuTest, GradeListShowsAnUnknownGradeAndAKnownOne) {
  DesignRecord unknown = Numbered(1);
  unknown.Set("冲片材料", "DX999");
  Seed({unknown, Numbered(2)});
  FrmShuju& m = Open();
  EXPECT_EQ(m.GradeList()->currentText(), "DX999");
  EXPECT_EQ(m.GradeList()->count(), 18);
  m.Button("Cmd1(2)")->click();
  EXPECT_EQ(m.GradeList()->currentText(), "DR510-50");
  EXPECT_EQ(m.GradeList()->currentIndex(), 16);
}

TEST_F(FrmShujuTest, RecalculationCopiesIntoTheDesignWindowsAndUnloads) {
  DesignRecord r = Numbered(1);
  r.Set("电机型号", "ZYT-1");
  r.Set("冲片材料", "DX999");  // not an entry: no selection in the input window
  r.Set("转子槽形", "");       // no slot option: the circular slot there
  r.Set("磁钢形状", "");
  r.Set("磁钢材料", "2");
  r.Set("w20pd", "0.3");
  r.Set("齿宽", "计算");
  r.Set("电刷压降", "1.5");
  r.Set("每线圈匝数", "40");
  r.Set("说明", "note");
  Seed({r});
  FrmShuju& m = Open();
  // The TxtBing edit is what makes unloading ask. Answering No keeps the stored record unchanged
  // (杂散损耗 stays empty), yet the edited 3 still reaches the performance window.
  m.Box("TxtBing")->setText("3");  // an edit: the unloading asks
  dialogs.answers = {Dialogs::Answer::No};
  m.Button("Command1")->click();

  ASSERT_TRUE(design.input);
  FrmInData& in = *design.input;
  EXPECT_EQ(in.Box("TxtType")->text(), "ZYT-1");
  // 1 × 6 from Numbered.
  EXPECT_EQ(in.Box("TxtUn")->text(), "6");
  EXPECT_EQ(in.Box("TxtW20pd")->text(), "0.3");
  EXPECT_EQ(in.Box("Txtbt2")->text(), "计算");
  EXPECT_EQ(in.GradeList()->currentIndex(), -1);
  EXPECT_TRUE(in.Option("OptZhuanyx")->isChecked());
  EXPECT_FALSE(in.Option("OptCiWa")->isChecked());
  EXPECT_FALSE(in.Option("OptCiHuan")->isChecked());
  EXPECT_TRUE(in.Option("OptLvnie")->isChecked());
  ASSERT_TRUE(design.vice);
  EXPECT_EQ(design.vice->Box("Txtujb")->text(), "1.5");
  EXPECT_EQ(design.vice->Box("TxtWs")->text(), "40");
  EXPECT_EQ(design.vice->Box("TxtBing")->text(), "3");
  EXPECT_EQ(design.shown, 1);
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"记录信息要更改吗？"});
  // A null manager shows that recalculation unloaded it.
  EXPECT_EQ(records->Manager(), nullptr);
  EXPECT_EQ(Stored()[0].Get("杂散损耗"), "") << "No dropped the edit";
}

TEST_F(FrmShujuTest, MissingStoreIsReportedAndKeepsTheNoticeAndInitialTexts) {
  std::filesystem::remove(path);
  // With the file removed, one report appears and the labels keep their start-up texts. Moving and
  // deleting add no message, and recalculation still fills the input window with the listed
  // default texts.
  FrmShuju& m = Open();
  ASSERT_EQ(dialogs.MessageTexts().size(), 1);
  EXPECT_FALSE(dialogs.MessageTexts()[0].isEmpty());
  EXPECT_EQ(Count(m), "没有找到数据库，请");
  EXPECT_EQ(Position(m), "把vokt.mdb 文件与程序放在同一目录下!");
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is created";
  m.Button("Cmd1(2)")->click();
  m.Button("Cmd1(5)")->click();
  EXPECT_EQ(dialogs.MessageTexts().size(), 1);
  m.Button("Command1")->click();
  ASSERT_TRUE(design.input);
  for (const auto& [box, text] : std::vector<std::pair<const char*, const char*>>{
           {"Txtp", "2"}, {"TxtQxishu", "1.25"}, {"TxtUr", "1.15"}, {"Txtag", "0.637"}, {"TxtUm", "1.1"},
           {"Txtg", "0.06"}, {"TxtKfe", "0.96"}, {"Txtbt2", "计算"}})
    EXPECT_EQ(design.input->Box(box)->text(), text) << box;
}

// Boxes carry their captions as accessible names, the code label stays hidden, the grade list is
// editable and there are three tabs.
TEST_F(FrmShujuTest, BoxesAreNamedForAccessibilityAndFiltered) {
  Seed({Numbered(1)});
  FrmShuju& m = Open();
  EXPECT_EQ(m.Box("TxtUn")->accessibleName(), "额定电压 U =");
  EXPECT_EQ(m.Box("TxtBianHao")->accessibleName(), "用户编号");
  EXPECT_EQ(m.Box("TxtWs")->accessibleName(), "每线圈匝数（槽导体数的一半）");
  EXPECT_EQ(m.SheetBox()->accessibleName(), "永磁直流电机  设计计算单");
  for (const char* arrow : {"Data1First", "Data1Previous", "Data1Next", "Data1Last"})
    EXPECT_FALSE(m.findChild<QWidget*>(arrow)->accessibleName().isEmpty()) << arrow;
  EXPECT_FALSE(m.CodeLabel("LblCao")->isVisibleTo(&m));
  EXPECT_TRUE(m.GradeList()->isEditable());
  EXPECT_EQ(m.Tabs()->count(), 3);
  EXPECT_EQ(m.Tabs()->tabText(2), "&3计算参数与结果");
}

// Every frame of the manager, the performance row of its third tab included.
TEST_F(FrmShujuTest, RowsClearOfTheFrameBorders) {
  // Opened over the empty store, so no record fills the frames.
  FrmShuju& m = Open();
  m.show();
  fixtures::ExpectRowsClearOfFrameBorders(&m);
}

}  // namespace
}  // namespace tessavar
