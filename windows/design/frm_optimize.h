// FrmOptimize: the "寻优" window. The designer ticks the input boxes to vary and their ranges (from
// the current design), picks the objective and the constraints, and runs the batch library's design
// search on a worker thread: a progress bar, 停止, a chart of the best objective against the
// evaluations, and a table of the best designs, of which "采用" puts one into the input window.
#pragma once

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "batch/design_file.h"
#include "batch/optimize.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QThread;

namespace tessavar {

class Dialogs;

class FrmOptimize : public QWidget {
  Q_OBJECT

 public:
  // current gives the design the windows hold when the window opens and when a search starts.
  FrmOptimize(Dialogs& dialogs, std::function<DesignInput()> current, QWidget* parent = nullptr);
  ~FrmOptimize() override;

  // Fills the box table from the current design (the ticks and ranges typed before stay).
  void LoadDesign();
  // The problem the window's settings stand for; nullopt after a message saying what is wrong.
  std::optional<OptimizeProblem> Problem();
  // Starts the search on a worker thread; false when the settings are refused or one runs.
  bool Start();
  void Stop();
  bool Running() const { return worker_ != nullptr; }
  // Waits for a running search to end (for the tests).
  void Wait();
  QTableWidget* BoxTable() const { return boxes_; }
  QTableWidget* BestTable() const { return best_; }
  const OptimizeResult* Result() const { return result_.get(); }

 signals:
  void adopted(const tessavar::DesignInput& design);  // "采用"
  void helpRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Progress(long done, long budget, double best, bool haveBest);
  void Finished();
  void Adopt();
  void Warn(const QString& text);

  Dialogs& dialogs_;
  std::function<DesignInput()> current_;
  DesignInput design_;  // of the running or last search
  std::optional<OptimizeProblem> problem_;
  std::unique_ptr<OptimizeResult> result_;
  std::atomic<bool> stop_{false};
  QThread* worker_ = nullptr;
  std::vector<std::size_t> shown_;  // history indices of the rows of the best-designs table

  QTableWidget* boxes_ = nullptr;
  QComboBox* objective_ = nullptr;
  QComboBox* rules_ = nullptr;
  QLineEdit* ignore_ = nullptr;
  QCheckBox* speedBound_ = nullptr;
  QDoubleSpinBox* speedLimit_ = nullptr;
  QSpinBox* evaluations_ = nullptr;
  QSpinBox* seed_ = nullptr;
  QSpinBox* threads_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* adopt_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  // The chart of the best value so far (chart_module.h): series 0 over axes 0 (x) and 1 (y); null
  // when the chart module cannot be loaded.
  QWidget* chart_ = nullptr;
  // The best values shown on the chart, as the chart has them.
  void SetChartPoints(const QList<QPointF>& points);
  QList<QPointF> ChartPoints() const;
  QTableWidget* best_ = nullptr;
};

}  // namespace tessavar
