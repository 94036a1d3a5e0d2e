// FrmCalibrate: the "校准" window. The designer types the points measured on the bench (or reads
// them from a CSV file), fits the calibration factors, and sees each factor, each point's residual
// and the calibrated no-load, starting and rated performance beside the classic ones. The design
// sheet stays classic: the factors reach only this window and the chart's overlay.
#pragma once

#include <QWidget>
#include <optional>

#include "engine/calibration.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QVBoxLayout;

namespace tessavar {

class DesignEngine;
class Dialogs;

class FrmCalibrate : public QWidget {
  Q_OBJECT

 public:
  FrmCalibrate(DesignEngine& engine, Dialogs& dialogs, QWidget* parent = nullptr);

  const CalibrationFactors& Factors() const { return factors_; }
  // The points of the last fit; nullptr before one.
  const Measurements* Measured() const { return measured_ ? &*measured_ : nullptr; }
  // Whether the chart should carry the overlay: factors fitted or set.
  bool Active() const { return !factors_.IsDefault() || measured_.has_value(); }
  // Factors from elsewhere (a stored record); shown and compared, no points.
  void SetFactors(const CalibrationFactors& f);

  // The slots of the buttons, for the owner and the tests.
  bool ReadCsv(const QString& path);
  bool Fit();
  void Reset();
  bool SaveFactors(const QString& path);
  // The typed points; nullopt after a message naming the first bad cell.
  std::optional<Measurements> TypedPoints();
  QTableWidget* PointsTable() const { return points_; }
  QLineEdit* VoltageBox() const { return voltage_; }
  QString Notice() const;
  QLabel* Chart() const { return chart_; }

 signals:
  void calibrationChanged();
  void chartRequested();  // "在图上显示(&G)"
  void helpRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildPointsArea(QVBoxLayout* layout);
  void BuildResultsArea(QVBoxLayout* layout);
  void ShowMeasurements(const Measurements& m);
  void ShowResults(const std::vector<PointResidual>* residuals);
  void ShowFitSummary(int firstRow);
  void DrawChart();
  bool HaveDesign();
  void Warn(const QString& text);

  DesignEngine& engine_;
  Dialogs& dialogs_;
  CalibrationFactors factors_;
  std::optional<Measurements> measured_;
  std::vector<PointResidual> shownResiduals_;  // of the last fit, shown again when the window reopens
  QLineEdit* voltage_ = nullptr;
  QTableWidget* points_ = nullptr;
  QTableWidget* factorsTable_ = nullptr;
  QTableWidget* residuals_ = nullptr;
  QTableWidget* compare_ = nullptr;
  QLabel* notice_ = nullptr;
  QLabel* chart_ = nullptr;  // the calibration chart: every point and every calibrated curve on its axes
  CalibrationResult fit_;    // the last fit: rms, standard errors
};

}  // namespace tessavar
