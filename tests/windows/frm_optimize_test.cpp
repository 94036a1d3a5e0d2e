// The design search window in the workbench: the boxes of the current design offered with ranges,
// a search run on its worker thread to the table of best designs, "采用" putting the chosen design
// into the input window, and settings the problem reader refuses.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>

#include "batch/design_file.h"
#include "batch/optimize.h"
#include "tests/doubles/scripted_dialogs.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_optimize.h"
#include "windows/shell/mfrm.h"
#include "windows/shell/workbench.h"

namespace tessavar {
namespace {

class OptimizeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto example = std::filesystem::path(TESSAVAR_EXAMPLES) / "ferrite-arc-pear.design";
    const DesignParse design = ReadDesignFile(example.string());
    ASSERT_TRUE(design.design) << design.error;
    bench.ShowWinding();
    for (const auto& [name, text] : design.design->texts) {
      if (QLineEdit* box = bench.inputWindow()->Box(name)) box->setText(QString::fromStdString(text));
    }
    bench.mainWindow()->findChild<QAction*>("mnuOptimize")->trigger();
    window = bench.optimizeWindow();
    ASSERT_NE(window, nullptr);
  }

  int RowOf(const QString& box) {
    for (int r = 0; r < window->BoxTable()->rowCount(); ++r) {
      if (window->BoxTable()->item(r, 1)->text() == box) return r;
    }
    return -1;
  }
  // Ticks a box and types its range.
  void Vary(const QString& box, const QString& low, const QString& high) {
    const int r = RowOf(box);
    ASSERT_GE(r, 0) << box.toStdString();
    window->BoxTable()->item(r, 0)->setCheckState(Qt::Checked);
    window->BoxTable()->item(r, 3)->setText(low);
    window->BoxTable()->item(r, 4)->setText(high);
  }

  ScriptedDialogs dialogs;
  Workbench bench{dialogs};
  FrmOptimize* window = nullptr;
};

TEST_F(OptimizeWindowTest, TheBoxesOfTheCurrentDesignAreOfferedAroundTheirValues) {
  const int r = RowOf("TxtL2");
  ASSERT_GE(r, 0);
  EXPECT_EQ(window->BoxTable()->item(r, 2)->text(), "4.5");
  EXPECT_EQ(window->BoxTable()->item(r, 3)->text(), "3.6");
  EXPECT_EQ(window->BoxTable()->item(r, 4)->text(), "5.4");
  EXPECT_EQ(RowOf("Txtbt2"), -1);  // "计算" is no number to vary
}

TEST_F(OptimizeWindowTest, ASearchFillsTheBestDesignsAndAdoptingOneTypesItIntoTheInputWindow) {
  Vary("TxtL2", "3.5", "5.5");
  Vary("TxtHj1", "0.2", "0.4");
  // The example's rated current is only a first guess: far off whatever the length.
  window->findChild<QLineEdit*>("TxtIgnore")->setText("commutation.ratio, rated.current");
  std::optional<OptimizeProblem> problem = window->Problem();
  ASSERT_TRUE(problem);
  ASSERT_EQ(problem->vary.size(), 2u);
  ASSERT_TRUE(window->Start());
  window->Wait();
  ASSERT_NE(window->Result(), nullptr);
  ASSERT_TRUE(window->Result()->best);
  QTableWidget* best = window->BestTable();
  ASSERT_GT(best->rowCount(), 0);
  // The boxes in the order of the input window: TxtHj1 (the housing tab) before TxtL2.
  EXPECT_EQ(best->horizontalHeaderItem(1)->text(), "TxtHj1");
  EXPECT_EQ(best->horizontalHeaderItem(2)->text(), "TxtL2");
  // The first row is the search's best design.
  const Evaluation& chosen = window->Result()->Chosen();
  EXPECT_EQ(best->item(0, 1)->text().toStdString(), chosen.texts[0]);
  best->selectRow(0);
  window->findChild<QPushButton*>("CmdAdopt")->click();
  EXPECT_EQ(bench.inputWindow()->Box("TxtHj1")->text().toStdString(), chosen.texts[0]);
  EXPECT_EQ(bench.inputWindow()->Box("TxtL2")->text().toStdString(), chosen.texts[1]);
  EXPECT_EQ(bench.inputWindow()->Box("TxtUn")->text(), "12");  // the other boxes stay
}

TEST_F(OptimizeWindowTest, SettingsTheProblemReaderRefusesAreSaidAndNothingRuns) {
  EXPECT_FALSE(window->Start());
  Vary("TxtL2", "5.5", "3.5");
  EXPECT_FALSE(window->Start());
  EXPECT_FALSE(window->Running());
  const QStringList messages = dialogs.MessageTexts();
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[0], "寻优设置有误：没有勾选要改变的输入框。");
  EXPECT_TRUE(messages[1].contains("TxtL2: the range 5.5:3.5 runs backwards")) << messages[1].toStdString();
}

}  // namespace
}  // namespace tessavar
