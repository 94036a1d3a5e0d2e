// The calibration window in the workbench: measured points read from a GBK CSV file, the fit, the
// classic and calibrated performance side by side, the chart's overlay, refusals, and the factors
// going into the store with a saved design and coming back with its recalculation.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>

#include "batch/calibrate.h"
#include "batch/design_file.h"
#include "common/gbk_text.h"
#include "store/calibration_table.h"
#include "store/record_store.h"
#include "windows/design/frm_calibrate.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "windows/platform/picture_box.h"
#include "tests/doubles/scripted_dialogs.h"
#include "tests/fixtures/store_assertions.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/record_windows.h"
#include "windows/shell/mfrm.h"
#include "windows/shell/workbench.h"

namespace tessavar {
namespace {

const CalibrationFactors kBench{1.08, 0.9, 1.25, 0.4, 1.3};

class CalibrateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    // The example motor typed into the design windows and run to the hand-over.
    const auto example = std::filesystem::path(TESSAVAR_EXAMPLES) / "ferrite-arc-pear.design";
    const DesignParse design = ReadDesignFile(example.string());
    ASSERT_TRUE(design.design) << design.error;
    bench.ShowWinding();
    for (const auto& [name, text] : design.design->texts) {
      if (QLineEdit* box = bench.inputWindow()->Box(name)) box->setText(QString::fromStdString(text));
    }
    bench.inputWindow()->NextButton()->click();
    ASSERT_NE(bench.performanceWindow(false), nullptr);
  }
  void TearDown() override { QDir::setCurrent(previous); }

  // A bench run of a motor that follows the model with kBench: no-load, stall, four load points at
  // each voltage.
  Measurements BenchPoints(std::initializer_list<double> voltages = {12}) {
    const CalibratedModel model(ModelConstants::Of(bench.engine().design()), kBench);
    Measurements m;
    for (const double U : voltages) {
      m.points.push_back({U, 0, model.SpeedAt(model.I0(), U), model.I0()});
      m.points.push_back({U, model.Tst(U), 0, model.Ist(U)});
      for (double T : {100.0, 300.0, 600.0, 900.0}) {
        const ModelPoint p = model.PointAt(T * U / 12, U);
        m.points.push_back({U, p.T, p.n, p.I});
      }
    }
    return m;
  }
  // The points as a spreadsheet on a Chinese system saves them: GBK, Chinese speed unit.
  QString WriteGbkCsv(const Measurements& m) {
    std::string csv = MeasurementsCsv(m);
    csv.replace(csv.find("r/min"), 5, "转/分");
    const QString path = folder.filePath("实测.csv");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(Utf8ToGbk(csv).bytes));
    return path;
  }
  QImage ChartImage() {
    bench.performanceWindow(false)->findChild<QPushButton*>("Command2")->click();
    return bench.performanceWindow(false)->Picture()->Image();
  }

  QTemporaryDir folder;
  QString previous;
  ScriptedDialogs dialogs;
  std::filesystem::path StorePath() const { return std::filesystem::path(folder.filePath("vokt.mdb").toStdString()); }
  Workbench bench{dialogs, nullptr, [this] { return StorePath(); }};
};

TEST_F(CalibrateWindowTest, FitsTheBenchPointsAndOverlaysTheChart) {
  const QImage classicChart = ChartImage();
  bench.mainWindow()->findChild<QAction*>("mnuCalibrate")->trigger();
  FrmCalibrate* window = bench.calibrationWindow(false);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->VoltageBox()->text(), "12");
  EXPECT_FALSE(window->Active());

  ASSERT_TRUE(window->ReadCsv(WriteGbkCsv(BenchPoints())));
  EXPECT_TRUE(window->Notice().contains("读入 6 个测量点（U = 12 V，编码 GBK）")) << window->Notice().toStdString();
  ASSERT_TRUE(window->Fit()) << dialogs.MessageTexts().join('\n').toStdString();
  for (std::size_t i = 0; i < kFactorNames.size(); ++i) {
    EXPECT_NEAR(FactorByIndex(window->Factors(), i), FactorByIndex(kBench, i), 1e-3) << kFactorNames[i];
  }
  auto* residuals = window->findChild<QTableWidget*>("TblResiduals");
  // Six points, then the rms and the five standard errors; no warning.
  ASSERT_EQ(residuals->rowCount(), 12);
  EXPECT_EQ(residuals->item(1, 1)->text(), "堵转");
  EXPECT_EQ(residuals->item(1, 2)->text(), "12");
  EXPECT_LT(std::fabs(residuals->item(3, 5)->text().toDouble()), 0.01);
  EXPECT_EQ(residuals->item(6, 0)->text(), "rms");
  EXPECT_EQ(residuals->item(7, 0)->text(), "se");
  EXPECT_TRUE(residuals->item(7, 1)->text().startsWith("cal.phi = 1.08")) << residuals->item(7, 1)->text().toStdString();
  EXPECT_FALSE(window->findChild<QTableWidget*>("TblFactors")->item(0, 2)->text().isEmpty());
  auto* compare = window->findChild<QTableWidget*>("TblCompare");
  ASSERT_EQ(compare->rowCount(), 8);
  EXPECT_EQ(compare->item(0, 0)->text(), "空载转速 n0 (r/min)");
  // The classic column is the engine's own no-load speed; the calibrated one the bench's.
  EXPECT_NEAR(compare->item(0, 1)->text().toDouble(), bench.engine().design().n0, 1.0);
  EXPECT_NEAR(compare->item(0, 2)->text().toDouble(), BenchPoints().points[0].n, 1.0);

  // The chart again: the classic curves with the overlay on top; back to the classic model, the
  // chart is the classic one pixel for pixel.
  window->findChild<QPushButton*>("CmdChart")->click();
  const QImage overlaid = bench.performanceWindow(false)->Picture()->Image();
  EXPECT_NE(overlaid, classicChart);
  // Closing the window keeps the calibration on the chart; it opens again as it was.
  window->close();
  EXPECT_EQ(ChartImage(), overlaid);
  bench.ShowCalibration();
  ASSERT_EQ(bench.calibrationWindow(false), window);
  EXPECT_EQ(residuals->rowCount(), 12);
  window->Reset();
  EXPECT_FALSE(window->Active());
  EXPECT_EQ(ChartImage(), classicChart);
}

TEST_F(CalibrateWindowTest, RefusesBadPointsWithAMessage) {
  bench.ShowCalibration();
  FrmCalibrate* window = bench.calibrationWindow(false);
  QTableWidget* table = window->PointsTable();
  struct Row {
    const char *T, *n, *I;
  };
  const struct {
    std::vector<Row> rows;
    const char* says;
  } cases[] = {
      {{{"0", "3500", "0.5"}, {"200", "2000", "1.5"}}, "缺少堵转点"},
      {{{"0", "3500", "5"}, {"2000", "0", "4"}, {"200", "2000", "4.5"}}, "空载电流 5 A 不小于同一电压下第 2 点的堵转电流 4 A"},
      {{{"0", "3500", "0.5"}, {"2000", "0", "x"}}, "第 2 行的电流“x”不是数字"},
  };
  for (const auto& c : cases) {
    table->clearContents();
    for (int r = 0; r < static_cast<int>(c.rows.size()); ++r) {
      const Row& row = c.rows[static_cast<std::size_t>(r)];
      table->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8(row.T)));
      table->setItem(r, 1, new QTableWidgetItem(QString::fromUtf8(row.n)));
      table->setItem(r, 2, new QTableWidgetItem(QString::fromUtf8(row.I)));
    }
    dialogs.calls.clear();
    EXPECT_FALSE(window->Fit());
    ASSERT_EQ(dialogs.calls.size(), 1u) << c.says;
    EXPECT_TRUE(dialogs.calls[0].text.contains(QString::fromUtf8(c.says))) << dialogs.calls[0].text.toStdString();
    EXPECT_EQ(dialogs.calls[0].icon, Dialogs::Icon::Exclamation);
    EXPECT_FALSE(window->Active());
  }
  dialogs.calls.clear();
  EXPECT_FALSE(window->ReadCsv(folder.filePath("none.csv")));
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_TRUE(dialogs.calls[0].text.contains("无法打开"));
}

// The model chosen in 设计 → 计算模型 goes into the store's model table with the saved design (the
// record table keeps its columns) and comes back with the design's recalculation.
TEST_F(CalibrateWindowTest, ModelIsStoredWithTheSavedDesignAndComesBackWithItsRecalculation) {
  ASSERT_STORE_OK(store::CreateEmptyStore(StorePath()));
  MFrm* main = bench.mainWindow();
  main->findChild<QAction*>("mnuModelConsistent")->trigger();
  bench.performanceWindow(false)->findChild<QPushButton*>("CmdShuJu")->click();
  CalcModel stored = CalcModel::Classic;
  ASSERT_STORE_OK(store::LoadModel(StorePath(), *store::LastRecord(StorePath()), stored));
  EXPECT_EQ(stored, CalcModel::Consistent);

  main->findChild<QAction*>("mnuModelClassic")->trigger();
  EXPECT_EQ(bench.engine().model(), CalcModel::Classic);
  main->findChild<QAction*>("mnuShuJu")->trigger();
  bench.recordWindows()->Manager()->Button("Command1")->click();  // "重算"
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(bench.engine().model(), CalcModel::Consistent);
  EXPECT_TRUE(main->findChild<QAction*>("mnuModelConsistent")->isChecked());
}

TEST_F(CalibrateWindowTest, FactorsAreStoredWithTheSavedDesignAndComeBackWithItsRecalculation) {
  ASSERT_STORE_OK(store::CreateEmptyStore(StorePath()));
  bench.ShowCalibration();
  FrmCalibrate* window = bench.calibrationWindow(false);
  ASSERT_TRUE(window->ReadCsv(WriteGbkCsv(BenchPoints())));
  ASSERT_TRUE(window->Fit());
  const CalibrationFactors fitted = window->Factors();
  bench.performanceWindow(false)->findChild<QPushButton*>("CmdShuJu")->click();
  CalibrationFactors stored;
  ASSERT_STORE_OK(store::LoadCalibration(StorePath(), *store::LastRecord(StorePath()), stored));
  EXPECT_EQ(stored, fitted);

  window->Reset();
  bench.mainWindow()->findChild<QAction*>("mnuShuJu")->trigger();
  bench.recordWindows()->Manager()->Button("Command1")->click();  // "重算"
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->Factors(), fitted);

  // The factors file of "保存系数": cal.* lines that the batch command reads back.
  const QString path = folder.filePath("bench.cal");
  ASSERT_TRUE(window->SaveFactors(path));
  const FactorsParse read = ReadFactorsFile(path.toStdString());
  ASSERT_TRUE(read.factors) << read.error;
  for (std::size_t i = 0; i < kFactorNames.size(); ++i) {
    EXPECT_NEAR(FactorByIndex(*read.factors, i), FactorByIndex(fitted, i), 1e-8);
  }
}

// Points at two voltages typed with their voltage: one fit, the voltages in the residual table, the
// chart redrawn; points of another motor leave the warning in the table.
TEST_F(CalibrateWindowTest, FitsPointsOfSeveralVoltagesAndWarnsOnAPoorFit) {
  bench.ShowCalibration();
  FrmCalibrate* window = bench.calibrationWindow(false);
  const QImage empty = window->Chart()->pixmap().toImage();
  const auto type = [&](const Measurements& m) {
    QTableWidget* table = window->PointsTable();
    table->clearContents();
    table->setRowCount(static_cast<int>(m.points.size()));
    for (int r = 0; r < static_cast<int>(m.points.size()); ++r) {
      const MeasuredPoint& p = m.points[static_cast<std::size_t>(r)];
      const double cells[] = {p.T, p.n, p.I, p.U};
      for (int c = 0; c < 4; ++c) table->setItem(r, c, new QTableWidgetItem(QString::number(cells[c], 'g', 12)));
    }
  };
  type(BenchPoints({12, 9.6}));
  ASSERT_TRUE(window->Fit()) << dialogs.MessageTexts().join('\n').toStdString();
  for (std::size_t i = 0; i < kFactorNames.size(); ++i) {
    EXPECT_NEAR(FactorByIndex(window->Factors(), i), FactorByIndex(kBench, i), 1e-3) << kFactorNames[i];
  }
  EXPECT_TRUE(window->Notice().contains("12 个点（2 个电压）")) << window->Notice().toStdString();
  auto* residuals = window->findChild<QTableWidget*>("TblResiduals");
  ASSERT_EQ(residuals->rowCount(), 12 + 6);
  EXPECT_EQ(residuals->item(6, 2)->text(), "9.6");
  EXPECT_NE(window->Chart()->pixmap().toImage(), empty);

  // The same points with the stall currents read a third low: they fit no motor of this design.
  Measurements off = BenchPoints({12, 9.6});
  for (MeasuredPoint& p : off.points) {
    if (p.n == 0) p.T *= 0.6;
  }
  type(off);
  ASSERT_TRUE(window->Fit()) << dialogs.MessageTexts().join('\n').toStdString();
  const int last = residuals->rowCount() - 1;
  EXPECT_EQ(residuals->item(last, 0)->text(), "警告");
  EXPECT_TRUE(residuals->item(last, 1)->text().contains("模型与实测点不符")) << residuals->item(last, 1)->text().toStdString();
  EXPECT_TRUE(window->Notice().contains("警告")) << window->Notice().toStdString();
}

TEST_F(CalibrateWindowTest, PerformanceWindowsContextMenuOpensIt) {
  FrmVice* vice = bench.performanceWindow(false);
  QMenu* menu = vice->CreatePictureMenu(vice);
  QAction* calibrate = menu->findChild<QAction*>("mnuCalibrate");
  ASSERT_NE(calibrate, nullptr);
  EXPECT_EQ(calibrate->text(), "校准…");
  calibrate->trigger();
  ASSERT_NE(bench.calibrationWindow(false), nullptr);
  EXPECT_TRUE(bench.calibrationWindow(false)->isVisible());
}

}  // namespace
}  // namespace tessavar
