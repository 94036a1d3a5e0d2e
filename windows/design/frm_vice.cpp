#include "windows/design/frm_vice.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <map>
#include <string>

#include "common/numeric_text.h"
#include "engine/design_engine.h"
#include "engine/recording_surface.h"
#include "batch/chart_export.h"
#include "windows/design/chart_files.h"
#include "windows/painting/save_file.h"
#include "windows/design/key_filters.h"
#include "windows/platform/classic_frames.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/picture_box.h"
#include "windows/platform/program_folder.h"
#include "windows/platform/twips.h"
#include "windows/platform/program_text.h"

namespace tessavar {

namespace {

// The layout is kept in twips, as the window was drawn; 15 twips make one pixel at 96 dpi.
QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(PxNearest(left), PxNearest(top), PxNearest(width), PxNearest(height));
}

constexpr int kWindowWidth = 9285;
constexpr int kWindowHeight = 5460;
constexpr int kRowTop = 240;     // boxes and captions inside the parameter frame
constexpr int kRowHeight = 300;

const char* const kHint =
    "绘制曲线或计算磁路可能需要0.1~3分钟，此时屏幕上没有其他提示，最好不要作其他操作，请耐心地、静心地等待。谢谢。";

// One row of captions and boxes, left to right; each caption ends where the next element starts.
struct BoxLayout {
  const char* name;
  int left;
  int width;
  bool integerOnly;   // turns per coil: digits only
  const char* quantity;
};
constexpr BoxLayout kBoxes[] = {
    {.name = "Txtujb", .left = 900, .width = 555, .integerOnly = false, .quantity = "电刷压降"},
    {.name = "TxtBing", .left = 2520, .width = 675, .integerOnly = false, .quantity = "杂散损耗"},
    {.name = "TxtDm", .left = 4620, .width = 675, .integerOnly = false, .quantity = "绕组裸线直径"},
    {.name = "TxtWs", .left = 8220, .width = 555, .integerOnly = true, .quantity = "每线圈匝数"},
};

struct CaptionLayout {
  const char* text;
  int left;
  int right;
};
constexpr CaptionLayout kCaptions[] = {
    {.text = "电刷压降", .left = 180, .right = 900},
    {.text = "V  杂散损耗", .left = 1500, .right = 2520},
    {.text = "W  绕组裸线直径", .left = 3240, .right = 4620},
    {.text = "mm  每线圈匝数（槽导体数的一半）", .left = 5340, .right = 8220},
    {.text = "根", .left = 8820, .right = 9075},
};

struct ButtonLayout {
  const char* name;
  const char* caption;
  int left, top, width, height;
  const char* tip = "";
};
constexpr ButtonLayout kButtons[] = {
    {.name = "Command6", .caption = "清屏(&L)", .left = 7920, .top = 1020, .width = 1215, .height = 615},
    {.name = "Command3", .caption = "确认输入并计算性能(&J)", .left = 7860, .top = 2520, .width = 1335, .height = 675},
    {.name = "Command2", .caption = "绘制工作特性曲线图(Q)", .left = 7860, .top = 3180, .width = 1335, .height = 675,
     .tip = "负载特性曲线"},
    {.name = "Command4", .caption = "计算指定工作点性能(X)", .left = 7860, .top = 3840, .width = 1335, .height = 675,
     .tip = "指定功率点运行性能"},
    {.name = "CmdHelp", .caption = "帮助(&H)", .left = 300, .top = 5040, .width = 1335, .height = 375},
    {.name = "CmdShuJu", .caption = "存到数据库(&U)", .left = 3180, .top = 5040, .width = 1335, .height = 375},
    {.name = "CmdBack", .caption = "上一步(&B)", .left = 4740, .top = 5040, .width = 1335, .height = 375},
    {.name = "Cmdok", .caption = "设计计算单(&D)", .left = 6300, .top = 5040, .width = 1335, .height = 375},
    {.name = "Cmdend", .caption = "打  印(&P)", .left = 7860, .top = 5040, .width = 1335, .height = 375},
};

const char* const kNoDesignYet =
    "还没有完成设计计算，没有可以导出的工作特性曲线。请先在设计输入窗口中按“下一步”完成一次设计计算。";

constexpr const char* kFocusOrder[] = {
    "Cmdok",   "Command3", "CmdHelp",  "Cmdend",   "CmdShuJu", "CmdBack", "Command6",
    "Picture1", "Command2", "Command4", "TxtBing", "Txtujb",   "TxtDm",   "TxtWs",
};

// A push button whose caption wraps onto a second line when the button is too narrow for it, as the
// tall buttons on the right need. The caption itself (and so its access key) stays as given.
class WrapButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area =
        style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(1, 0, -1, 0);
    int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) flags |= Qt::TextHideMnemonic;
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(), caption, QPalette::ButtonText);
  }
};

}  // namespace

// Shows the reports of the recalculation: message box, then focus and selection on the named box.
class FrmVice::Presenter : public ReportPort {
 public:
  explicit Presenter(FrmVice& window) : window_(window) {}
  void Present(const InputReport& report) override { window_.PresentReport(report); }

 private:
  FrmVice& window_;
};

struct FrmVice::Ui {
  QGroupBox* frame1 = nullptr;
  std::map<std::string, QLineEdit*, std::less<>> boxes;
  std::map<std::string, QPushButton*, std::less<>> buttons;
  PictureBox* picture = nullptr;
  bool busy = false;
  bool placed = false;
  Presenter* presenter = nullptr;
};

FrmVice::FrmVice(DesignEngine& engine, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ui_(new Ui),
      engine_(engine),
      dialogs_(dialogs) {
  ui_->presenter = new Presenter(*this);
  setObjectName(QStringLiteral("FrmVice"));
  setWindowTitle(QStringLiteral("绕组设计-[校验性能]"));
  // The serif face of the other design windows, at the classic 9 points.
  QFont font = ChineseFont(9);
  font.setPixelSize(12);
  setFont(font);
  setFixedSize(PxNearest(kWindowWidth), PxNearest(kWindowHeight));
  setMouseTracking(true);

  BuildParameterRow();
  ui_->picture = new PictureBox(this);
  ui_->picture->setObjectName(QStringLiteral("Picture1"));
  ui_->picture->setAccessibleName(QStringLiteral("计算结果"));
  ui_->picture->setGeometry(TwipsRect(60, 720, 7695, 4215));
  ui_->picture->Clear();
  ui_->picture->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui_->picture, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = CreatePictureMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(ui_->picture->mapToGlobal(at));
  });
  BuildButtons();
  SetFocusOrder();
  UseClassicFrames(this);
  auto* check = new QAction(this);
  check->setShortcut(QKeySequence(Qt::Key_F6));
  connect(check, &QAction::triggered, this, &FrmVice::checkRequested);
  addAction(check);

  // As loaded: the stray-loss box shows its value with four decimals, "0.0000" when empty.
  QLineEdit* bing = Box("TxtBing");
  SetProgramText(bing, QString::fromStdString(Fmt(ValOf(bing->text().toStdString()).value_or(0), "0.0000")));
}

FrmVice::~FrmVice() {
  // The engine must not keep drawing into, or reporting through, a window that is gone.
  if (engine_.ports().surface == ui_->picture) engine_.ports().surface = nullptr;
  if (engine_.ports().reports == ui_->presenter) engine_.ports().reports = nullptr;
  delete ui_->presenter;
  delete ui_;
}

// Runs one button's routine unless another one is still under way (the chart yields to the message
// loop, so a second press can arrive meanwhile). The window may be gone when the routine returns.
template <class F>
void FrmVice::RunOnce(F&& routine) {
  if (ui_->busy) return;
  ui_->busy = true;
  const QPointer<FrmVice> alive(this);
  try {
    routine();
  } catch (const StepFailure&) {
    // A statement of the engine that failed outside its own step ends the action silently, as the
    // engine's failing statements do; the window stays usable. Anything else is a fault and is not
    // hidden here.
  }
  if (!alive) return;
  ui_->busy = false;
  emit idle();
}

void FrmVice::BuildParameterRow() {
  ui_->frame1 = new QGroupBox(QStringLiteral("相关参数"), this);
  ui_->frame1->setObjectName(QStringLiteral("Frame1"));
  ui_->frame1->setGeometry(TwipsRect(60, 0, 9135, 615));
  int n = 0;
  for (const CaptionLayout& c : kCaptions) {
    auto* label = new QLabel(QString::fromUtf8(c.text), ui_->frame1);
    label->setObjectName(QStringLiteral("Label%1").arg(++n));
    label->setGeometry(TwipsRect(c.left, kRowTop, c.right - c.left - 15, kRowHeight));
  }
  for (const BoxLayout& b : kBoxes) {
    auto* box = new QLineEdit(ui_->frame1);
    box->setObjectName(QString::fromUtf8(b.name));
    box->setAccessibleName(QString::fromUtf8(b.quantity));
    box->setGeometry(TwipsRect(b.left, kRowTop, b.width, kRowHeight));
    InstallKeyFilter(box, b.integerOnly ? KeyFilterKind::Integer : KeyFilterKind::Decimal);
    // A text the program puts in shows from its start, as a long default such as
    // "2.00000002384186" would otherwise show only its tail.
    connect(box, &QLineEdit::textChanged, box, [box] {
      if (!box->isModified()) box->setCursorPosition(0);
    });
    ui_->boxes.emplace(b.name, box);
  }
}

void FrmVice::BuildButtons() {
  for (const ButtonLayout& b : kButtons) {
    auto* button = new WrapButton(QString::fromUtf8(b.caption), this);
    button->setObjectName(QString::fromUtf8(b.name));
    button->setGeometry(TwipsRect(b.left, b.top, b.width, b.height));
    button->setAutoDefault(true);  // Enter presses the focused button
    QString name = QString::fromUtf8(b.caption);
    name.remove(QLatin1Char('&'));
    button->setAccessibleName(name);
    if (*b.tip) {
      button->setToolTip(QString::fromUtf8(b.tip));
      button->setAccessibleDescription(QString::fromUtf8(b.tip));
    }
    ui_->buttons.emplace(b.name, button);
  }
  const auto on = [this](const char* name, auto slot) {
    connect(ui_->buttons.at(name), &QPushButton::clicked, this, [this, slot] { RunOnce(slot); });
  };
  on("Command6", [this] { ui_->picture->Clear(); });
  on("Command3", [this] { RunEngine(&DesignEngine::ReadWindingOverrides); });
  on("Command2", [this] {
    RunEngine(&DesignEngine::DrawWorkingCharacteristics);
    if (overlay_) overlay_(*ui_->picture);
  });
  on("Command4", [this] { RunEngine(&DesignEngine::CalcChosenTorquePoint); });
  on("Cmdok", [this] { RunEngine(&DesignEngine::ShowDesignSheet); });
  on("CmdHelp", [this] { emit helpRequested(); });
  on("CmdShuJu", [this] { emit saveRequested(); });
  // Back unloads this window, so it is not one of its routines: the owner checks Busy() itself.
  connect(ui_->buttons.at("CmdBack"), &QPushButton::clicked, this, [this] {
    if (!ui_->busy) emit backRequested();
  });
  on("Cmdend", [this] { emit printRequested(); });
}

void FrmVice::SetFocusOrder() {
  QWidget* previous = nullptr;
  for (const char* name : kFocusOrder) {
    QWidget* w = findChild<QWidget*>(QString::fromUtf8(name));
    if (previous && w) setTabOrder(previous, w);
    if (w) previous = w;
  }
}

QLineEdit* FrmVice::Box(std::string_view name) const {
  const auto it = ui_->boxes.find(name);
  return it == ui_->boxes.end() ? nullptr : it->second;
}

PictureBox* FrmVice::Picture() const { return ui_->picture; }

bool FrmVice::Busy() const { return ui_->busy; }

// Runs an engine routine with its reports shown by this window (the recalculation's two checks name
// this window's boxes), then gives the reports back to whoever had them.
void FrmVice::RunEngine(void (DesignEngine::*routine)()) {
  const PortOverride reports(engine_.ports().reports, ui_->presenter);
  (engine_.*routine)();
}

QMenu* FrmVice::CreatePictureMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("Picture1Menu"));
  QAction* picture = menu->addAction(QStringLiteral("保存图表为图片…"), this, [this] { RunOnce([this] { SaveChartPicture(); }); });
  picture->setObjectName(QStringLiteral("mnuSaveChart"));
  QAction* curves = menu->addAction(QStringLiteral("导出曲线数据…"), this, [this] { RunOnce([this] { ExportCurveData(); }); });
  curves->setObjectName(QStringLiteral("mnuExportCurves"));
  menu->addSeparator();
  QAction* check = menu->addAction(QStringLiteral("设计检查(&K)"), this, &FrmVice::checkRequested);
  check->setObjectName(QStringLiteral("mnuCheck"));
  check->setShortcut(QKeySequence(Qt::Key_F6));
  QAction* calibrate = menu->addAction(QStringLiteral("校准…"), this, [this] { emit calibrateRequested(); });
  calibrate->setObjectName(QStringLiteral("mnuCalibrate"));
  return menu;
}

bool FrmVice::RefuseWithoutDesign() {
  if (designRun_) return false;
  dialogs_.Message(this, QString::fromUtf8(kNoDesignYet), QString(), Dialogs::Icon::Information,
                   Dialogs::Buttons::Ok);
  return true;
}

// The engine's chart routine onto another surface, from the pen the picture box has, as the chart
// button draws it; the picture box itself is left as it is.
void FrmVice::DrawChartOn(OutputSurface& surface) {
  surface.SetForeColor(ui_->picture->ForeColor());
  const PortOverride drawing(engine_.ports().surface, &surface);
  const PortOverride reports(engine_.ports().reports, ui_->presenter);
  engine_.DrawWorkingCharacteristics();
  if (overlay_) overlay_(surface);
}

void FrmVice::ReportWriteFailure(const QString& path, const QString& reason) {
  dialogs_.Message(this, QStringLiteral("无法保存文件“%1”：\n%2").arg(QDir::toNativeSeparators(path), reason),
                   QStringLiteral("错误"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
}

void FrmVice::SaveChartPicture() {
  if (RefuseWithoutDesign()) return;
  QString path = dialogs_.SaveFileName(this, QStringLiteral("保存图表为图片"),
                                       QStringLiteral("图片 (*.png *.svg *.pdf)"), QStringLiteral("工作特性曲线图.png"));
  if (path.isEmpty()) return;
  const std::optional<ChartFileFormat> format = ChartFormatOfName(path);
  if (!format) {
    dialogs_.Message(this, QStringLiteral("图片文件名须以 .png、.svg 或 .pdf 结尾。"), QStringLiteral("错误"),
                     Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
    return;
  }
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
  const QByteArray bytes =
      ChartFileBytes(*format, kChartPictureSize, [this](OutputSurface& surface) { DrawChartOn(surface); });
  const QString reason = bytes.isEmpty() ? QStringLiteral("图片编码失败。") : SaveFileAtomically(path, bytes);
  if (!reason.isEmpty()) ReportWriteFailure(path, reason);
}

void FrmVice::ExportCurveData() {
  if (RefuseWithoutDesign()) return;
  QString path = dialogs_.SaveFileName(this, QStringLiteral("导出曲线数据"), QStringLiteral("CSV 文件 (*.csv)"),
                                       QStringLiteral("工作特性曲线数据.csv"));
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
  RecordingSurface sweep;  // only the points of the sweep are wanted, not the drawing
  DrawChartOn(sweep);
  const QString reason = SaveFileAtomically(path, QByteArray::fromStdString(ChartPointsCsv(engine_.LastChartPoints())));
  if (!reason.isEmpty()) ReportWriteFailure(path, reason);
}

void FrmVice::PresentReport(const InputReport& report) {
  const bool warning = report.kind == InputReport::Kind::Warning;
  dialogs_.Message(this, QString::fromStdString(report.text),
                   warning ? QStringLiteral("错误") : QString(),
                   warning ? Dialogs::Icon::Exclamation : Dialogs::Icon::None, Dialogs::Buttons::Ok);
  QLineEdit* box = Box(report.focusField);
  if (!box) return;
  box->setFocus(Qt::OtherFocusReason);
  if (report.selectText) box->selectAll();
}

void FrmVice::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // restored from the taskbar: focus stays where it was
  if (!ui_->placed) {
    ui_->placed = true;
    if (const QScreen* screen = this->screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  ui_->buttons.at("Cmdok")->setFocus(Qt::OtherFocusReason);
}

// Only the window's own background carries the hint; over a control it stays as it was.
void FrmVice::mouseMoveEvent(QMouseEvent* event) {
  if (!childAt(event->position().toPoint())) emit statusHint(QString::fromUtf8(kHint));
  QWidget::mouseMoveEvent(event);
}

// While a routine runs (the chart may take minutes) the window stays, as the routine still draws on
// its picture box.
void FrmVice::closeEvent(QCloseEvent* event) {
  if (ui_->busy) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace tessavar
