// FrmCompare: two to four designs side by side ("比较设计"). A table of their inputs and results
// with the rows that differ highlighted, and the five characteristic curves of every design
// (efficiency, output power, thermal load, speed, current over the load torque) on one chart: drag to
// zoom into a torque range, the cursor reads each curve's value at the torque under the mouse, the
// legend names the designs. The table exports as CSV, the chart as PNG, SVG or PDF.
//
// CompareChoice: the choice behind the data manager's "比较…": the stored designs to tick and
// design files to add.
#pragma once

#include <QDialog>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "batch/compare.h"

class QChartView;
class QGraphicsLineItem;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace tessavar {

class Dialogs;
struct ChartFunctions;

class FrmCompare : public QWidget {
  Q_OBJECT

 public:
  FrmCompare(Dialogs& dialogs, const std::vector<ComparedDesign>& designs, const std::string& date,
             QWidget* parent = nullptr);

  const CompareTable& Table() const { return table_; }
  QTableWidget* TableWidget() const { return tableWidget_; }
  // The chart (nullptr when the chart module cannot be loaded).
  QChartView* ChartView() const;
  QLabel* CursorLabel() const { return cursor_; }

  // The cursor at a load torque (g·cm): its line on the chart and every curve's value there.
  void ShowCursorAt(double torque);
  // What the cursor shows at a torque, one line per design.
  QString CursorText(double torque) const;
  // Writes the table as CSV, or the chart as PNG, SVG or PDF (by the file's ending); false after a message.
  bool ExportTable(const QString& path);
  bool ExportChart(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTable();
  void BuildChart(QWidget* box);

  Dialogs& dialogs_;
  CompareTable table_;
  QTableWidget* tableWidget_ = nullptr;
  const ChartFunctions* charts_ = nullptr;  // the chart module; null when it cannot be loaded
  QWidget* chartView_ = nullptr;            // the chart, or the note that it cannot be shown
  QGraphicsLineItem* cursorLine_ = nullptr;
  QLabel* cursor_ = nullptr;
};

class CompareChoice : public QDialog {
  Q_OBJECT

 public:
  CompareChoice(Dialogs& dialogs, const std::filesystem::path& storePath, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  QPushButton* CompareButton() const { return compare_; }
  // Adds a design file to the list, ticked; false (after a message) when it cannot be read.
  bool AddDesignFile(const QString& path);
  // The ticked designs, in list order.
  std::vector<ComparedDesign> Ticked() const;
  // Opens the compare window over the ticked designs; nullptr unless 2 to 4 are ticked.
  FrmCompare* Compare();

 private:
  void UpdateButton();

  Dialogs& dialogs_;
  QListWidget* list_ = nullptr;
  QPushButton* compare_ = nullptr;
  std::vector<ComparedDesign> designs_;  // one per list row
};

}  // namespace tessavar
