// The one table of the design's 42 boxes against every part of the program that lists them: the
// store's columns, the design-file reader, the input window's frames (caption, frame, tab) and
// focus order, the data manager's boxes, and a save and a recalculation that carry every box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "batch/design_file.h"
#include "engine/box_names.h"
#include "engine/design_engine.h"
#include "engine/file_sheet_port.h"
#include "store/design_record.h"
#include "store/record_store.h"
#include "tests/fixtures/store_assertions.h"
#include "tests/fixtures/stored_records.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "tests/doubles/scripted_dialogs.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/record_windows.h"

namespace tessavar {
namespace {

// Converts through UTF-8 with an explicit length, so a view that is not null-terminated still
// converts whole; table names and captions are compared with Qt object names and texts through it.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A text for each box that no other box holds, and that no window changes.
QString DistinctText(std::size_t i) { return QStringLiteral("%1.25").arg(i + 1); }

// Every table entry must name a store column whose control is that same name, and every store
// column must come back to the table, so a box added in one place and not the other fails here.
TEST(DesignBoxes, StoreColumnsAndDesignFileNamesAreExactlyTheTable) {
  std::set<std::string_view> controls;
  for (const DesignBox& box : kDesignBoxes) {
    SCOPED_TRACE(std::string(box.name));
    // insert returns false in second for a name already in the set, so a box listed twice in the
    // table fails this check.
    EXPECT_TRUE(controls.insert(box.name).second) << "listed once";
    const std::optional<std::size_t> column = store::ColumnIndex(box.column);
    // ASSERT ends the test on a column the store does not know, before kFields is indexed with an
    // empty optional.
    ASSERT_TRUE(column);
    EXPECT_EQ(store::kFields[*column].control, box.name);
    EXPECT_TRUE(IsDesignBoxName(box.name));
  }
  for (const PerformanceBox& box : kPerformanceBoxes) {
    ASSERT_TRUE(store::ColumnIndex(box.column));
    EXPECT_EQ(store::kFields[*store::ColumnIndex(box.column)].control, box.name);
    EXPECT_TRUE(IsDesignBoxName(box.name));
    controls.insert(box.name);
  }
  for (const OptionGroup& group : kOptionGroups) {
    ASSERT_TRUE(store::ColumnIndex(group.column));
    EXPECT_EQ(store::kFields[*store::ColumnIndex(group.column)].control, group.codeLabel);
    controls.insert(group.codeLabel);
  }
  // The grade list has no table entry, so its name is added here; otherwise its store column would
  // count as foreign below.
  controls.insert(kGradeListName);
  // Every store column belongs to the table, except the number, the note and the sheet.
  for (const store::FieldInfo& field : store::kFields) {
    // For the number, note and sheet columns the control must be absent from the set; for every
    // other column it must be present. For example, TxtBianHao gives own true, so contains must be
    // false.
    const bool own = field.control == "TxtBianHao" || field.control == "TxtShuo" || field.control == "TxtQDan";
    EXPECT_NE(controls.contains(field.control), own) << field.column;
  }
  // Names outside the table are rejected, the number box included.
  EXPECT_FALSE(IsDesignBoxName("CmbCL"));
  EXPECT_FALSE(IsDesignBoxName("TxtBianHao"));
}

TEST(DesignBoxes, InputWindowShowsEveryBoxWithItsCaptionFrameAndTabInFocusOrder) {
  ScriptedDialogs dialogs;
  FrmInData input(dialogs);
  // The window's own list of box names must match the table's input names, in the same order.
  EXPECT_EQ(std::vector<std::string_view>(kInputBoxNames.begin(), kInputBoxNames.end()), FrmInData::BoxNames());
  auto* tabs = input.findChild<QTabWidget*>(QStringLiteral("SSTabInData"));
  ASSERT_NE(tabs, nullptr);
  std::vector<QWidget*> boxesInFocusOrder;
  // Only line edits are taken from the focus chain, so their count must equal the table's; the
  // ASSERT keeps boxesInFocusOrder[i] in range in the loop.
  for (QWidget* w : input.FocusChain())
    if (qobject_cast<QLineEdit*>(w)) boxesInFocusOrder.push_back(w);
  ASSERT_EQ(boxesInFocusOrder.size(), kDesignBoxes.size());
  for (std::size_t i = 0; i < kDesignBoxes.size(); ++i) {
    const DesignBox& box = kDesignBoxes[i];
    SCOPED_TRACE(std::string(box.name));
    QLineEdit* edit = input.Box(box.name);
    ASSERT_NE(edit, nullptr);
    // The i-th line edit reached by focus must be the i-th table box, so the table order is the
    // tab order.
    EXPECT_EQ(boxesInFocusOrder[i], edit);
    auto* label = input.findChild<QLabel*>(QStringLiteral("Lbl") + Q(box.name));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), Q(box.caption));
    // The box's direct parent must be a group box whose object name is the table's frame.
    auto* frame = qobject_cast<QGroupBox*>(edit->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->objectName(), Q(box.frame));
    EXPECT_TRUE(tabs->widget(box.tab)->isAncestorOf(edit));
  }
  // The options and the grade list follow the box the table puts them after.
  const std::vector<QWidget*>& chain = input.FocusChain();
  for (const OptionGroup& group : kOptionGroups) {
    const auto after = std::find(chain.begin(), chain.end(), input.Box(group.after));
    const auto first = std::find(chain.begin(), chain.end(), input.Option(group.options[0]));
    ASSERT_NE(first, chain.end());
    EXPECT_LT(after, first);
    // The first option must come after its box and at most three places later: a box at position
    // 10 allows the first option at 11, 12 or 13.
    EXPECT_LE(first - after, 3) << group.column;
  }
  const auto grade = std::find(chain.begin(), chain.end(), input.GradeList());
  ASSERT_NE(grade, chain.end());
  // The grade list must come directly after the box the table names for it.
  EXPECT_EQ(*(grade - 1), input.Box(kGradeListAfter));
}

class DesignBoxesRoundTrip : public ::testing::Test {
 protected:
  // Each test starts from an empty store in its own temporary folder, which the QTemporaryDir
  // removes when the fixture ends.
  void SetUp() override {
    folder = dir.path().toStdString();
    path = std::filesystem::path(folder) / "vokt.mdb";
    ASSERT_STORE_OK(store::CreateEmptyStore(path));
  }
  void TearDown() override {
    // The record windows are released first, and pending deferred deletions are then delivered, so
    // objects queued with deleteLater are destroyed inside this test.
    records.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QTemporaryDir dir;
  std::string folder;
  std::filesystem::path path;
  ScriptedDialogs dialogs;
  std::unique_ptr<RecordWindows> records;
};

// ReloadInputWindow builds a new input window on every call; PerformanceWindow builds its window
// once and then returns that same one; ShowInputWindow does nothing. The test reads input and vice
// after a load.
class DesignWindows : public DesignWindowsAccess {
 public:
  explicit DesignWindows(Dialogs& dialogs) : dialogs_(dialogs) {}
  FrmInData& ReloadInputWindow() override { return *(input = std::make_unique<FrmInData>(dialogs_)); }
  FrmVice& PerformanceWindow() override {
    if (!vice) vice = std::make_unique<FrmVice>(engine, dialogs_);
    return *vice;
  }
  void ShowInputWindow() override {}
  DesignEngine engine;
  std::unique_ptr<FrmInData> input;
  std::unique_ptr<FrmVice> vice;

 private:
  Dialogs& dialogs_;
};

TEST_F(DesignBoxesRoundTrip, SaveStoresAndRecalculationGivesBackEveryBox) {
  DesignEngine engine;
  FrmInData input(dialogs);
  FrmVice vice(engine, dialogs);
  // The performance boxes continue the numbering after the design boxes, so no two boxes share a
  // text: with 42 design boxes, box 0 gets "1.25" and the first performance box "43.25".
  for (std::size_t i = 0; i < kDesignBoxes.size(); ++i) input.Box(kDesignBoxes[i].name)->setText(DistinctText(i));
  for (std::size_t i = 0; i < kPerformanceBoxes.size(); ++i)
    vice.Box(kPerformanceBoxes[i].name)->setText(DistinctText(kDesignBoxes.size() + i));
  // The chosen options are stored as codes in their group columns, checked below as 2, 3 and 2.
  input.Option("OptCiHuan")->setChecked(true);
  input.Option("OptXitu")->setChecked(true);
  input.Option("OptZhuanpd")->setChecked(true);
  input.GradeList()->setCurrentIndex(5);
  FileSheetPort files(folder);
  // This first record window has no access to the design windows; the store path is given by the
  // lambda.
  records = std::make_unique<RecordWindows>(dialogs, nullptr, [this] { return path; });
  ASSERT_TRUE(records->SaveDesign(input, vice, files));

  const std::vector<store::DesignRecord> rows = fixtures::StoredRecords(path);
  ASSERT_EQ(rows.size(), 1u);
  for (std::size_t i = 0; i < kDesignBoxes.size(); ++i)
    EXPECT_EQ(rows[0].Get(kDesignBoxes[i].column), DistinctText(i).toStdString()) << kDesignBoxes[i].name;
  EXPECT_EQ(rows[0].Get("磁钢形状"), "2");
  EXPECT_EQ(rows[0].Get("磁钢材料"), "3");
  EXPECT_EQ(rows[0].Get("转子槽形"), "2");

  DesignWindows design(dialogs);
  // Replacing the unique_ptr destroys the first record window; this one reloads the windows
  // through the double.
  records = std::make_unique<RecordWindows>(dialogs, &design, [this] { return path; });
  EXPECT_TRUE(records->LoadManager().Binding().Complete()) << "every store column has a control in the manager";
  // Clicking Command1 must reload the input window through the double, so input is set afterwards
  // and every box holds its saved text again.
  records->LoadManager().Button("Command1")->click();
  ASSERT_TRUE(design.input);
  for (std::size_t i = 0; i < kDesignBoxes.size(); ++i)
    EXPECT_EQ(design.input->Box(kDesignBoxes[i].name)->text(), DistinctText(i)) << kDesignBoxes[i].name;
  for (std::size_t i = 0; i < kPerformanceBoxes.size(); ++i)
    EXPECT_EQ(design.vice->Box(kPerformanceBoxes[i].name)->text(), DistinctText(kDesignBoxes.size() + i));
  EXPECT_TRUE(design.input->Option("OptCiHuan")->isChecked());
  EXPECT_TRUE(design.input->Option("OptXitu")->isChecked());
  EXPECT_TRUE(design.input->Option("OptZhuanpd")->isChecked());
  EXPECT_EQ(design.input->GradeList()->currentIndex(), 5);
}

}  // namespace
}  // namespace tessavar
