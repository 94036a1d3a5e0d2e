#include "windows/design/frm_calibrate.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "common/numeric_text.h"
#include "engine/design_engine.h"
#include "batch/calibrate.h"
#include "windows/design/chart_files.h"
#include "windows/painting/save_file.h"
#include "windows/platform/dialogs.h"

namespace tessavar {

namespace {

constexpr int kStartRows = 6;  // no-load, stall and four load points fit without scrolling

QString ShownNumber(double v, int digits = 6) { return QString::number(v, 'g', digits); }

// What each factor scales, beside its name.
const char* const kFactorMeanings[] = {"磁通 Φ", "负载点转矩常数 CT", "电枢电阻 R", "电刷压降增量 (V)", "空载损耗 p0"};

const char* KindText(PointKind k) {
  switch (k) {
    case PointKind::NoLoad: return "空载";
    case PointKind::Stall: return "堵转";
    default: return "负载";
  }
}

QTableWidget* MakeTable(QWidget* parent, const char* name, const QStringList& headers) {
  auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  t->setObjectName(QString::fromUtf8(name));
  t->setHorizontalHeaderLabels(headers);
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  t->verticalHeader()->setDefaultSectionSize(22);
  return t;
}

void SetCell(QTableWidget* t, int row, int column, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  t->setItem(row, column, item);
}

}  // namespace

FrmCalibrate::FrmCalibrate(DesignEngine& engine, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(engine), dialogs_(dialogs) {
  setObjectName(QStringLiteral("FrmCalibrate"));
  setWindowTitle(QStringLiteral("校准"));
  auto* layout = new QVBoxLayout(this);
  BuildPointsArea(layout);
  BuildResultsArea(layout);
  resize(760, 720);
}

void FrmCalibrate::BuildPointsArea(QVBoxLayout* layout) {
  auto* box = new QGroupBox(QStringLiteral("实测点（同一电压下；空载点填 T = 0，堵转点填 n = 0）"), this);
  auto* inner = new QVBoxLayout(box);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("测量电压 U (V)："), box));
  voltage_ = new QLineEdit(box);
  voltage_->setObjectName(QStringLiteral("TxtU"));
  voltage_->setMaximumWidth(90);
  row->addWidget(voltage_);
  row->addStretch();
  inner->addLayout(row);
  points_ = MakeTable(box, "TblPoints", {QStringLiteral("转矩 T (g·cm)"), QStringLiteral("转速 n (r/min)"),
                                          QStringLiteral("电流 I (A)")});
  points_->setRowCount(kStartRows);
  inner->addWidget(points_);

  auto* buttons = new QHBoxLayout;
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
  button("CmdDel", "删除行(&D)", [this] {
    const int r = points_->currentRow();
    if (r >= 0) points_->removeRow(r);
  });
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

void FrmCalibrate::BuildResultsArea(QVBoxLayout* layout) {
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("LblNotice"));
  notice_->setWordWrap(true);
  layout->addWidget(notice_);

  auto* top = new QHBoxLayout;
  factorsTable_ = MakeTable(this, "TblFactors", {QStringLiteral("系数"), QStringLiteral("值")});
  factorsTable_->setRowCount(static_cast<int>(kFactorNames.size()));
  top->addWidget(factorsTable_, 2);
  compare_ = MakeTable(this, "TblCompare", {QStringLiteral("性能"), QStringLiteral("经典"), QStringLiteral("校准后")});
  top->addWidget(compare_, 3);
  layout->addLayout(top, 3);

  residuals_ = MakeTable(this, "TblResiduals",
                         {QStringLiteral("点"), QStringLiteral("类型"), QStringLiteral("实测 n 或 T"), QStringLiteral("模型"),
                          QStringLiteral("误差 %"), QStringLiteral("实测 I (A)"), QStringLiteral("模型 I"),
                          QStringLiteral("误差 %")});
  layout->addWidget(residuals_, 3);
  ShowResults(nullptr);
}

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

bool FrmCalibrate::HaveDesign() {
  const MotorDesign& d = engine_.design();
  if (d.CT > 0 && d.Rhot > 0 && d.phiDelta > 0 && d.N > 0 && d.Nn > 0) return true;
  Warn(QStringLiteral("还没有算出设计的性能：请先完成一次绕组设计计算，再校准。"));
  return false;
}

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

void FrmCalibrate::ShowMeasurements(const Measurements& m) {
  voltage_->setText(ShownNumber(m.U, 9));
  points_->setRowCount(std::max(kStartRows, static_cast<int>(m.points.size())));
  points_->clearContents();
  for (int r = 0; r < static_cast<int>(m.points.size()); ++r) {
    const MeasuredPoint& p = m.points[static_cast<std::size_t>(r)];
    points_->setItem(r, 0, new QTableWidgetItem(ShownNumber(p.T, 9)));
    points_->setItem(r, 1, new QTableWidgetItem(ShownNumber(p.n, 9)));
    points_->setItem(r, 2, new QTableWidgetItem(ShownNumber(p.I, 9)));
  }
}

std::optional<Measurements> FrmCalibrate::TypedPoints() {
  Measurements m;
  const std::optional<double> voltage = ParseStrictNumber(voltage_->text().trimmed().toStdString());
  if (!voltage) {
    Warn(QStringLiteral("测量电压“%1”不是数字。").arg(voltage_->text()));
    return std::nullopt;
  }
  m.U = *voltage;
  static const char* const kColumns[] = {"转矩", "转速", "电流"};
  for (int r = 0; r < points_->rowCount(); ++r) {
    double v[3] = {};
    int filled = 0;
    for (int c = 0; c < 3; ++c) {
      const QTableWidgetItem* item = points_->item(r, c);
      if (item && !item->text().trimmed().isEmpty()) ++filled;
    }
    if (filled == 0) continue;
    for (int c = 0; c < 3; ++c) {
      const QTableWidgetItem* item = points_->item(r, c);
      const QString text = item ? item->text().trimmed() : QString();
      const std::optional<double> number = ParseStrictNumber(text.toStdString());
      if (!number) {
        Warn(QStringLiteral("第 %1 行的%2“%3”不是数字。").arg(r + 1).arg(QString::fromUtf8(kColumns[c]), text));
        return std::nullopt;
      }
      v[c] = *number;
    }
    m.points.push_back({v[0], v[1], v[2]});
  }
  return m;
}

bool FrmCalibrate::Fit() {
  if (!HaveDesign()) return false;
  const std::optional<Measurements> m = TypedPoints();
  if (!m) return false;
  const CalibrationResult r = Calibrate(ModelConstants::Of(engine_.design(), engine_.RunModel()), *m);
  if (!r.factors) {
    Warn(QString::fromStdString(r.refusal));
    return false;
  }
  factors_ = *r.factors;
  measured_ = *m;
  shownResiduals_ = r.residuals;
  ShowResults(&shownResiduals_);
  QString text = QStringLiteral("拟合完成：%1 个点，%2 次迭代，相对误差均方根 %3 %。")
                     .arg(m->points.size())
                     .arg(r.iterations)
                     .arg(100 * r.rmsError, 0, 'f', 3);
  for (std::size_t i = 0; i < kFactorNames.size(); ++i) {
    if (r.atBound[i]) text += QStringLiteral(" 系数 %1 停在拟合界限上。").arg(QString::fromUtf8(kFactorNames[i].data(), kFactorNames[i].size()));
  }
  notice_->setText(text);
  emit calibrationChanged();
  return true;
}

void FrmCalibrate::Reset() {
  factors_ = {};
  measured_.reset();
  shownResiduals_.clear();
  ShowResults(nullptr);
  notice_->setText(QStringLiteral("已回到经典模型（全部系数为默认值）。"));
  emit calibrationChanged();
}

void FrmCalibrate::SetFactors(const CalibrationFactors& f) {
  factors_ = f;
  measured_.reset();
  shownResiduals_.clear();
  ShowResults(nullptr);
  emit calibrationChanged();
}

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

void FrmCalibrate::ShowResults(const std::vector<PointResidual>* residuals) {
  for (int i = 0; i < static_cast<int>(kFactorNames.size()); ++i) {
    const auto name = kFactorNames[static_cast<std::size_t>(i)];
    SetCell(factorsTable_, i, 0,
            QStringLiteral("%1  %2").arg(QString::fromUtf8(name.data(), name.size()), QString::fromUtf8(kFactorMeanings[i])));
    SetCell(factorsTable_, i, 1, ShownNumber(FactorByIndex(factors_, static_cast<std::size_t>(i))));
  }

  residuals_->setRowCount(0);
  if (residuals) {
    residuals_->setRowCount(static_cast<int>(residuals->size()));
    for (int r = 0; r < static_cast<int>(residuals->size()); ++r) {
      const PointResidual& p = (*residuals)[static_cast<std::size_t>(r)];
      const bool stall = p.kind == PointKind::Stall;
      const QString cells[] = {QString::number(r + 1),
                               QString::fromUtf8(KindText(p.kind)),
                               ShownNumber(stall ? p.measured.T : p.measured.n),
                               ShownNumber(p.modelFirst),
                               QString::number(100 * p.errorFirst, 'f', 3),
                               ShownNumber(p.measured.I),
                               ShownNumber(p.modelI),
                               QString::number(100 * p.errorI, 'f', 3)};
      for (int c = 0; c < 8; ++c) SetCell(residuals_, r, c, cells[c]);
    }
  }

  const MotorDesign& d = engine_.design();
  compare_->setRowCount(0);
  if (!(d.CT > 0 && d.Nn > 0 && d.Rhot > 0)) return;
  const ModelConstants c = ModelConstants::Of(d, engine_.RunModel());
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

}  // namespace tessavar
