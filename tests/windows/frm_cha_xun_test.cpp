// The find dialog: rows ticked at opening, the criteria text, the four finds on the manager's
// record set, the no-match message with the return to the record shown before, pending edits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>

#include "windows/records/frm_cha_xun.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/record_windows.h"
#include "store/record_store.h"
#include "tests/fixtures/store_assertions.h"
#include "tests/windows/frame_rows.h"
#include "tests/doubles/scripted_dialogs.h"

namespace tessavar {
namespace {

using store::DesignRecord;

// Sets only the number, voltage, pole and model columns. The model defaults to empty, so records
// 2, 3 and 5 have no model text.
DesignRecord Row(const char* number, const char* volts, const char* poles, const char* model = "") {
  DesignRecord r;
  r.Set("编号", number);
  r.Set("电压", volts);
  r.Set("极数", poles);
  r.Set("电机型号", model);
  return r;
}

// The five records are chosen for exact text comparison. Records 1, 4 and 5 hold voltage "12" and
// record 2 holds "12.0", so a find for "12" with poles "2" matches only records 1 and 4.
class FrmChaXunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = std::filesystem::path(dir.path().toStdString()) / "vokt.mdb";
    ASSERT_STORE_OK(store::CreateEmptyStore(path));
    store::DesignRecordStore s;
    ASSERT_STORE_OK(s.Open(path));
    // Each record is appended with AddNew and then written with Update. Records go in this order,
    // so numbers 1 to 5 sit at absolute positions 0 to 4; the tests rely on that when they expect
    // position 3 for number 4.
    for (const DesignRecord& r : {Row("1", "12", "2", "ZYT-55"), Row("2", "12.0", "2"), Row("3", "24", "4"),
                                  Row("4", "12", "2", "ZYT-5"), Row("5", "12", "4")}) {
      ASSERT_STORE_OK(s.AddNew());
      ASSERT_STORE_OK(s.Update(r));
    }
    // The lambda returns the path when it is called, not when it is built, so a test that removes
    // the file later sees the missing store.
    records = std::make_unique<RecordWindows>(dialogs, nullptr, [this] { return path; });
  }
  // The windows are destroyed first and the deferred deletions are flushed, so objects queued with
  // deleteLater go while the fixture's dialogs member still exists.
  void TearDown() override {
    records.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Types into rows 2 and 6, which are the two rows ticked when the dialog opens. The returned
  // dialog belongs to records.
  FrmChaXun& Dialog(const char* volts, const char* poles) {
    FrmChaXun& d = records->ShowFindDialog();
    d.Value(2)->setText(volts);
    d.Value(6)->setText(poles);
    return d;
  }
  // The manager's number box shows which record a find moved to.
  QString Number() { return records->LoadManager().Box("TxtBianHao")->text(); }

  QTemporaryDir dir;
  std::filesystem::path path;
  ScriptedDialogs dialogs;
  std::unique_ptr<RecordWindows> records;
};

// Ticked rows with empty boxes still count as criteria, so at opening the criteria compare both
// columns with an empty text.
TEST_F(FrmChaXunTest, OpensWithVoltageAndPolesTickedAndEmptyBoxes) {
  FrmChaXun& d = records->ShowFindDialog();
  for (int row = 0; row < FrmChaXun::kRows; ++row) {
    EXPECT_EQ(d.Check(row)->isChecked(), row == 2 || row == 6) << row;
    EXPECT_TRUE(d.Value(row)->text().isEmpty()) << row;
  }
  // Row 5 sits directly on the window while row 4 sits in Frame1, so the frame check later covers
  // only the framed rows.
  EXPECT_EQ(d.Check(5)->parentWidget(), &d) << "row 5 on the window itself";
  EXPECT_EQ(d.Check(4)->parentWidget()->objectName(), "Frame1");
  EXPECT_EQ(d.BuildFindCriteria(), "极数='' And 电压=''");
  EXPECT_EQ(d.Value(2)->accessibleName(), "电压");
  EXPECT_EQ(d.Button("Command1")->text(), "关    闭");
}

// The ticked rows are joined with " And " from the highest row down. For example, rows 2 and 6
// give the pole term before the voltage term, and no ticked row gives an empty string.
TEST_F(FrmChaXunTest, CriteriaListTickedRowsFromTheHighestDown) {
  struct Case {
    std::vector<int> ticked;
    QString expected;
  };
  const std::vector<Case> cases = {
      {{2, 6}, "极数='v6' And 电压='v2'"},
      {{0}, "编号='v0'"},
      {{0, 1, 2, 3, 4, 5, 6},
       "极数='v6' And 输出功率='v5' And 转速='v4' And 电流='v3' And 电压='v2' And 电机型号='v1' And 编号='v0'"},
      {{}, ""},
  };
  FrmChaXun& d = records->ShowFindDialog();
  // Each value is "v" plus its row number, so every term in the expected text shows which row it
  // came from.
  for (int row = 0; row < FrmChaXun::kRows; ++row) d.Value(row)->setText(QStringLiteral("v%1").arg(row));
  for (const Case& c : cases) {
    // Each case sets every check box, so no tick carries over from the case before it.
    for (int row = 0; row < FrmChaXun::kRows; ++row)
      d.Check(row)->setChecked(std::find(c.ticked.begin(), c.ticked.end(), row) != c.ticked.end());
    EXPECT_EQ(d.BuildFindCriteria(), c.expected);
  }
}

// Starting from the last record, the four buttons step between the only matches, 1 and 4. Record 2
// is passed over because "12.0" differs from "12" as text.
TEST_F(FrmChaXunTest, FourFindsMoveTheManagerAndTextIsComparedExactly) {
  FrmChaXun& d = Dialog("12", "2");
  records->LoadManager().MoveLast();
  d.Button("Cmd1(0)")->click();
  EXPECT_EQ(Number(), "1");
  d.Button("Cmd1(2)")->click();
  EXPECT_EQ(Number(), "4") << "12.0 is not 12";
  // The label counts from 1, so record 4 at absolute position 3 reads as the fourth record.
  EXPECT_EQ(records->LoadManager().PositionLabel()->text(), "现在为第4笔记录");
  d.Button("Cmd1(1)")->click();
  EXPECT_EQ(Number(), "1");
  d.Button("Cmd1(3)")->click();
  EXPECT_EQ(Number(), "4");
  EXPECT_TRUE(dialogs.calls.empty());

  // A part of a model text finds nothing.
  d.Check(1)->setChecked(true);
  // With the model row ticked, "ZYT-5" matches record 4 but not "ZYT-55". "ZYT" matches no record,
  // which gives exactly one no-match message.
  d.Value(1)->setText("ZYT-5");
  d.Button("Cmd1(0)")->click();
  EXPECT_EQ(Number(), "4");
  d.Value(1)->setText("ZYT");
  d.Button("Cmd1(0)")->click();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"没有符合的数据!"});
}

TEST_F(FrmChaXunTest, NoMatchShowsTheMessageAndStaysOnTheRecord) {
  FrmChaXun& d = Dialog("12", "2");
  // Record 4 is the last match, so the next click finds nothing after it, and the manager stays at
  // position 3.
  d.Button("Cmd1(3)")->click();
  EXPECT_EQ(Number(), "4");
  d.Button("Cmd1(2)")->click();  // after the last match
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"没有符合的数据!"});
  EXPECT_EQ(dialogs.calls.back().buttons, Dialogs::Buttons::Ok);
  EXPECT_EQ(Number(), "4");
  EXPECT_EQ(records->LoadManager().Store().AbsolutePosition(), 3);

  // The quote becomes part of the compared value. The find only adds a second message and leaves
  // the record as it was.
  d.Value(2)->setText("36'");  // a quote in a value finds nothing and breaks nothing
  d.Button("Cmd1(0)")->click();
  EXPECT_EQ(dialogs.MessageTexts().size(), 2);
  EXPECT_EQ(Number(), "4");
}

// A store that cannot be searched says so with its reason: no "nothing matched", and the manager
// stays on its record.
TEST_F(FrmChaXunTest, AStoreThatFailsIsNotANoMatch) {
  // The first find puts the manager on record 1 at position 0. Renaming the table through a
  // separate SQLite connection makes the next find fail, and the message must carry SQLite's own
  // error text.
  FrmChaXun& d = Dialog("12", "2");
  d.Button("Cmd1(0)")->click();
  ASSERT_EQ(Number(), "1");
  sqlite3* other = nullptr;  // another program takes the table away
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, "ALTER TABLE 用户数据 RENAME TO 旧数据", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  d.Button("Cmd1(2)")->click();
  ASSERT_EQ(dialogs.MessageTexts().size(), 1);
  const QString text = dialogs.MessageTexts().front();
  EXPECT_TRUE(text.startsWith(QStringLiteral("查找没有完成："))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("no such table"))) << text.toStdString();
  EXPECT_EQ(dialogs.calls.back().icon, Dialogs::Icon::Exclamation);
  EXPECT_EQ(records->LoadManager().Store().AbsolutePosition(), 0);
  EXPECT_EQ(Number(), "1");
}

// With nothing ticked, none of the four buttons shows a message or moves the manager off record 1.
TEST_F(FrmChaXunTest, NoTickedRowDoesNothing) {
  FrmChaXun& d = Dialog("12", "2");
  d.Check(2)->setChecked(false);
  d.Check(6)->setChecked(false);
  for (const char* button : {"Cmd1(0)", "Cmd1(1)", "Cmd1(2)", "Cmd1(3)"}) d.Button(button)->click();
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(Number(), "1");
}

// Record 3 is the only match for "24" with poles "4". The model edited on record 1 must already be
// in the store when the store is reopened, and no question is asked.
TEST_F(FrmChaXunTest, PendingEditsAreWrittenWithoutAsking) {
  FrmChaXun& d = Dialog("24", "4");
  records->LoadManager().Box("TxtType")->setText("edited");
  d.Button("Cmd1(0)")->click();
  EXPECT_EQ(Number(), "3");
  EXPECT_TRUE(dialogs.calls.empty());
  store::DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path));
  DesignRecord first;
  ASSERT_STORE_OK(s.Read(first));
  EXPECT_EQ(first.Get("电机型号"), "edited");
}

TEST_F(FrmChaXunTest, AFindWithoutAStoreEndsWithTheNoMatchMessage) {
  // The store file is removed before the dialog opens, so the find has no table to search.
  std::filesystem::remove(path);
  FrmChaXun& d = Dialog("12", "2");
  d.Button("Cmd1(0)")->click();
  EXPECT_EQ(dialogs.MessageTexts().back(), "没有符合的数据!");
}

// The manager is loaded and then unloaded. The find must load it again, keep it hidden and still
// land on record 3.
TEST_F(FrmChaXunTest, AFindAfterTheManagerWasUnloadedLoadsItHidden) {
  FrmChaXun& d = Dialog("24", "4");
  records->LoadManager();
  records->UnloadManager();
  EXPECT_EQ(records->Manager(), nullptr);
  d.Button("Cmd1(0)")->click();
  ASSERT_NE(records->Manager(), nullptr);
  EXPECT_FALSE(records->Manager()->isVisible());
  EXPECT_EQ(Number(), "3");
}

// Command2 on the manager unloads both windows at once. After the deferred deletions run, a new
// dialog has the opening ticks and empty boxes again.
TEST_F(FrmChaXunTest, ManagerCloseUnloadsTheDialogAndReopeningStartsAfresh) {
  FrmChaXun& d = Dialog("12", "2");
  d.Check(0)->setChecked(true);
  records->LoadManager().Button("Command2")->click();
  EXPECT_EQ(records->Manager(), nullptr);
  EXPECT_EQ(records->FindDialog(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FrmChaXun& again = records->ShowFindDialog();
  EXPECT_FALSE(again.Check(0)->isChecked());
  EXPECT_TRUE(again.Value(2)->text().isEmpty());
}

// Every shown frame's edit boxes, lists and buttons must start more than one pixel below the
// frame's drawn top line.
TEST_F(FrmChaXunTest, FirstRowClearOfTheFrameBorder) {
  FrmChaXun& d = records->ShowFindDialog();
  fixtures::ExpectRowsClearOfFrameBorders(&d);
}

}  // namespace
}  // namespace tessavar
