// The record windows with the store held by another program: an edit the user keeps (是(Y), 保存(S),
// a find, saving a design) is written once the store is free, and until then stays on screen with
// a message that says why. Also the find dialog's conditions with values that look like criteria.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <functional>
#include <memory>

#include "engine/design_engine.h"
#include "engine/file_sheet_port.h"
#include "store/record_store.h"
#include "tests/fixtures/store_assertions.h"
#include "tests/fixtures/store_faults.h"
#include "tests/fixtures/stored_records.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "tests/doubles/scripted_dialogs.h"
#include "windows/records/frm_cha_xun.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/record_windows.h"

namespace tessavar {
namespace {

using store::DesignRecord;

// Row fills only number, voltage, model and a fixed pole count of "2". The tests read rows back by
// voltage, so SetUp's Row("1", "12") and Row("2", "24") make Voltages() return {"12", "24"} until
// something writes.
DesignRecord Row(const char* number, const char* volts, const char* model = "ZYT") {
  DesignRecord r;
  r.Set("编号", number);
  r.Set("电压", volts);
  r.Set("极数", "2");
  r.Set("电机型号", model);
  return r;
}

// Every test starts from a new store file in its own temporary folder, holding the two rows above,
// plus a RecordWindows opened on that file.
class RecordWriteFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = std::filesystem::path(dir.path().toStdString()) / "vokt.mdb";
    ASSERT_STORE_OK(store::CreateEmptyStore(path));
    store::DesignRecordStore s;
    ASSERT_STORE_OK(s.Open(path));
    for (const DesignRecord& r : {Row("1", "12"), Row("2", "24")}) {
      ASSERT_STORE_OK(s.AddNew());
      ASSERT_STORE_OK(s.Update(r));
    }
    // The store path is given as a callback that reads the member at each use, so the windows find
    // the file SetUp has just created.
    records = std::make_unique<RecordWindows>(dialogs, nullptr, [this] { return path; });
    // A short busy timeout keeps the presses against a held write lock from stalling the test
    // before they report failure.
    records->SetOpenOptions({.busyTimeoutMs = 50});
  }
  void TearDown() override {
    // The windows are released first, and the posted deferred deletions are flushed after that.
    // This destroys the windows they scheduled while the dialogs and the temporary folder they use
    // still exist.
    records.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Reads every stored row in store order through the fixture. Comparing the result before and
  // after a press shows whether that press wrote anything.
  std::vector<std::string> Voltages() {
    std::vector<std::string> v;
    for (const DesignRecord& r : fixtures::StoredRecords(path)) v.push_back(r.Get("电压"));
    return v;
  }

  QTemporaryDir dir;
  std::filesystem::path path;
  ScriptedDialogs dialogs;
  std::unique_ptr<RecordWindows> records;
};

// One press replayed twice: first with the store held, then with it free. adding marks a press on
// a newly added record, whose write is expected as the last row rather than the first.
struct ManagerAction {
  const char* name;
  bool adding;
  std::function<void(RecordWindows&)> press;
  int questions;  // "记录信息要更改吗？" asked by the action
};

// For each action, the first record's voltage is edited to 99 and the action is pressed while
// another lock holds the store. Then it is pressed again with the store free, and finally the
// store is put back to its two rows so the next action starts alike.
TEST_F(RecordWriteFailureTest, KeptEditStaysOnScreenWhileTheStoreIsHeldAndIsWrittenAfter) {
  const ManagerAction actions[] = {
      {"向后(B)", false, [](RecordWindows& r) { r.Manager()->Button("Cmd1(2)")->click(); }, 1},
      {"关闭(C)", false, [](RecordWindows& r) { r.Manager()->Button("Command2")->click(); }, 1},
      {"保存(S)", false, [](RecordWindows& r) { r.Manager()->Button("Command3")->click(); }, 0},
      {"添加(T) then 保存(S)", true, [](RecordWindows& r) { r.Manager()->Button("Command3")->click(); }, 0},
      {"查找第一个(Y)", false,
       [](RecordWindows& r) {
         // The find is given conditions that take it to a different record. Like the other
         // actions, it must therefore deal with the pending edit of the shown record first.
         FrmChaXun& find = r.ShowFindDialog();
         find.Value(2)->setText("24");
         find.Value(6)->setText("2");
         find.Button("Cmd1(0)")->click();
       },
       0},
  };
  for (const ManagerAction& action : actions) {
    SCOPED_TRACE(action.name);
    records->ShowManager();
    FrmShuju* m = records->Manager();
    ASSERT_NE(m, nullptr);
    // Stands on the first record. The kept edit is expected there (position 1, after.front()),
    // except in the adding case.
    m->Button("Cmd1(0)")->click();
    if (action.adding) {
      // The adding case starts a new record numbered 3. While unsaved it shows position 0, and
      // once written it is the last row (after.back()).
      m->Button("Cmd1(4)")->click();
      m->Box("TxtBianHao")->setText("3");
    }
    m->Box("TxtUn")->setText("99");
    // Clearing the log makes MessageTexts count only this press's messages.
    dialogs.calls.clear();
    const std::vector<std::string> before = Voltages();
    {
      fixtures::HeldWriteLock lock(path);
      ASSERT_TRUE(lock.held());
      // The one scripted Yes answers the change question of the actions that ask it.
      dialogs.answers = {Dialogs::Answer::Yes};
      action.press(*records);
      const QStringList texts = dialogs.MessageTexts();
      // The action's own questions plus exactly one failure message, which comes last. It must
      // name the cause (the store is used by another program) and say that the edit is still in
      // the window.
      ASSERT_EQ(texts.size(), action.questions + 1) << texts.join('|').toStdString();
      EXPECT_TRUE(texts.last().contains("正被其他程序使用")) << texts.last().toStdString();
      EXPECT_TRUE(texts.last().contains("仍在窗口中")) << texts.last().toStdString();
      ASSERT_EQ(records->Manager(), m) << "the manager stays loaded";
      EXPECT_EQ(m->Box("TxtUn")->text(), "99");
      // The position is unchanged: the action did not move away from the record whose edit failed
      // to write.
      EXPECT_EQ(m->PositionLabel()->text(), action.adding ? "现在为第0笔记录" : "现在为第1笔记录");
      // Nothing reached the store while the lock was held.
      EXPECT_EQ(Voltages(), before);
      // 保存 stays enabled because the failure message tells the user to save later.
      EXPECT_TRUE(m->Button("Command3")->isEnabled()) << "the message offers a later save: 保存 is there";
    }
    // The store is free again: the same action writes the edit.
    dialogs.calls.clear();
    dialogs.answers = {Dialogs::Answer::Yes};
    action.press(*records);
    // With the store free, only the action's own questions appear and no failure message.
    EXPECT_EQ(dialogs.MessageTexts().size(), action.questions);
    const std::vector<std::string> after = Voltages();
    EXPECT_EQ(action.adding ? after.back() : after.front(), "99");
    // Back to the two rows for the next action.
    records->UnloadManager();
    records->UnloadFindDialog();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    store::DesignRecordStore s;
    ASSERT_STORE_OK(s.Open(path));
    // Opening stands on the first row, so Update puts its voltage back to 12. In the adding case,
    // the appended row is the last one and is deleted.
    ASSERT_STORE_OK(s.Update(Row("1", "12")));
    if (action.adding) {
      ASSERT_STORE_OK(s.MoveLast());
      ASSERT_STORE_OK(s.Delete());
    }
  }
}

// Another program changed the shown record after the manager read it: the manager asks before
// writing over it; No writes nothing and keeps the edit on screen, Yes writes it.
TEST_F(RecordWriteFailureTest, ARecordChangedByAnotherProgramIsNotOverwrittenUnasked) {
  records->ShowManager();
  FrmShuju* m = records->Manager();
  ASSERT_NE(m, nullptr);
  m->Button("Cmd1(0)")->click();
  m->Box("TxtUn")->setText("99");
  {
    // A second store object on the same file plays the other program. Opening stands on the first
    // row, the one the manager is showing. It is closed again before the press, so it holds no
    // lock.
    store::DesignRecordStore other;
    ASSERT_STORE_OK(other.Open(path));
    ASSERT_STORE_OK(other.Update(Row("1", "36")));
  }
  dialogs.calls.clear();
  // The first answer keeps the edit when leaving the record; the second refuses to overwrite the
  // other program's 36.
  dialogs.answers = {Dialogs::Answer::Yes, Dialogs::Answer::No};  // keep the edit; do not overwrite
  m->Button("Cmd1(2)")->click();
  QStringList texts = dialogs.MessageTexts();
  ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
  EXPECT_TRUE(texts[1].contains("已被其他程序修改")) << texts[1].toStdString();
  // The record keeps the other program's 36, and the manager's 99 stays on screen at position 1.
  EXPECT_EQ(Voltages(), (std::vector<std::string>{"36", "24"}));
  EXPECT_EQ(m->Box("TxtUn")->text(), "99");
  EXPECT_EQ(m->PositionLabel()->text(), "现在为第1笔记录");

  dialogs.calls.clear();
  dialogs.answers = {Dialogs::Answer::Yes, Dialogs::Answer::Yes};  // keep the edit; overwrite
  m->Button("Cmd1(2)")->click();
  EXPECT_EQ(dialogs.MessageTexts().size(), 2);
  EXPECT_EQ(Voltages(), (std::vector<std::string>{"99", "24"}));
  // After overwriting, the move to the next record goes ahead.
  EXPECT_EQ(m->PositionLabel()->text(), "现在为第2笔记录");
}

TEST_F(RecordWriteFailureTest, SavingADesignIntoAHeldStoreSaysWhyAndLosesNothing) {
  const std::string folder = dir.path().toStdString();
  FileSheetPort files(folder);
  ScriptedDialogs& d = dialogs;
  DesignEngine engine;
  // Only TxtType is filled. The kept record is recognised at the end by its model, 新电机.
  FrmInData input(d);
  FrmVice vice(engine, d);
  input.Box("TxtType")->setText("新电机");
  fixtures::HeldWriteLock lock(path);
  ASSERT_TRUE(lock.held());
  d.answers = {Dialogs::Answer::Yes};  // keep the record as far as it was filled
  EXPECT_FALSE(records->SaveDesign(input, vice, files));
  const QStringList texts = d.MessageTexts();
  // Three messages in order: the save failure naming its cause, the question whether to keep the
  // record as filled (answered Yes), and the note that it is still in the window.
  ASSERT_EQ(texts.size(), 3) << texts.join('|').toStdString();
  EXPECT_TRUE(texts[0].startsWith("保存失败，请与作者联系。")) << texts[0].toStdString();
  EXPECT_TRUE(texts[0].contains("正被其他程序使用")) << texts[0].toStdString();
  EXPECT_EQ(texts[1], "记录信息要更改吗？");
  EXPECT_TRUE(texts[2].contains("仍在窗口中")) << texts[2].toStdString();
  ASSERT_NE(records->Manager(), nullptr) << "the record the user kept stays in the manager";
  EXPECT_TRUE(records->Manager()->isVisible());
  EXPECT_EQ(records->Manager()->Box("TxtType")->text(), "新电机");
  EXPECT_EQ(input.Box("TxtType")->text(), "新电机");
  lock.Release();
  d.answers = {Dialogs::Answer::Yes};
  // Unloading asks the change question again. Yes now writes the kept record, since the lock is
  // released, making a third row.
  EXPECT_TRUE(records->UnloadManager());
  ASSERT_EQ(Voltages().size(), 3u);
  EXPECT_EQ(fixtures::StoredRecords(path).back().Get("电机型号"), "新电机");
}

TEST_F(RecordWriteFailureTest, FindValuesThatLookLikeCriteriaFindTheirOwnRecord) {
  // Models holding quotes and "And" fragments. "x" is also the start of the first model, so a find
  // for "x" shows whether matching is exact.
  const char* models[] = {"x' And 电压='12", "x", "a'b", "' And '"};
  {
    store::DesignRecordStore s;
    ASSERT_STORE_OK(s.Open(path));
    // Numbering goes on after the two seeded rows: models[i] is stored as number 3 + i, which the
    // find loop below expects.
    int n = 3;
    for (const char* model : models) {
      ASSERT_STORE_OK(s.AddNew());
      ASSERT_STORE_OK(s.Update(Row(std::to_string(n++).c_str(), "12", model)));
    }
  }
  FrmChaXun& find = records->ShowFindDialog();
  // Only the model condition is ticked. Voltage and poles are the same for all these rows and
  // would not tell them apart.
  find.Check(1)->setChecked(true);
  find.Check(2)->setChecked(false);
  find.Check(6)->setChecked(false);
  int n = 3;
  for (const char* model : models) {
    SCOPED_TRACE(model);
    find.Value(1)->setText(QString::fromUtf8(model));
    find.Button("Cmd1(0)")->click();
    EXPECT_EQ(records->Manager()->Box("TxtBianHao")->text().toStdString(), std::to_string(n++));
    // The first find lands on its own record without any message.
    EXPECT_TRUE(dialogs.calls.empty());
    // Find-next must report no match, so no other row fits: not the seeded rows and not another
    // quoted model.
    find.Button("Cmd1(2)")->click();  // and no other
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"没有符合的数据!"});
    dialogs.calls.clear();
  }
  EXPECT_EQ(find.BuildFindCriteria(), QString::fromUtf8("电机型号='' And ''"));
}

TEST_F(RecordWriteFailureTest, StoreWithAnIntegerColumnOpensReadOnlyAndSaysWhich) {
  const std::filesystem::path typed = std::filesystem::path(dir.path().toStdString()) / "typed.mdb";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(typed.c_str(), &db), SQLITE_OK);
    // Columns follow store::kFields in order, so the table matches the expected one except for 极数,
    // declared INTEGER instead of TEXT.
    std::string sql = "CREATE TABLE \"用户数据\" (";
    for (std::size_t i = 0; i < store::kFields.size(); ++i)
      sql += (i ? ", \"" : "\"") + std::string(store::kFields[i].column) + "\" " +
             (store::kFields[i].column == "极数" ? "INTEGER" : "TEXT");
    // One row with 极数 = 2 gives the manager something to browse.
    sql += "); INSERT INTO \"用户数据\" (\"编号\", \"极数\") VALUES ('1', '2');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // A separate set of windows on the hand-made file; the fixture's store is not involved.
  RecordWindows typedRecords(dialogs, nullptr, [&] { return typed; });
  FrmShuju& m = typedRecords.LoadManager();
  // Loading still works but warns once, naming the integer column.
  ASSERT_EQ(dialogs.MessageTexts().size(), 1);
  EXPECT_TRUE(dialogs.MessageTexts()[0].contains("“极数”")) << dialogs.MessageTexts()[0].toStdString();
  EXPECT_EQ(m.Box("Txtp")->text(), "2") << "browsing works";
  dialogs.calls.clear();
  m.Box("Txtp")->setText("4");
  // Saving is refused with the same column named, and the typed 4 stays in its box.
  m.Button("Command3")->click();
  ASSERT_EQ(dialogs.MessageTexts().size(), 1);
  EXPECT_TRUE(dialogs.MessageTexts()[0].contains("“极数”"));
  EXPECT_EQ(m.Box("Txtp")->text(), "4");
  typedRecords.UnloadManager();  // No (the empty queue): the edit is dropped
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace tessavar
