/*
 * Runs the calibration window. Measured points, typed or read from CSV, are fitted against the
 * current design's model with Calibrate. The window shows the factors with their standard errors,
 * each point's residuals, a classic-versus-calibrated comparison and a chart. Fit, Reset and
 * SetFactors set factors_, measured_, shownResiduals_ and fit_ together and then call ShowResults,
 * which reads them and redraws the chart through DrawChart. A fit needs a computed design
 * (HaveDesign) and then points TypedPoints can read. calibrationChanged follows every change of
 * factors.
 */
#include "windows/design/frm_calibrate.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "common/numeric_text.h"
#include "engine/calibration_chart.h"
#include "engine/design_engine.h"
#include "batch/calibrate.h"
#include "windows/design/chart_files.h"
#include "windows/painting/chart_render.h"
#include "windows/painting/save_file.h"
#include "windows/platform/dialogs.h"

namespace tessavar {

namespace {

constexpr int kStartRows = 6;  // no-load, stall and four load points fit without scrolling
constexpr int kVoltageColumn = 3;  // the points table: T, n, I, then U (empty: the voltage box's)
constexpr QSize kChartSize{460, 300};  // the calibration chart, pixels

// Uses %g with 6 significant digits by default; callers pass 9 where a value must round-trip
// through the points table.
QString ShownNumber(double v, int digits = 6) { return QString::number(v, 'g', digits); }
// A relative error in %, three decimals; one that rounds to zero shows as 0.000, not -0.000.
QString Percent(double e) { return QString::number(std::fabs(e) < 5e-6 ? 0.0 : 100 * e, 'f', 3); }

// What each factor scales, beside its name.
const char* const kFactorMeanings[] = {"磁通 Φ", "负载点转矩常数 CT", "电枢电阻 R", "电刷压降增量 (V)", "空载损耗 p0"};

// Every kind other than NoLoad and Stall is shown as a load point.
const char* KindText(PointKind k) {
  switch (k) {
    case PointKind::NoLoad: return "空载";
    case PointKind::Stall: return "堵转";
    default: return "负载";
  }
}

// Every column stretches to share the table's width, rows are 22 pixels high, and the table starts
// with no rows.
QTableWidget* MakeTable(QWidget* parent, const char* name, const QStringList& headers) {
  auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  t->setObjectName(QString::fromUtf8(name));
  t->setHorizontalHeaderLabels(headers);
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  t->verticalHeader()->setDefaultSectionSize(22);
  return t;
}

// Clears ItemIsEditable, so result cells cannot be typed into, unlike the points table.
void SetCell(QTableWidget* t, int row, int column, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  t->setItem(row, column, item);
}

}  // namespace

// Points and results take three parts of the width and the chart takes two.
FrmCalibrate::FrmCalibrate(DesignEngine& engine, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(engine), dialogs_(dialogs) {
  setObjectName(QStringLiteral("FrmCalibrate"));
  setWindowTitle(QStringLiteral("校准"));
  auto* columns = new QHBoxLayout(this);
  auto* layout = new QVBoxLayout;
  columns->addLayout(layout, 3);
  // The chart first: the results area draws it as soon as it is built.
  chart_ = new QLabel(this);
  chart_->setObjectName(QStringLiteral("LblChart"));
  chart_->setMinimumSize(kChartSize);
  chart_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  BuildPointsArea(layout);
  BuildResultsArea(layout);
  columns->addWidget(chart_, 2);
  resize(1240, 760);
}

void FrmCalibrate::BuildPointsArea(QVBoxLayout* layout) {
  auto* box = new QGroupBox(QStringLiteral("实测点（可在几个电压下测；空载点填 T = 0，堵转点填 n = 0）"), this);
  auto* inner = new QVBoxLayout(box);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("测量电压 U (V)（行中未填电压时用它）："), box));
  voltage_ = new QLineEdit(box);
  voltage_->setObjectName(QStringLiteral("TxtU"));
  voltage_->setMaximumWidth(90);
  row->addWidget(voltage_);
  row->addStretch();
  inner->addLayout(row);
  points_ = MakeTable(box, "TblPoints", {QStringLiteral("转矩 T (g·cm)"), QStringLiteral("转速 n (r/min)"),
                                          QStringLiteral("电流 I (A)"), QStringLiteral("电压 U (V)")});
  points_->setRowCount(kStartRows);
  inner->addWidget(points_);

  auto* buttons = new QHBoxLayout;
  // Creates, names, connects and places a button, and returns it so the caller can adjust it, as
  // Fit does with setDefault.
  const auto button = [&](const char* name, const char* caption, auto slot) {
    auto* b = new QPushButton(QString::fromUtf8(caption), box);
    b->setObjectName(QString::fromUtf8(name));
    connect(b, &QPushButton::clicked, this, slot);
    buttons->addWidget(b);
    return b;
  };
  button("CmdOpen", "读入CSV(&O)…", [this] {
    const QString path = dialogs_.OpenFileName(this, QStringLiteral("读入测量点"), QStringLiteral("CSV 文件(*.csv);;所有文件(*)"));
    if (!path.isEmpty()) ReadCsv(path);
  });
  button("CmdAdd", "添加行(&A)", [this] { points_->insertRow(points_->rowCount()); });
  // With no current row (-1), nothing is removed.
  button("CmdDel", "删除行(&D)", [this] {
    const int r = points_->currentRow();
    if (r >= 0) points_->removeRow(r);
  });
  // As the default button, Fit runs when Enter is pressed in the window.
  button("CmdFit", "拟合(&F)", [this] { Fit(); })->setDefault(true);
  button("CmdReset", "经典模型(&R)", [this] { Reset(); });
  button("CmdSave", "保存系数(&S)…", [this] {
    const QString path = dialogs_.SaveFileName(this, QStringLiteral("保存校准系数"),
                                               QStringLiteral("校准系数(*.cal);;所有文件(*)"), QStringLiteral("校准系数.cal"));
    if (!path.isEmpty()) SaveFactors(path);
  });
  button("CmdChart", "在图上显示(&G)", [this] { emit chartRequested(); });
  button("CmdHelp", "帮助(&H)", [this] { emit helpRequested(); });
  inner->addLayout(buttons);
  layout->addWidget(box, 3);
}

// The factors table gets one row per entry of kFactorNames. The closing ShowResults(nullptr) fills
// the factor names and, if the design allows, the comparison before any fit.
void FrmCalibrate::BuildResultsArea(QVBoxLayout* layout) {
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("LblNotice"));
  notice_->setWordWrap(true);
  layout->addWidget(notice_);

  auto* top = new QHBoxLayout;
  factorsTable_ =
      MakeTable(this, "TblFactors", {QStringLiteral("系数"), QStringLiteral("值"), QStringLiteral("标准误差")});
  factorsTable_->setRowCount(static_cast<int>(kFactorNames.size()));
  top->addWidget(factorsTable_, 2);
  compare_ = MakeTable(this, "TblCompare", {QStringLiteral("性能"), QStringLiteral("经典"), QStringLiteral("校准后")});
  top->addWidget(compare_, 3);
  layout->addLayout(top, 3);

  residuals_ = MakeTable(this, "TblResiduals",
                         {QStringLiteral("点"), QStringLiteral("类型"), QStringLiteral("U (V)"),
                          QStringLiteral("实测 n 或 T"), QStringLiteral("模型"),
                          QStringLiteral("误差 %"), QStringLiteral("实测 I (A)"), QStringLiteral("模型 I"),
                          QStringLiteral("误差 %")});
  layout->addWidget(residuals_, 3);
  ShowResults(nullptr);
}

// The measured voltage is filled from the design's Un only when the box is empty and Un is
// positive, so a typed voltage is kept. The stored residuals are shown again against the current
// design.
void FrmCalibrate::showEvent(QShowEvent* event) {
  if (voltage_->text().isEmpty() && engine_.design().Un > 0) voltage_->setText(ShownNumber(engine_.design().Un));
  // The design may have been run again meanwhile: the comparison is made afresh.
  ShowResults(shownResiduals_.empty() ? nullptr : &shownResiduals_);
  QWidget::showEvent(event);
}

QString FrmCalibrate::Notice() const { return notice_->text(); }

void FrmCalibrate::Warn(const QString& text) {
  notice_->setText(text);
  dialogs_.Message(this, text, QStringLiteral("校准"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
}

// The design counts as computed only when CT, Rhot, phiDelta, N and Nn are all positive; otherwise
// the user is warned and no fit runs.
bool FrmCalibrate::HaveDesign() {
  const MotorDesign& d = engine_.design();
  if (d.CT > 0 && d.Rhot > 0 && d.phiDelta > 0 && d.N > 0 && d.Nn > 0) return true;
  Warn(QStringLiteral("还没有算出设计的性能：请先完成一次绕组设计计算，再校准。"));
  return false;
}

// The path is passed in the local file-system encoding. On a parse failure the table is left as it
// was, and the parser's error is shown.
bool FrmCalibrate::ReadCsv(const QString& path) {
  const MeasurementsParse parse = ReadMeasurementsFile(QFile::encodeName(path).toStdString());
  if (!parse.measurements) {
    Warn(QString::fromStdString(parse.error));
    return false;
  }
  ShowMeasurements(*parse.measurements);
  notice_->setText(QStringLiteral("%1：%2").arg(QFileInfo(path).fileName(), QString::fromStdString(parse.notice)));
  return true;
}

// The voltage box takes the last of the file's voltages, and the table keeps at least kStartRows
// rows. clearContents removes old cells before the file's points are written with 9 significant
// digits.
void FrmCalibrate::ShowMeasurements(const Measurements& m) {
  const std::vector<double> voltages = m.Voltages();
  if (!voltages.empty()) voltage_->setText(ShownNumber(voltages.back(), 9));
  points_->setRowCount(std::max(kStartRows, static_cast<int>(m.points.size())));
  points_->clearContents();
  for (int r = 0; r < static_cast<int>(m.points.size()); ++r) {
    const MeasuredPoint& p = m.points[static_cast<std::size_t>(r)];
    points_->setItem(r, 0, new QTableWidgetItem(ShownNumber(p.T, 9)));
    points_->setItem(r, 1, new QTableWidgetItem(ShownNumber(p.n, 9)));
    points_->setItem(r, 2, new QTableWidgetItem(ShownNumber(p.I, 9)));
    points_->setItem(r, kVoltageColumn, new QTableWidgetItem(ShownNumber(p.U, 9)));
  }
}

std::optional<Measurements> FrmCalibrate::TypedPoints() {
  Measurements m;
  const QString defaultText = voltage_->text().trimmed();
  const std::optional<double> defaultU = ParseStrictNumber(defaultText.toStdString());
  static const char* const kColumns[] = {"转矩", "转速", "电流"};
  for (int r = 0; r < points_->rowCount(); ++r) {
    const auto text = [&](int c) {
      const QTableWidgetItem* item = points_->item(r, c);
      return item ? item->text().trimmed() : QString();
    };
    if (text(0).isEmpty() && text(1).isEmpty() && text(2).isEmpty()) continue;
    double v[3] = {};
    for (int c = 0; c < 3; ++c) {
      const std::optional<double> number = ParseStrictNumber(text(c).toStdString());
      if (!number) {
        Warn(QStringLiteral("第 %1 行的%2“%3”不是数字。").arg(r + 1).arg(QString::fromUtf8(kColumns[c]), text(c)));
        return std::nullopt;
      }
      v[c] = *number;
    }
    double U = 0;
    if (!text(kVoltageColumn).isEmpty()) {
      const std::optional<double> typed = ParseStrictNumber(text(kVoltageColumn).toStdString());
      if (!typed) {
        Warn(QStringLiteral("第 %1 行的电压“%2”不是数字。").arg(r + 1).arg(text(kVoltageColumn)));
        return std::nullopt;
      }
      U = *typed;
    } else if (defaultU) {
      // The measured-voltage box is parsed once, before the loop, and used for every row that has
      // no voltage of its own.
      U = *defaultU;
    } else {
      Warn(QStringLiteral("第 %1 行没有填电压，测量电压“%2”也不是数字。").arg(r + 1).arg(defaultText));
      return std::nullopt;
    }
    m.points.push_back({U, v[0], v[1], v[2], 0});
  }
  return m;
}

// fit_ takes the result even when the fit is refused. In that case factors_ and the shown
// residuals keep their previous values and only the refusal is shown.
bool FrmCalibrate::Fit() {
  if (!HaveDesign()) return false;
  const std::optional<Measurements> m = TypedPoints();
  if (!m) return false;
  const CalibrationResult r = Calibrate(ModelConstants::Of(engine_.design(), engine_.RunModel()), *m);
  fit_ = r;
  if (!r.factors) {
    Warn(QString::fromStdString(r.refusal));
    return false;
  }
  factors_ = *r.factors;
  measured_ = *m;
  shownResiduals_ = r.residuals;
  ShowResults(&shownResiduals_);
  QString text = QStringLiteral("拟合完成：%1 个点（%2 个电压），%3 次迭代，rms = %4 %。")
                     .arg(m->points.size())
                     .arg(m->Voltages().size())
                     .arg(r.iterations)
                     .arg(r.rmsPercent, 0, 'g', 4);
  // The warning is added to the notice when PoorFit reports that rms exceeds kPoorFitPercent.
  if (r.PoorFit()) {
    text += QStringLiteral(" 警告：模型与实测点不符（rms 大于 %1 %），请检查这些点是否测自本设计（绕组、磁钢），堵转点是否冷态快速测得，以及各列的单位。")
                .arg(kPoorFitPercent);
  }
  // Each factor that stopped at a bound of the fit is named in the notice.
  for (std::size_t i = 0; i < kFactorNames.size(); ++i) {
    if (r.atBound[i]) text += QStringLiteral(" 系数 %1 停在拟合界限上。").arg(QString::fromUtf8(kFactorNames[i].data(), kFactorNames[i].size()));
  }
  notice_->setText(text);
  // Emitted only after a successful fit; a refused fit leaves listeners on the old factors.
  emit calibrationChanged();
  return true;
}

// The empty braces give the default factors, which the notice calls the classic model; the points,
// residuals and fit are dropped with them.
void FrmCalibrate::Reset() {
  factors_ = {};
  measured_.reset();
  shownResiduals_.clear();
  fit_ = {};
  ShowResults(nullptr);
  notice_->setText(QStringLiteral("已回到经典模型（全部系数为默认值）。"));
  emit calibrationChanged();
}

// Factors set from outside come with no points or fit, so the residual table and standard errors
// are cleared rather than left describing other factors.
void FrmCalibrate::SetFactors(const CalibrationFactors& f) {
  factors_ = f;
  measured_.reset();
  shownResiduals_.clear();
  fit_ = {};
  ShowResults(nullptr);
  emit calibrationChanged();
}

// Writes a comment line followed by FactorLines, all at once through SaveFileAtomically. An empty
// reason means the file was written.
bool FrmCalibrate::SaveFactors(const QString& path) {
  std::string text = "# Tessavar calibration factors; add these lines to a design file or pass --factors\n";
  text += FactorLines(factors_);
  const QString reason = SaveFileAtomically(path, QByteArray::fromStdString(text));
  if (!reason.isEmpty()) {
    Warn(QStringLiteral("无法保存文件“%1”：\n%2").arg(path, reason));
    return false;
  }
  notice_->setText(QStringLiteral("校准系数已保存到 %1。").arg(QFileInfo(path).fileName()));
  return true;
}

// A standard error is shown only when fit_ holds factors and the error is positive. With a
// summary, the residual table has one row per point, one rms row, one row per fitted factor and
// one warning row for a poor fit. For example, 5 points, 3 fitted and a poor fit give 5 + 1 + 3 +
// 1 = 10 rows. The spans are cleared first because summary rows span columns.
void FrmCalibrate::ShowResults(const std::vector<PointResidual>* residuals) {
  for (int i = 0; i < static_cast<int>(kFactorNames.size()); ++i) {
    const auto name = kFactorNames[static_cast<std::size_t>(i)];
    SetCell(factorsTable_, i, 0,
            QStringLiteral("%1  %2").arg(QString::fromUtf8(name.data(), name.size()), QString::fromUtf8(kFactorMeanings[i])));
    SetCell(factorsTable_, i, 1, ShownNumber(FactorByIndex(factors_, static_cast<std::size_t>(i))));
    const double se = fit_.factors ? fit_.standardError[static_cast<std::size_t>(i)] : 0;
    SetCell(factorsTable_, i, 2, se > 0 ? ShownNumber(se, 3) : QString());
  }

  residuals_->clearSpans();
  residuals_->setRowCount(0);
  if (residuals) {
    const bool summary = fit_.factors.has_value();
    residuals_->setRowCount(static_cast<int>(residuals->size()) +
                            (summary ? 1 + static_cast<int>(fit_.fitted.size()) + (fit_.PoorFit() ? 1 : 0) : 0));
    for (int r = 0; r < static_cast<int>(residuals->size()); ++r) {
      const PointResidual& p = (*residuals)[static_cast<std::size_t>(r)];
      // A stall point is compared on torque, the others on speed.
      const bool stall = p.kind == PointKind::Stall;
      const QString cells[] = {QString::number(r + 1),
                               QString::fromUtf8(KindText(p.kind)),
                               ShownNumber(p.measured.U),
                               ShownNumber(stall ? p.measured.T : p.measured.n),
                               ShownNumber(p.modelFirst),
                               Percent(p.errorFirst),
                               ShownNumber(p.measured.I),
                               ShownNumber(p.modelI),
                               Percent(p.errorI)};
      for (int c = 0; c < 9; ++c) SetCell(residuals_, r, c, cells[c]);
    }
    if (summary) ShowFitSummary(static_cast<int>(residuals->size()));
  }
  // The chart is redrawn on every call, whether or not there are residuals.
  DrawChart();

  const MotorDesign& d = engine_.design();
  compare_->setRowCount(0);
  // Without a positive CT, Nn and Rhot, the comparison table is left empty.
  if (!(d.CT > 0 && d.Nn > 0 && d.Rhot > 0)) return;
  const ModelConstants c = ModelConstants::Of(d, engine_.RunModel());
  // Both models are evaluated at the classic model's rated torque and at Un, so the rows compare
  // the two at the same torque.
  const CalibratedModel classic(c, {});
  const CalibratedModel calibrated(c, factors_);
  const double rated = classic.RatedTorque();
  const ModelPoint a = classic.PointAt(rated, c.Un);
  const ModelPoint b = calibrated.PointAt(rated, c.Un);
  const struct {
    const char* what;
    double classic, calibrated;
  } rows[] = {
      {"空载转速 n0 (r/min)", classic.SpeedAt(classic.I0(), c.Un), calibrated.SpeedAt(calibrated.I0(), c.Un)},
      {"空载电流 I0 (A)", classic.I0(), calibrated.I0()},
      {"起动电流 Ist (A)", classic.Ist(c.Un), calibrated.Ist(c.Un)},
      {"起动转矩 Tst (g·cm)", classic.Tst(c.Un), calibrated.Tst(c.Un)},
      {"额定电流 I (A)", a.I, b.I},
      {"额定转速 n (r/min)", a.n, b.n},
      {"额定输出功率 P2 (W)", a.P2, b.P2},
      {"额定效率 η (%)", 100 * a.eta, 100 * b.eta},
  };
  compare_->setRowCount(static_cast<int>(std::size(rows)));
  for (int r = 0; r < static_cast<int>(std::size(rows)); ++r) {
    SetCell(compare_, r, 0, QString::fromUtf8(rows[r].what));
    SetCell(compare_, r, 1, ShownNumber(rows[r].classic, 5));
    SetCell(compare_, r, 2, ShownNumber(rows[r].calibrated, 5));
  }
}

// Below the points: the rms, each fitted factor's standard error, and the warning when the model does
// not fit the points.
void FrmCalibrate::ShowFitSummary(int row) {
  // Each summary row puts its label in column 0 and one text cell spanning the eight columns after
  // it.
  residuals_->setSpan(row, 1, 1, 8);
  SetCell(residuals_, row, 0, QStringLiteral("rms"));
  SetCell(residuals_, row, 1,
          QStringLiteral("%1 %（转速误差除以最高空载转速、电流误差除以最高堵转电流的均方根）").arg(ShownNumber(fit_.rmsPercent, 4)));
  // One row per fitted factor, in the order of fit_.fitted, giving value ± standard error.
  for (std::size_t i : fit_.fitted) {
    ++row;
    const auto name = kFactorNames[i];
    residuals_->setSpan(row, 1, 1, 8);
    SetCell(residuals_, row, 0, QStringLiteral("se"));
    SetCell(residuals_, row, 1,
            QStringLiteral("cal.%1 = %2 ± %3%4")
                .arg(QString::fromUtf8(name.data(), static_cast<int>(name.size())), ShownNumber(FactorByIndex(factors_, i)),
                     ShownNumber(fit_.standardError[i], 3), fit_.atBound[i] ? QStringLiteral("（停在拟合界限上）") : QString()));
  }
  if (fit_.PoorFit()) {
    ++row;
    residuals_->setSpan(row, 1, 1, 8);
    SetCell(residuals_, row, 0, QStringLiteral("警告"));
    SetCell(residuals_, row, 1,
            QStringLiteral("模型与实测点不符（rms %1 % 大于 %2 %）：请检查这些点是否测自本设计、堵转点是否冷态快速测得、各列单位是否正确。")
                .arg(ShownNumber(fit_.rmsPercent, 3))
                .arg(kPoorFitPercent));
    // Both the label and the text of the warning row are shown in red.
    for (int c = 0; c < 2; ++c) residuals_->item(row, c)->setForeground(Qt::red);
  }
}

// The model constants are passed only when the design is computed. The chart is drawn into an
// image of kChartSize and set as the label's pixmap.
void FrmCalibrate::DrawChart() {
  const MotorDesign& d = engine_.design();
  CalibrationOverlay overlay;
  if (d.CT > 0 && d.Nn > 0 && d.Rhot > 0) overlay.constants = ModelConstants::Of(d);
  overlay.factors = factors_;
  overlay.measured = Measured();
  chart_->setPixmap(QPixmap::fromImage(SurfaceImage(kChartSize, [&](OutputSurface& s) { DrawCalibrationChart(s, overlay); })));
}

}  // namespace tessavar
