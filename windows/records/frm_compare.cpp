/*
 * Shows several designs side by side. CompareChoice lists the stored records and any added design
 * files, and its compare button opens a FrmCompare for the ticked ones. FrmCompare fills table_
 * once through CompareDesigns and builds two views from it: a table of values, with differing rows
 * tinted, and a chart of five working curves per design against load torque. Moving the mouse over
 * the plot draws a vertical cursor line and reads every curve at that torque. The table exports as
 * CSV and the chart as PNG, SVG or PDF. Without the chart module the chart area is a label, and
 * the cursor and zoom do nothing.
 */
#include "windows/records/frm_compare.h"

#include <QBrush>
#include <QChartView>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "batch/design_file.h"
#include "batch/stored_design.h"
#include "windows/design/design_files.h"
#include "windows/painting/save_file.h"
#include "windows/platform/chart_module.h"
#include "windows/platform/dialogs.h"

namespace tessavar {

namespace {

// The five curves: caption, unit, the value of a chart point (efficiency in percent), line style.
struct Curve {
  const char* caption;
  const char* unit;
  double (*value)(const DesignEngine::ChartPoint&);
  Qt::PenStyle style;
};
// The order fixes axis k + 1 for curve k in BuildChart; the first three curves take left axes and
// the other two take right ones.
const Curve kCurves[] = {
    {"效率", "%", [](const DesignEngine::ChartPoint& p) { return double(p.eta) * 100.0; }, Qt::SolidLine},
    {"输出功率", "W", [](const DesignEngine::ChartPoint& p) { return double(p.P2); }, Qt::DashLine},
    {"热负荷", "A/cm·A/mm²", [](const DesignEngine::ChartPoint& p) { return double(p.AJ); }, Qt::DotLine},
    {"转速", "r/min", [](const DesignEngine::ChartPoint& p) { return double(p.n); }, Qt::DashDotLine},
    {"电流", "A", [](const DesignEngine::ChartPoint& p) { return double(p.I); }, Qt::DashDotDotLine},
};

// One colour per design, told apart also in grey print.
const QColor kDesignColours[] = {QColor(0, 70, 200), QColor(200, 30, 30), QColor(0, 140, 60), QColor(150, 80, 0)};

// Shorthand that turns the comparison's UTF-8 std::string texts into QString.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The value of a curve at a torque, linear between the sweep's points; none outside the sweep.
std::optional<double> ValueAt(const std::vector<DesignEngine::ChartPoint>& points, const Curve& curve, double torque) {
  // Takes the first neighbouring pair with t0 ≤ torque ≤ t1, so fewer than two points, or a torque
  // outside every pair, gives none. With T2 of 10 and 20 and efficiency of 0.5 and 0.7, torque 15
  // gives 50 + 20 × 5 / 10 = 60 percent.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double t0 = points[i].T2, t1 = points[i + 1].T2;
    if (torque < t0 || torque > t1) continue;
    const double v0 = curve.value(points[i]), v1 = curve.value(points[i + 1]);
    // Two points at one torque would divide by zero, so the first point's value is used.
    if (t1 == t0) return v0;
    return v0 + (v1 - v0) * (torque - t0) / (t1 - t0);
  }
  return std::nullopt;
}

}  // namespace

FrmCompare::FrmCompare(Dialogs& dialogs, const std::vector<ComparedDesign>& designs, const std::string& date,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs) {
  setObjectName(QStringLiteral("FrmCompare"));
  setWindowTitle(QStringLiteral("比较设计"));
  setAttribute(Qt::WA_DeleteOnClose);
  BatchOptions options;
  options.date = date;
  // table_ has to be filled before BuildChart and BuildTable, which read only it.
  table_ = CompareDesigns(designs, options);

  auto* layout = new QVBoxLayout(this);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  layout->addWidget(splitter, 1);
  tableWidget_ = new QTableWidget(splitter);
  tableWidget_->setObjectName(QStringLiteral("CompareTable"));
  auto* chartBox = new QWidget(splitter);
  auto* chartLayout = new QVBoxLayout(chartBox);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  // BuildChart sets chartView_, which the next line adds, so these two steps must stay in this
  // order.
  BuildChart(chartBox);
  chartLayout->addWidget(chartView_, 1);
  cursor_ = new QLabel(QStringLiteral("光标：把鼠标移到曲线图上读取各曲线在该转矩下的值；拖动鼠标放大转矩范围，右键缩小。"),
                       chartBox);
  cursor_->setObjectName(QStringLiteral("CompareCursor"));
  cursor_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  chartLayout->addWidget(cursor_);

  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  const auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromUtf8(name));
    buttons->addWidget(b);
    return b;
  };
  connect(button("CmdResetZoom", "还原缩放(&R)"), &QPushButton::clicked, this, [this] {
    // Without the chart module there is no zoom to reset.
    if (charts_) charts_->zoomReset(chartView_);
  });
  connect(button("CmdExportTable", "导出表格(&T)…"), &QPushButton::clicked, this, [this] {
    const QString path = dialogs_.SaveFileName(this, QStringLiteral("导出表格"), QStringLiteral("CSV 文件(*.csv)"),
                                               QStringLiteral("比较.csv"));
    if (!path.isEmpty()) ExportTable(path);
  });
  connect(button("CmdExportChart", "导出曲线图(&G)…"), &QPushButton::clicked, this, [this] {
    const QString path = dialogs_.SaveFileName(
        this, QStringLiteral("导出曲线图"), QStringLiteral("PNG 图片(*.png);;SVG 图形(*.svg);;PDF 文件(*.pdf)"),
        QStringLiteral("比较.png"));
    if (!path.isEmpty()) ExportChart(path);
  });
  buttons->addStretch(1);
  connect(button("CmdClose", "关闭(&C)"), &QPushButton::clicked, this, &QWidget::close);

  // The table is filled after the buttons are made; it needs only table_ and tableWidget_, both
  // set above.
  BuildTable();
  splitter->setStretchFactor(0, 1);
  // When the splitter shares out space, the chart gets twice as much height as the table.
  splitter->setStretchFactor(1, 2);
  resize(1000, 760);
}

void FrmCompare::BuildTable() {
  QStringList headers{QStringLiteral("项目"), QStringLiteral("单位")};
  for (const std::string& title : table_.titles) headers << Q(title);
  // The columns are item, unit, then one per design title; the values start at column 2.
  tableWidget_->setColumnCount(int(headers.size()));
  tableWidget_->setHorizontalHeaderLabels(headers);
  tableWidget_->setRowCount(int(table_.rows.size()));
  tableWidget_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const QBrush differs(QColor(255, 236, 160));
  for (int r = 0; r < int(table_.rows.size()); ++r) {
    const CompareRow& row = table_.rows[std::size_t(r)];
    auto* label = new QTableWidgetItem(Q(row.label));
    label->setToolTip(Q(row.name));
    if (row.result) {
      QFont bold = label->font();
      bold.setBold(true);
      label->setFont(bold);
    }
    tableWidget_->setItem(r, 0, label);
    tableWidget_->setItem(r, 1, new QTableWidgetItem(Q(row.unit)));
    for (std::size_t c = 0; c < row.values.size(); ++c) {
      auto* item = new QTableWidgetItem(Q(row.values[c]));
      // A row whose values differ between the designs is tinted, value cells and label alike; the
      // label's tooltip gives the row's name.
      if (row.differs) item->setBackground(differs);
      tableWidget_->setItem(r, int(c) + 2, item);
    }
    if (row.differs) label->setBackground(differs);
  }
  tableWidget_->resizeColumnsToContents();
  tableWidget_->horizontalHeader()->setStretchLastSection(true);
}

void FrmCompare::BuildChart(QWidget* box) {
  ChartPlan plan;
  plan.title = QStringLiteral("工作特性曲线：实线 效率，虚线 输出功率，点线 热负荷，点划线 转速，双点划线 电流");
  plan.legendAlignment = Qt::AlignTop;
  plan.horizontalZoom = true;
  // Axis 0 the load torque, axis k + 1 the curve k.
  ChartAxisPlan torque;
  torque.title = QStringLiteral("负载转矩 (g·cm)");
  plan.axes.push_back(torque);
  for (std::size_t k = 0; k < std::size(kCurves); ++k) {
    ChartAxisPlan axis;
    axis.title = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(kCurves[k].caption), QString::fromUtf8(kCurves[k].unit));
    axis.lineColour = Qt::darkGray;
    // Efficiency, output power and thermal load take left axes; speed and current take right ones.
    axis.alignment = k < 3 ? Qt::AlignLeft : Qt::AlignRight;
    double top = 0;
    for (const auto& points : table_.points)
      for (const auto& p : points) top = std::max(top, kCurves[k].value(p));
    // Each axis runs from 0 to 5 percent above the highest value over all designs, so 82 percent
    // efficiency gives 86.1. With no positive value the range is 0 to 1.
    axis.range = QPointF(0, top > 0 ? top * 1.05 : 1);
    plan.axes.push_back(axis);
  }
  double maxTorque = 0;
  for (std::size_t d = 0; d < table_.points.size(); ++d) {
    const auto& points = table_.points[d];
    for (const auto& p : points) maxTorque = std::max(maxTorque, double(p.T2));
    for (std::size_t k = 0; k < std::size(kCurves); ++k) {
      // One series per design and curve, drawn in the design's colour and the curve's line style
      // on axes 0 and k + 1; three designs make fifteen series.
      ChartSeriesPlan series;
      series.name = Q(table_.titles[d]);
      for (const auto& p : points) series.points.append(QPointF(double(p.T2), kCurves[k].value(p)));
      // The colours repeat after four designs.
      QPen pen(kDesignColours[d % std::size(kDesignColours)]);
      pen.setWidthF(1.6);
      pen.setStyle(kCurves[k].style);
      series.pen = pen;
      series.xAxis = 0;
      series.yAxis = int(k) + 1;
      series.inLegend = k == 0;  // the legend names each design once
      plan.series.push_back(series);
    }
  }
  // The torque axis covers 0 to the largest torque of any sweep, or 0 to 1 when there is none.
  plan.axes[0].range = QPointF(0, maxTorque > 0 ? maxTorque : 1);
  charts_ = Charts();
  // Without the chart module a wrapped label takes the chart's place. charts_ stays empty, and
  // every later use of the view as a chart checks charts_ first.
  if (!charts_) {
    auto* missing = new QLabel(MissingChartsText(), box);
    missing->setWordWrap(true);
    chartView_ = missing;
    chartView_->setObjectName(QStringLiteral("CompareChart"));
    return;
  }
  chartView_ = charts_->createView(plan, box);
  chartView_->setObjectName(QStringLiteral("CompareChart"));
  // Mouse tracking on the view and on its viewport delivers moves without a pressed button, and
  // the filter installed next turns those moves into cursor readings.
  chartView_->setMouseTracking(true);
  ChartView()->viewport()->setMouseTracking(true);
  ChartView()->viewport()->installEventFilter(this);
  // The line is a child of the chart item, so its coordinates are the chart's, and its z value
  // keeps it above the curves.
  cursorLine_ = new QGraphicsLineItem(charts_->chartItem(chartView_));
  cursorLine_->setPen(QPen(Qt::black, 1, Qt::SolidLine));
  cursorLine_->setZValue(100);
  cursorLine_->hide();
}

// The view is a QChartView made by the chart module; the cast needs its class, not its library.
QChartView* FrmCompare::ChartView() const { return charts_ ? static_cast<QChartView*>(chartView_) : nullptr; }

// Builds one line with the torque, then one per design listing every curve's value at that torque,
// with "-" where the torque lies outside that design's sweep.
QString FrmCompare::CursorText(double torque) const {
  QStringList lines{QStringLiteral("T = %1 g·cm").arg(torque, 0, 'f', 1)};
  for (std::size_t d = 0; d < table_.points.size(); ++d) {
    QStringList values;
    for (const Curve& curve : kCurves) {
      const std::optional<double> v = ValueAt(table_.points[d], curve, torque);
      values << QStringLiteral("%1 %2 %3")
                    .arg(QString::fromUtf8(curve.caption), v ? QString::number(*v, 'g', 5) : QStringLiteral("-"),
                         QString::fromUtf8(curve.unit));
    }
    lines << Q(table_.titles[d]) + QStringLiteral("：") + values.join(QStringLiteral("，"));
  }
  return lines.join(QLatin1Char('\n'));
}

void FrmCompare::ShowCursorAt(double torque) {
  if (table_.points.empty()) return;
  if (charts_) {
    const QRectF area = charts_->plotArea(chartView_);
    // Maps the torque to a pixel column. After a zoom the column may fall outside the plot; then
    // the line is hidden while the text still reads the values.
    const double x = charts_->mapToPosition(chartView_, QPointF(torque, 0)).x();
    cursorLine_->setLine(x, area.top(), x, area.bottom());
    cursorLine_->setVisible(x >= area.left() && x <= area.right());
  }
  cursor_->setText(CursorText(torque));
}

bool FrmCompare::eventFilter(QObject* watched, QEvent* event) {
  // Only mouse moves are used, and the event is always passed on, so dragging to zoom and
  // right-clicking to zoom out still reach the chart view.
  if (event->type() == QEvent::MouseMove && charts_ && !table_.points.empty()) {
    const QPointF inChart =
        charts_->viewportToChart(chartView_, static_cast<QMouseEvent*>(event)->position().toPoint());
    // Positions outside the plot area, such as over the axes or the legend, leave the cursor where
    // it was.
    if (charts_->plotArea(chartView_).contains(inChart)) ShowCursorAt(charts_->mapToValue(chartView_, inChart).x());
  }
  return QWidget::eventFilter(watched, event);
}

bool FrmCompare::ExportTable(const QString& path) {
  // SaveFileAtomically gives an empty reason on success and the reason text otherwise.
  const QString reason = SaveFileAtomically(path, QByteArray::fromStdString(CompareCsv(table_)));
  if (reason.isEmpty()) return true;
  dialogs_.Message(this, QStringLiteral("无法保存文件“%1”：\n%2").arg(path, reason), QString(),
                   Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
  return false;
}

bool FrmCompare::ExportChart(const QString& path) {
  // The format follows the suffix, in any letter case. The view's current pixel size sets the SVG
  // canvas and the PDF source rectangle.
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QSize size = chartView_->size();
  bool written = false;
  if (suffix == QLatin1String("svg")) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(windowTitle());
    QPainter painter;
    if (painter.begin(&svg)) {
      // The scene as the chart view draws it (QGraphicsView::render).
      if (QChartView* view = ChartView()) view->render(&painter);
      else chartView_->render(&painter);
      // The file counts as written only if the painter ends cleanly and the file is not empty.
      written = painter.end() && QFileInfo(path).size() > 0;
    }
  } else if (suffix == QLatin1String("pdf")) {
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setTitle(windowTitle());
    QPainter painter;
    if (painter.begin(&pdf)) {
      const QRect page = painter.viewport();
      // The view's rectangle is scaled onto the landscape A4 page, keeping its proportions.
      if (QChartView* view = ChartView()) view->render(&painter, QRectF(page), QRect(QPoint(0, 0), size), Qt::KeepAspectRatio);
      else chartView_->render(&painter);
      written = painter.end();
    }
  } else if (suffix == QLatin1String("png")) {
    // grab() draws the widget as it appears on screen, so a PNG works for the missing-module label
    // too.
    written = chartView_->grab().save(path, "PNG");
  } else {
    dialogs_.Message(this, QStringLiteral("请用 .png、.svg 或 .pdf 作为曲线图文件的扩展名。"), QString(),
                     Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
    return false;
  }
  if (!written)
    dialogs_.Message(this, QStringLiteral("无法保存文件“%1”。").arg(path), QString(), Dialogs::Icon::Exclamation,
                     Dialogs::Buttons::Ok);
  return written;
}

CompareChoice::CompareChoice(Dialogs& dialogs, const std::filesystem::path& storePath, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("CompareChoice"));
  setWindowTitle(QStringLiteral("比较设计"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("选 2 至 4 个设计（数据库中的记录或设计文件）："), this));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("CompareList"));
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  auto* add = new QPushButton(QStringLiteral("添加设计文件(&F)…"), this);
  add->setObjectName(QStringLiteral("CmdAddFile"));
  compare_ = new QPushButton(QStringLiteral("比较(&C)"), this);
  compare_->setObjectName(QStringLiteral("CmdCompareNow"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  buttons->addWidget(add);
  buttons->addStretch(1);
  buttons->addWidget(compare_);
  buttons->addWidget(cancel);
  connect(add, &QPushButton::clicked, this, [this] {
    const QString path = dialogs_.OpenFileName(this, QStringLiteral("添加设计文件"), kDesignFileFilter);
    if (!path.isEmpty()) AddDesignFile(path);
  });
  connect(compare_, &QPushButton::clicked, this, [this] {
    if (Compare()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemChanged, this, &CompareChoice::UpdateButton);

  // Stored records come first and files are appended later, so list row i always matches
  // designs_[i]; Ticked() relies on that.
  const StoredDesigns stored = ReadStoredDesigns(storePath.string());
  for (const StoredDesignEntry& e : stored.entries) {
    auto* item = new QListWidgetItem(QStringLiteral("编号 %1  %2  %3").arg(Q(e.number), Q(e.model), Q(e.date)), list_);
    // Stored records start unticked; design files added later start ticked.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    designs_.push_back({"记录 " + e.number, DesignInputFromRecord(e.record)});
  }
  UpdateButton();
  resize(460, 360);
}

bool CompareChoice::AddDesignFile(const QString& path) {
  // encodeName turns the path into the local file system's byte form before it reaches the reader.
  const DesignParse parsed = ReadDesignFile(QFile::encodeName(path).toStdString());
  if (!parsed.design) {
    dialogs_.Message(this, QStringLiteral("无法打开设计文件：\n%1").arg(Q(parsed.error)), QString(),
                     Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
    return false;
  }
  designs_.push_back({QFileInfo(path).fileName().toStdString(), *parsed.design});
  auto* item = new QListWidgetItem(QStringLiteral("文件 %1").arg(path), list_);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Checked);
  UpdateButton();
  return true;
}

std::vector<ComparedDesign> CompareChoice::Ticked() const {
  std::vector<ComparedDesign> ticked;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) ticked.push_back(designs_[std::size_t(i)]);
  return ticked;
}

void CompareChoice::UpdateButton() {
  const std::size_t n = Ticked().size();
  // The button is enabled only for a count from kMinCompared to kMaxCompared, and itemChanged
  // calls this on every tick.
  compare_->setEnabled(n >= kMinCompared && n <= kMaxCompared);
}

FrmCompare* CompareChoice::Compare() {
  const std::vector<ComparedDesign> ticked = Ticked();
  // The count is checked again here, so a call made while the button is disabled also returns null
  // outside the range.
  if (ticked.size() < kMinCompared || ticked.size() > kMaxCompared) return nullptr;
  // The window has no parent and deletes itself on close, so it outlives the dialog; today's date
  // is passed in as month-day-year.
  auto* window = new FrmCompare(dialogs_, ticked, QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")).toStdString());
  window->show();
  // A non-null return is what lets the compare button accept the dialog.
  return window;
}

}  // namespace tessavar
