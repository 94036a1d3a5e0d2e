// Saving a design: numbering, the copy of every box, option and grade, the sheet from the two
// temporary files and their rewrite, the messages, and the manager unloaded at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

#include "common/gbk_text.h"
#include "engine/design_engine.h"
#include "engine/file_sheet_port.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/record_windows.h"
#include "store/record_store.h"
#include "tests/fixtures/store_assertions.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "tests/doubles/scripted_dialogs.h"
#include "tests/fixtures/stored_records.h"

namespace tessavar {
namespace {

using store::DesignRecord;

// Every test starts with an empty store and two prewritten sheet files. Each input box holds a
// distinct text, three options and grade index 3 are chosen, and four performance boxes hold their
// own names. Any column copied from the wrong box then shows as a mismatch.
class SaveDesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = dir.path().toStdString();
    path = std::filesystem::path(folder) / "vokt.mdb";
    ASSERT_STORE_OK(store::CreateEmptyStore(path));
    files = std::make_unique<FileSheetPort>(folder);
    // The sheet and torque-point files exist before any save. A save joins them into the record's
    // 设计计算单 and rewrites each one.
    ASSERT_TRUE(files->OpenForWrite(kSheetChannel, kSheetFile));
    ASSERT_TRUE(files->Write(kSheetChannel, "设计计算单\r\n第二行\r\n"));
    ASSERT_TRUE(files->OpenForWrite(kPointChannel, kPointFile));
    ASSERT_TRUE(files->Write(kPointChannel, "转矩点\r\n"));
    // Closing puts both files on disk before the save reads them.
    files->CloseAll();
    records = std::make_unique<RecordWindows>(dialogs, nullptr, [this] { return path; });
    int n = 0;
    // Box texts are numbered from 1 in BoxNames order. The first box, for example, gets "1.<its
    // name>".
    for (std::string_view name : FrmInData::BoxNames())
      input.Box(name)->setText(QStringLiteral("%1.%2").arg(++n).arg(QString::fromUtf8(name.data(), name.size())));
    input.Option("OptCiHuan")->setChecked(true);
    input.Option("OptLvnie")->setChecked(true);
    input.Option("OptZhuanpd")->setChecked(true);
    input.GradeList()->setCurrentIndex(3);
    for (const char* name : {"Txtujb", "TxtBing", "TxtDm", "TxtWs"}) vice.Box(name)->setText(name);
  }
  void TearDown() override {
    records.reset();
    files.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::vector<DesignRecord> Stored() { return fixtures::StoredRecords(path); }
  // Closing first makes sure what the save wrote is on disk. An unreadable file gives a marker
  // text that no expectation matches.
  std::string FileText(const char* name) {
    files->CloseAll();
    return ReadGbkFile(files->PathOf(name)).value_or("<unreadable>");
  }
  bool Save() { return records->SaveDesign(input, vice, *files); }

  QTemporaryDir dir;
  std::string folder;
  std::filesystem::path path;
  ScriptedDialogs dialogs;
  DesignEngine engine;
  FrmInData input{dialogs};
  FrmVice vice{engine, dialogs};
  std::unique_ptr<FileSheetPort> files;
  std::unique_ptr<RecordWindows> records;
};

TEST_F(SaveDesignTest, IntoAnEmptyStoreGivesNumberOneWithEveryText) {
  ASSERT_TRUE(Save());
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"保存成功，编号为1"});
  EXPECT_EQ(records->Manager(), nullptr) << "the manager is unloaded";
  const std::vector<DesignRecord> rows = Stored();
  ASSERT_EQ(rows.size(), 1u);
  const DesignRecord& r = rows[0];
  EXPECT_EQ(r.Get("编号"), "1");
  EXPECT_EQ(r.Get("说明"), "");
  for (std::string_view name : FrmInData::BoxNames())
    EXPECT_EQ(r.GetByControl(name), input.Box(name)->text().toStdString()) << name;
  for (const char* name : {"Txtujb", "TxtBing", "TxtDm", "TxtWs"}) EXPECT_EQ(r.GetByControl(name), name);
  // "2" is stored for each of the three chosen options set in SetUp.
  EXPECT_EQ(r.Get("磁钢形状"), "2");
  EXPECT_EQ(r.Get("磁钢材料"), "2");
  EXPECT_EQ(r.Get("转子槽形"), "2");
  EXPECT_EQ(r.Get("冲片材料"), input.GradeList()->itemText(3).toStdString());
  // The stored sheet is the two files joined in order. Each file is then rewritten with one extra
  // "\r\n" at its end.
  EXPECT_EQ(r.Get("设计计算单"), "设计计算单\r\n第二行\r\n转矩点\r\n");
  EXPECT_EQ(FileText(kSheetFile), "设计计算单\r\n第二行\r\n\r\n");
  EXPECT_EQ(FileText(kPointFile), "转矩点\r\n\r\n");
}

TEST_F(SaveDesignTest, SavingTwiceGivesTwoNumberedRecords) {
  ASSERT_TRUE(Save());
  ASSERT_TRUE(Save());
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"保存成功，编号为1", "保存成功，编号为2"}));
  const std::vector<DesignRecord> rows = Stored();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].Get("编号"), "2");
  // The second save reads the files as the first save rewrote them, hence the doubled line ends.
  // Apart from number and sheet, both records are equal.
  EXPECT_EQ(rows[1].Get("设计计算单"), "设计计算单\r\n第二行\r\n\r\n转矩点\r\n\r\n");
  DesignRecord a = rows[0], b = rows[1];
  for (DesignRecord* r : {&a, &b}) {
    r->Set("编号", "");
    r->Set("设计计算单", "");
  }
  EXPECT_EQ(a, b);
}

TEST_F(SaveDesignTest, NoOptionChosenStoresAnEmptyShapeAndTheFallbacks) {
  for (const char* name : {"OptCiWa", "OptCiHuan", "OptTieYang", "OptLvnie", "OptXitu", "OptZhuanlx", "OptZhuanpd",
                           "OptZhuanyx"}) {
    QRadioButton* option = input.Option(name);
    // An exclusive radio button can't be unchecked directly, so exclusivity is turned off just
    // long enough to clear it.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
  }
  input.GradeList()->setCurrentIndex(-1);
  ASSERT_TRUE(Save());
  const DesignRecord r = Stored().at(0);
  // With no option chosen, the shape is stored empty, while material and slot shape get "3".
  EXPECT_EQ(r.Get("磁钢形状"), "");
  EXPECT_EQ(r.Get("磁钢材料"), "3");
  EXPECT_EQ(r.Get("转子槽形"), "3");
  EXPECT_EQ(r.Get("冲片材料"), "");
}

TEST_F(SaveDesignTest, WithAnEditedRecordOpenTheManagerAsksFirstThenSavesAndCloses) {
  ASSERT_TRUE(Save());
  FrmShuju& m = records->LoadManager();
  m.Box("TxtType")->setText("edited");
  dialogs.answers = {Dialogs::Answer::Yes};
  ASSERT_TRUE(Save());
  // The manager's pending edit is asked about before the save. Yes writes it into record 1, then
  // the new design becomes record 2.
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"保存成功，编号为1", "记录信息要更改吗？", "保存成功，编号为2"}));
  EXPECT_EQ(Stored().at(0).Get("电机型号"), "edited");
  EXPECT_EQ(Stored().at(1).Get("编号"), "2");
  EXPECT_EQ(records->Manager(), nullptr);
}

TEST_F(SaveDesignTest, MissingStoreFailsWithTheMessageAndCreatesNothing) {
  std::filesystem::remove(path);
  EXPECT_FALSE(Save());
  // Two messages: first the open failure, then the save failure. No empty store is created in
  // place of the missing one.
  ASSERT_EQ(dialogs.MessageTexts().size(), 2) << "the open failure, then the save failure";
  EXPECT_EQ(dialogs.MessageTexts().back(), "保存失败，请与作者联系。");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(records->Manager(), nullptr);
}

TEST_F(SaveDesignTest, NumberRepeatsAfterADeletion) {
  ASSERT_TRUE(Save());
  ASSERT_TRUE(Save());
  ASSERT_TRUE(Save());
  {
    store::DesignRecordStore s;
    ASSERT_STORE_OK(s.Open(path));
    // Opening stands on the first row, so MoveNext reaches record 2, which is deleted.
    ASSERT_STORE_OK(s.MoveNext());
    ASSERT_STORE_OK(s.Delete());
  }
  ASSERT_TRUE(Save());
  const std::vector<DesignRecord> rows = Stored();
  ASSERT_EQ(rows.size(), 3u);
  // Rows 1 and 3 remain, and the new record is numbered 3: the remaining row count plus one, not
  // the highest number plus one.
  EXPECT_EQ(rows[1].Get("编号"), "3");
  EXPECT_EQ(rows[2].Get("编号"), "3");
}

}  // namespace
}  // namespace tessavar
