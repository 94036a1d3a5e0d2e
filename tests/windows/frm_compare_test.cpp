// The compare window: the batch library's table in the table widget with the differing rows
// highlighted, the cursor's readings, the exports, and the choice of stored designs and files.
#include <gtest/gtest.h>

#include <QChartView>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "batch/compare.h"
#include "batch/design_file.h"
#include "batch/design_file_writer.h"
#include "store/record_store.h"
#include "tests/doubles/scripted_dialogs.h"
#include "windows/records/frm_compare.h"
#include "tests/batch/examples.h"

namespace tessavar {
namespace {

using fixtures::Example;
using fixtures::ExamplePath;

// The window and CompareDesigns get the same date, so the expected table matches cell for cell.
// The labels are in column 0 and the two designs' values in columns 2 and 3.
TEST(FrmCompare, ShowsTheBatchTableReadsTheCurvesAndExports) {
  ScriptedDialogs dialogs;
  const std::vector<ComparedDesign> designs{{"A", Example("ferrite-arc-pear")}, {"B", Example("ring-magnet")}};
  FrmCompare window(dialogs, designs, "01-02-2024");
  BatchOptions options;
  options.date = "01-02-2024";
  const CompareTable expected = CompareDesigns(designs, options);
  QTableWidget* table = window.TableWidget();
  ASSERT_EQ(table->rowCount(), int(expected.rows.size()));
  ASSERT_EQ(table->columnCount(), 4);
  for (int r = 0; r < table->rowCount(); ++r) {
    const CompareRow& row = expected.rows[std::size_t(r)];
    EXPECT_EQ(table->item(r, 0)->text().toStdString(), row.label);
    for (int c = 0; c < 2; ++c) EXPECT_EQ(table->item(r, c + 2)->text().toStdString(), row.values[std::size_t(c)]);
    // A differing row is marked by any background brush on column 2.
    EXPECT_EQ(table->item(r, 2)->background().style() != Qt::NoBrush, row.differs) << row.name;
  }
  // Two designs, five curves each; the cursor reads both designs inside their sweeps only.
  EXPECT_EQ(window.ChartView()->chart()->series().size(), 10);
  // Torque 500 gives a heading line and then one line per design in order A and B. An A line with
  // no " - " means 500 lies inside A's sweep, while 1e7 lies outside B's sweep, so B reads "-".
  const QStringList at500 = window.CursorText(500).split('\n');
  ASSERT_EQ(at500.size(), 3);
  EXPECT_TRUE(at500[1].startsWith("A：效率 ")) << at500[1].toStdString();
  EXPECT_FALSE(at500[1].contains(" - ")) << at500[1].toStdString();
  EXPECT_TRUE(window.CursorText(1e7).split('\n')[2].contains("效率 - %"));
  // The first chart point's torque reads that point's speed.
  const auto& first = expected.points[0][1];
  // With 'g' and five significant digits, a speed of 12345.6 is written "12346", the same text the
  // cursor line must contain.
  EXPECT_TRUE(window.CursorText(first.T2).split('\n')[1].contains("转速 " + QString::number(double(first.n), 'g', 5)));

  QTemporaryDir dir;
  ASSERT_TRUE(window.ExportTable(dir.filePath("t.csv")));
  QFile csv(dir.filePath("t.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll().toStdString(), CompareCsv(expected));
  // The window gets a fixed size before the chart is exported, and each of the three files must be
  // larger than 1000 bytes.
  window.resize(900, 700);
  for (const char* name : {"c.png", "c.svg", "c.pdf"}) {
    EXPECT_TRUE(window.ExportChart(dir.filePath(name))) << name;
    EXPECT_GT(QFile(dir.filePath(name)).size(), 1000) << name;
  }
  EXPECT_TRUE(dialogs.calls.empty());
  // The .bmp export and the table export into a missing folder both fail, with one message each,
  // so the count goes from 0 to 2.
  EXPECT_FALSE(window.ExportChart(dir.filePath("c.bmp")));
  EXPECT_FALSE(window.ExportTable(dir.filePath("no/such/folder/t.csv")));
  EXPECT_EQ(dialogs.calls.size(), 2u);
}

// The store holds two copies of one example under numbers 1 and 2. The button is enabled only once
// two entries are ticked: one stored design and the added file. The missing file is refused and
// leaves three entries. The caller owns the window that Compare returns.
TEST(CompareChoice, TicksStoredDesignsAndFilesTwoToFour) {
  QTemporaryDir dir;
  const std::string store = dir.filePath("vokt.mdb").toStdString();
  ASSERT_TRUE(store::CreateEmptyStore(store).ok());
  {
    store::DesignRecordStore s;
    ASSERT_TRUE(s.Open(store).ok());
    for (const char* number : {"1", "2"}) {
      store::DesignRecord r;
      for (const auto& [box, text] : Example("ferrite-arc-pear").texts) r.SetByControl(box, text);
      r.Set(store::kNumberColumn, number);
      ASSERT_TRUE(s.AddNew().ok());
      ASSERT_TRUE(s.Update(r).ok());
    }
  }
  ScriptedDialogs dialogs;
  CompareChoice choice(dialogs, store);
  ASSERT_EQ(choice.List()->count(), 2);
  EXPECT_FALSE(choice.CompareButton()->isEnabled());
  choice.List()->item(0)->setCheckState(Qt::Checked);
  EXPECT_FALSE(choice.CompareButton()->isEnabled());
  ASSERT_TRUE(choice.AddDesignFile(QString::fromUtf8(TESSAVAR_EXAMPLES) + "/ring-magnet.design"));
  EXPECT_TRUE(choice.CompareButton()->isEnabled());
  EXPECT_FALSE(choice.AddDesignFile(dir.filePath("missing.design")));
  EXPECT_EQ(choice.List()->count(), 3);
  const std::vector<ComparedDesign> ticked = choice.Ticked();
  ASSERT_EQ(ticked.size(), 2u);
  EXPECT_EQ(ticked[0].title, "记录 1");
  EXPECT_EQ(ticked[1].title, "ring-magnet.design");
  FrmCompare* window = choice.Compare();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Table().titles, (std::vector<std::string>{"记录 1", "ring-magnet.design"}));
  delete window;
}

}  // namespace
}  // namespace tessavar
