/*
 * Builds the design-search window: a table of the current design's numeric input boxes with a vary
 * tick, a range and an integer tick each; controls for the objective, the constraints and the
 * search; a chart of the best value so far; and a table of the best designs. Start writes the
 * settings as problem text for ParseProblemText, takes a copy of the design, and runs Optimize on
 * a QThread. Progress reports from the search are queued onto the GUI thread. Finished runs on the
 * GUI thread, through QThread::finished or Wait: it removes the worker, redraws the chart from the
 * history and fills the best table. Adopt merges the selected row into that copy. A non-null
 * worker_ means a search is running, and stop_ is the one flag the search and the window share.
 */
#include "windows/design/frm_optimize.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <string>
#include <thread>

#include "engine/box_names.h"
#include "windows/platform/chart_module.h"
#include "windows/platform/dialogs.h"

namespace tessavar {

namespace {

// The columns of the box table.
enum BoxColumn { kVary, kName, kValue, kLow, kHigh, kInteger, kBoxColumns };
// Rows of the best-designs table: enough to compare, few enough to read.
constexpr int kBestRows = 10;
// The range offered for a ticked box: the current value ± a fifth.
constexpr double kOfferedShare = 0.2;

// Only a whole, finite number passes: "12.5" gives 12.5, but "12.5 ", "计算" and "" give nullopt
// because the parse must end at the text's end. "inf" and "nan" parse but fail isfinite.
std::optional<double> NumberOf(const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Six significant digits; 'g' switches to exponent form for very large or small values.
QString Short(double v) { return QString::number(v, 'g', 6); }

}  // namespace

FrmOptimize::FrmOptimize(Dialogs& dialogs, std::function<DesignInput()> current, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), current_(std::move(current)) {
  setObjectName(QStringLiteral("FrmOptimize"));
  setWindowTitle(QStringLiteral("设计寻优"));
  auto* layout = new QHBoxLayout(this);

  // Left: the boxes, the objective and constraints, the search settings and the buttons.
  auto* left = new QVBoxLayout;
  layout->addLayout(left, 3);
  boxes_ = new QTableWidget(0, kBoxColumns, this);
  boxes_->setObjectName(QStringLiteral("BoxTable"));
  boxes_->setHorizontalHeaderLabels({QStringLiteral("改变"), QStringLiteral("输入框"), QStringLiteral("当前值"),
                                     QStringLiteral("下限"), QStringLiteral("上限"), QStringLiteral("整数")});
  boxes_->verticalHeader()->hide();
  boxes_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  left->addWidget(new QLabel(QStringLiteral("勾选要改变的输入框，填入下限和上限：")));
  left->addWidget(boxes_, 1);

  auto* form = new QFormLayout;
  objective_ = new QComboBox(this);
  objective_->addItems({QStringLiteral("额定效率最高 (eta, %)"), QStringLiteral("有效质量最小 (mass, kg)"),
                        QStringLiteral("磁钢体积最小 (magnet_volume, cm³)")});
  form->addRow(QStringLiteral("目标："), objective_);
  rules_ = new QComboBox(this);
  rules_->addItems({QStringLiteral("不得有红色 (no-red)"), QStringLiteral("不得有黄色 (no-yellow)"),
                    QStringLiteral("不限 (none)")});
  form->addRow(QStringLiteral("设计检查："), rules_);
  ignore_ = new QLineEdit(QStringLiteral("commutation.ratio"), this);
  ignore_->setObjectName(QStringLiteral("TxtIgnore"));
  ignore_->setToolTip(QStringLiteral("不计入检查条件的检查项，以逗号分隔（见“设计检查”帮助）"));
  form->addRow(QStringLiteral("忽略的检查项："), ignore_);
  auto* speedRow = new QHBoxLayout;
  speedBound_ = new QCheckBox(QStringLiteral("额定转速偏差不超过"), this);
  speedBound_->setChecked(true);
  speedLimit_ = new QDoubleSpinBox(this);
  speedLimit_->setRange(0, 100);
  speedLimit_->setValue(5);
  speedLimit_->setSuffix(QStringLiteral(" %"));
  speedRow->addWidget(speedBound_);
  speedRow->addWidget(speedLimit_);
  form->addRow(QString(), speedRow);
  evaluations_ = new QSpinBox(this);
  // The spin box cannot go below the library's minimum budget, so the parser never sees a smaller
  // one.
  evaluations_->setRange(static_cast<int>(kMinOptimizeEvaluations), 1000000);
  evaluations_->setValue(2000);
  form->addRow(QStringLiteral("计算次数："), evaluations_);
  seed_ = new QSpinBox(this);
  seed_->setRange(0, 1000000000);
  seed_->setValue(7);
  form->addRow(QStringLiteral("随机种子："), seed_);
  threads_ = new QSpinBox(this);
  threads_->setRange(1, 256);
  // hardware_concurrency may report 0, and the max keeps the default at one thread or more.
  threads_->setValue(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  form->addRow(QStringLiteral("线程数："), threads_);
  left->addLayout(form);

  auto* buttons = new QHBoxLayout;
  start_ = new QPushButton(QStringLiteral("开始(&S)"), this);
  start_->setObjectName(QStringLiteral("CmdStart"));
  stopButton_ = new QPushButton(QStringLiteral("停止(&T)"), this);
  stopButton_->setEnabled(false);
  auto* help = new QPushButton(QStringLiteral("帮助(&H)"), this);
  buttons->addWidget(start_);
  buttons->addWidget(stopButton_);
  buttons->addStretch();
  buttons->addWidget(help);
  left->addLayout(buttons);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 1);
  progress_->setValue(0);
  left->addWidget(progress_);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  left->addWidget(status_);

  // Right: the chart and the best designs.
  auto* right = new QVBoxLayout;
  layout->addLayout(right, 4);
  ChartPlan plan;
  plan.title = QStringLiteral("至今最好的目标值");
  plan.legend = false;
  ChartAxisPlan runs;
  runs.title = QStringLiteral("计算次数");
  runs.labelFormat = QStringLiteral("%d");
  // Until a search runs, the whole budget: whole-number labels over 0…1 would read 0 0 0 0 1.
  runs.range = QPointF(0, evaluations_->value());
  ChartAxisPlan value;
  value.alignment = Qt::AlignLeft;
  plan.axes = {runs, value};
  plan.series.emplace_back();
  QWidget* view = nullptr;
  // With no chart module chart_ stays null. SetChartPoints, ChartPoints and Progress then skip all
  // chart work.
  if (const ChartFunctions* charts = Charts()) {
    view = chart_ = charts->createView(plan, this);
  } else {
    auto* missing = new QLabel(MissingChartsText(), this);
    missing->setWordWrap(true);
    view = missing;
  }
  view->setMinimumSize(420, 260);
  right->addWidget(view, 3);
  right->addWidget(new QLabel(QStringLiteral("最好的可行设计：")));
  best_ = new QTableWidget(0, 0, this);
  best_->setObjectName(QStringLiteral("BestTable"));
  best_->setSelectionBehavior(QAbstractItemView::SelectRows);
  best_->setSelectionMode(QAbstractItemView::SingleSelection);
  best_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  right->addWidget(best_, 2);
  adopt_ = new QPushButton(QStringLiteral("采用(&A)"), this);
  adopt_->setObjectName(QStringLiteral("CmdAdopt"));
  adopt_->setEnabled(false);
  adopt_->setToolTip(QStringLiteral("把选中的设计填入数据输入窗口"));
  right->addWidget(adopt_, 0, Qt::AlignRight);

  // The lambda drops Start's bool result, which clicked cannot use.
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(stopButton_, &QPushButton::clicked, this, &FrmOptimize::Stop);
  connect(adopt_, &QPushButton::clicked, this, &FrmOptimize::Adopt);
  connect(help, &QPushButton::clicked, this, &FrmOptimize::helpRequested);
  // Adopt is offered only when no search runs and a row is selected; Finished's selectRow(0)
  // enables it this way.
  connect(best_, &QTableWidget::itemSelectionChanged, this,
          [this] { adopt_->setEnabled(!Running() && !best_->selectedItems().isEmpty()); });
  resize(1100, 640);
  // The table is still empty here, so every row gets the offered defaults.
  LoadDesign();
}

// Stop before Wait ends the search early. Both must come before destruction because the worker's
// lambda writes result_ through this.
FrmOptimize::~FrmOptimize() {
  Stop();
  Wait();
}

void FrmOptimize::LoadDesign() {
  const DesignInput design = current_();
  // Ticks and ranges typed before stay with their box.
  struct Typed {
    bool vary, integer;
    QString low, high;
  };
  std::map<QString, Typed> typed;
  // Reads every column of every row; this relies on LoadDesign having set an item in each cell.
  for (int r = 0; r < boxes_->rowCount(); ++r) {
    typed[boxes_->item(r, kName)->text()] = {boxes_->item(r, kVary)->checkState() == Qt::Checked,
                                             boxes_->item(r, kInteger)->checkState() == Qt::Checked,
                                             boxes_->item(r, kLow)->text(), boxes_->item(r, kHigh)->text()};
  }
  // Rows are rebuilt in kInputBoxNames order. A box missing from the design, or not a plain
  // number, gets no row and loses its typed settings.
  boxes_->setRowCount(0);
  for (std::string_view name : kInputBoxNames) {
    const auto it = design.texts.find(name);
    if (it == design.texts.end()) continue;
    const std::optional<double> value = NumberOf(it->second);
    if (!value) continue;  // a box holding "计算" or a text is not a number to vary
    const int r = boxes_->rowCount();
    boxes_->insertRow(r);
    const QString qname = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const auto found = typed.find(qname);
    // Example: 36 is whole, so its range is floor(28.8)=28 to ceil(43.2)=44 with the integer tick.
    // A value of 1 is not whole (magnitude under 2) and gets 0.8 to 1.2.
    const bool whole = *value == std::floor(*value) && std::fabs(*value) >= 2;
    auto* vary = new QTableWidgetItem;
    vary->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    vary->setCheckState(found != typed.end() && found->second.vary ? Qt::Checked : Qt::Unchecked);
    boxes_->setItem(r, kVary, vary);
    auto* label = new QTableWidgetItem(qname);
    label->setFlags(Qt::ItemIsEnabled);
    boxes_->setItem(r, kName, label);
    auto* current = new QTableWidgetItem(QString::fromStdString(it->second));
    current->setFlags(Qt::ItemIsEnabled);
    boxes_->setItem(r, kValue, current);
    const double low = whole ? std::floor(*value * (1 - kOfferedShare)) : *value * (1 - kOfferedShare);
    const double high = whole ? std::ceil(*value * (1 + kOfferedShare)) : *value * (1 + kOfferedShare);
    // min and max matter for negative values: -10 gives low floor(-8)=-8 and high ceil(-12)=-12,
    // shown as -12 to -8.
    boxes_->setItem(r, kLow, new QTableWidgetItem(found != typed.end() ? found->second.low : Short(std::min(low, high))));
    boxes_->setItem(r, kHigh, new QTableWidgetItem(found != typed.end() ? found->second.high : Short(std::max(low, high))));
    auto* integer = new QTableWidgetItem;
    integer->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    integer->setCheckState((found != typed.end() ? found->second.integer : whole) ? Qt::Checked : Qt::Unchecked);
    boxes_->setItem(r, kInteger, integer);
  }
}

std::optional<OptimizeProblem> FrmOptimize::Problem() {
  // The settings are written as a problem file and read by its own reader: the window and the
  // batch command accept and refuse the same problems.
  std::string text = "[vary]\n";
  // Each ticked row becomes a line such as "TxtWs = 28:44 integer". Unticked rows are left out, so
  // with none ticked the parser refuses the problem.
  for (int r = 0; r < boxes_->rowCount(); ++r) {
    if (boxes_->item(r, kVary)->checkState() != Qt::Checked) continue;
    text += boxes_->item(r, kName)->text().toStdString() + " = " + boxes_->item(r, kLow)->text().trimmed().toStdString() +
            ":" + boxes_->item(r, kHigh)->text().trimmed().toStdString() +
            (boxes_->item(r, kInteger)->checkState() == Qt::Checked ? " integer" : "") + "\n";
  }
  // Both arrays are indexed by combo position, so their order must match the addItems order in the
  // constructor.
  static const char* const kObjectives[] = {"maximise = eta", "minimise = mass", "minimise = magnet_volume"};
  static const char* const kRules[] = {"no-red", "no-yellow", "none"};
  text += std::string("[objective]\n") + kObjectives[objective_->currentIndex()] + "\n";
  text += std::string("[constraints]\nrules = ") + kRules[rules_->currentIndex()] + "\n";
  const QString ignored = ignore_->text().trimmed();
  if (!ignored.isEmpty()) text += "ignore = " + ignored.toStdString() + "\n";
  // std::to_string writes six decimals, e.g. "rated.speed = 5.000000".
  if (speedBound_->isChecked()) text += "rated.speed = " + std::to_string(speedLimit_->value()) + "\n";
  text += "[search]\nevaluations = " + std::to_string(evaluations_->value()) + "\nseed = " +
          std::to_string(seed_->value()) + "\n";
  ProblemParse parse = ParseProblemText(text, "寻优设置");
  if (!parse.problem) {
    QString why = QString::fromStdString(parse.error);
    // Matches the parser's English error text to give a friendlier message; if that wording
    // changes, the raw error is shown instead.
    if (why.contains(QStringLiteral("names no box"))) why = QStringLiteral("没有勾选要改变的输入框。");
    Warn(QStringLiteral("寻优设置有误：") + why);
    return std::nullopt;
  }
  return std::move(parse.problem);
}

bool FrmOptimize::Start() {
  if (Running()) return false;
  problem_ = Problem();
  if (!problem_) return false;
  // Adopt later merges into this copy, so edits made in the input windows during or after the
  // search are not carried over.
  design_ = current_();
  // Reset before the thread starts; a leftover true from an earlier Stop would end the new search
  // at once.
  stop_ = false;
  result_.reset();
  SetChartPoints({});
  best_->clear();
  best_->setRowCount(0);
  best_->setColumnCount(0);
  shown_.clear();
  progress_->setRange(0, static_cast<int>(problem_->evaluations));
  progress_->setValue(0);
  status_->setText(QStringLiteral("正在寻优……"));
  start_->setEnabled(false);
  stopButton_->setEnabled(true);
  adopt_->setEnabled(false);
  OptimizeSettings settings;
  settings.date = QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")).toStdString();
  settings.threads = static_cast<unsigned>(threads_->value());
  settings.stop = &stop_;
  // Called on the search's threads. Only copied values cross over, and the queued call runs
  // Progress on the GUI thread.
  settings.progress = [this](long done, long budget, std::optional<double> best) {
    QMetaObject::invokeMethod(
        this, [this, done, budget, best] { Progress(done, budget, best.value_or(0), best.has_value()); },
        Qt::QueuedConnection);
  };
  // Copies are handed to the thread, so the GUI can replace problem_ or design_ without touching
  // what the search reads.
  const DesignInput design = design_;
  const OptimizeProblem problem = *problem_;
  // result_ is written only on the worker thread. The GUI reads it only after Finished has waited
  // on the thread.
  worker_ = QThread::create([this, design, problem, settings] {
    result_ = std::make_unique<OptimizeResult>(Optimize(design, problem, settings));
  });
  // The worker emits finished from its own thread, so the connection is queued and Finished runs
  // on the GUI thread.
  connect(worker_, &QThread::finished, this, &FrmOptimize::Finished);
  worker_->start();
  return true;
}

// Only raises the flag. The search is left to notice it, and Finished resets the buttons.
void FrmOptimize::Stop() { stop_ = true; }

// Calls Finished directly so results are ready without an event loop. The queued finished call
// that arrives later returns early because worker_ is null.
void FrmOptimize::Wait() {
  if (worker_) worker_->wait();
  if (worker_) Finished();
}

void FrmOptimize::Progress(long done, long budget, double best, bool haveBest) {
  // Queued reports that land after Finished are dropped here.
  if (!worker_) return;
  progress_->setValue(static_cast<int>(std::min(done, budget)));
  if (!haveBest) return;
  // A point each time the best value moves, so the line stays short.
  QList<QPointF> points = ChartPoints();
  // A repeated best value adds no point, so only changes are charted.
  if (!points.isEmpty() && points.back().y() == best) return;
  points.append(QPointF(static_cast<double>(done), best));
  SetChartPoints(points);
  if (!chart_) return;
  Charts()->setAxisRange(chart_, 0, 0, static_cast<double>(budget));
  double low = best, high = best;
  for (const QPointF& p : points) {
    low = std::min(low, p.y());
    high = std::max(high, p.y());
  }
  // With a single value of 90 the spread is 0, so pad = 0.09 + 1e-9 and the axis runs 89.91 to
  // 90.09; the y-axis never gets an empty range.
  const double pad = std::max((high - low) * 0.1, std::fabs(high) * 1e-3 + 1e-9);
  Charts()->setAxisRange(chart_, 1, low - pad, high + pad);
}

void FrmOptimize::SetChartPoints(const QList<QPointF>& points) {
  if (chart_) Charts()->setPoints(chart_, 0, points);
}

QList<QPointF> FrmOptimize::ChartPoints() const { return chart_ ? Charts()->points(chart_, 0) : QList<QPointF>(); }

void FrmOptimize::Finished() {
  if (!worker_) return;
  // Waiting again makes sure the thread has fully ended before deleteLater frees it.
  worker_->wait();
  worker_->deleteLater();
  worker_ = nullptr;
  start_->setEnabled(true);
  stopButton_->setEnabled(false);
  if (!result_ || !problem_) return;
  const OptimizeResult& result = *result_;
  const OptimizeProblem& problem = *problem_;
  // The history may hold more entries than the budget, so the bar is clamped.
  progress_->setValue(std::min(progress_->maximum(), static_cast<int>(result.history.size())));
  // The chart again from the history, in the search's own order (the live one followed the threads).
  QList<QPointF> points;
  std::optional<double> running;
  // x is the 1-based evaluation count. Example, maximising with feasible objectives 80, 85, 83 at
  // i = 0, 2, 3: points (1,80) and (3,85), then (size,85) carries the line to the end.
  for (std::size_t i = 0; i < result.history.size(); ++i) {
    const Evaluation& e = result.history[i];
    if (!e.feasible) continue;
    if (!running || (problem.maximise ? e.objective > *running : e.objective < *running)) {
      running = e.objective;
      points.append(QPointF(static_cast<double>(i + 1), e.objective));
    }
  }
  if (running) points.append(QPointF(static_cast<double>(result.history.size()), *running));
  SetChartPoints(points);
  // The best distinct feasible designs, best first.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < result.history.size(); ++i) {
    if (result.history[i].feasible) order.push_back(i);
  }
  // A stable sort keeps earlier evaluations first among equal objectives.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return problem.maximise ? result.history[a].objective > result.history[b].objective
                            : result.history[a].objective < result.history[b].objective;
  });
  std::vector<std::vector<std::string>> seen;
  for (std::size_t i : order) {
    if (static_cast<int>(shown_.size()) == kBestRows) break;
    // Designs whose box texts repeat an earlier one are skipped, so each row is a distinct design.
    if (std::find(seen.begin(), seen.end(), result.history[i].texts) != seen.end()) continue;
    seen.push_back(result.history[i].texts);
    shown_.push_back(i);
  }
  // Column 0 is the objective. Columns 1 onward follow problem.vary, and texts[k] is placed by the
  // same order.
  QStringList headers{QStringLiteral("%1 [%2]").arg(QString::fromUtf8(ObjectiveName(problem.objective).data()),
                                                    QString::fromUtf8(ObjectiveUnit(problem.objective).data()))};
  for (const VaryBox& box : problem.vary) headers << QString::fromStdString(box.name);
  best_->setColumnCount(static_cast<int>(headers.size()));
  best_->setHorizontalHeaderLabels(headers);
  best_->setRowCount(static_cast<int>(shown_.size()));
  for (int r = 0; r < static_cast<int>(shown_.size()); ++r) {
    const Evaluation& e = result.history[shown_[static_cast<std::size_t>(r)]];
    best_->setItem(r, 0, new QTableWidgetItem(QString::number(e.objective, 'g', 9)));
    for (std::size_t k = 0; k < e.texts.size(); ++k) {
      best_->setItem(r, static_cast<int>(k) + 1, new QTableWidgetItem(QString::fromStdString(e.texts[k])));
    }
  }
  best_->resizeColumnsToContents();
  const QString used = QStringLiteral("共计算 %1 次，可行 %2 个").arg(result.history.size()).arg(result.feasibleCount);
  if (shown_.empty()) {
    status_->setText(used + QStringLiteral("；没有满足全部约束的设计。请放宽范围或约束。"));
  } else {
    status_->setText(used + (result.stopped ? QStringLiteral("（已停止）") : QString()) +
                     QStringLiteral("；选中一行按“采用”即填入数据输入窗口。"));
    // Selecting row 0 fires itemSelectionChanged, which enables Adopt now that worker_ is null.
    best_->selectRow(0);
  }
}

void FrmOptimize::Adopt() {
  if (!result_ || !problem_ || Running()) return;
  const QList<QTableWidgetItem*> selected = best_->selectedItems();
  if (selected.isEmpty()) return;
  const int row = selected.first()->row();
  // Guards against a selection in a row that shown_ does not cover.
  if (row < 0 || row >= static_cast<int>(shown_.size())) return;
  emit adopted(DesignWith(design_, *problem_, result_->history[shown_[static_cast<std::size_t>(row)]].texts));
}

void FrmOptimize::Warn(const QString& text) {
  dialogs_.Message(this, text, QStringLiteral("设计寻优"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
}

// Closing blocks the GUI until the search has seen stop_ and returned.
void FrmOptimize::closeEvent(QCloseEvent* event) {
  Stop();
  Wait();
  QWidget::closeEvent(event);
}

}  // namespace tessavar
