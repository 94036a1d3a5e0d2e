/*
 * Builds the design input window: a two-tab control whose pages hold the boxes, option groups and
 * grade list made by InputFrames, a row of five buttons, and a fixed Tab order taken from the
 * design order. The constructor's order matters: the tabs and buttons must exist before
 * BuildFocusOrder finds them by object name, and Load comes last to check the default options,
 * fill the grade list, start the warning blink and place the caret. Present turns a report of the
 * design run into a tab switch, a message box and a focused field, while mouse moves emit one
 * status hint for the window and another for the tabs.
 */
#include "windows/design/frm_in_data.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "engine/box_names.h"
#include "windows/design/grade_choice.h"
#include "windows/design/input_frames.h"
#include "windows/platform/classic_frames.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/help_viewer.h"
#include "windows/platform/printing.h"
#include "windows/platform/program_folder.h"
#include "windows/platform/program_text.h"

namespace tessavar {

namespace {

// The tab pages begin below the tab strip; positions on a page count from the tabbed control's top.
constexpr int kTabStrip = InputFrames::kTabStrip;

// Emitted by mouseMoveEvent, so only for moves over the window outside the tabbed control, which
// sends kInputTabHint instead.
const QString kWindowHint =
    QStringLiteral("请仔细检查输入数据，务必准确无误！确认后可按<下一步>进行主相绕组设计");

// The buttons after the design's boxes and options in the focus order.
constexpr std::string_view kButtonFocusOrder[] = {"Cmdok", "Command2", "Cmdend", "CmdBack", "Command1"};

// The design order of the boxes, options and grade list, with the tab strip between the two tabs,
// then the buttons.
std::vector<std::string> FocusOrder() {
  // Holds control names, not widgets; BuildFocusOrder resolves them and drops any name with no
  // control.
  std::vector<std::string> names;
  // Starts at 0, so boxes on the first tab get no tab-strip entry before them. Boxes on tabs 0, 0,
  // 1 give box, box, SSTabInData, box.
  int tab = 0;
  for (const DesignStep& step : DesignOrder()) {
    switch (step.kind) {
      case DesignStep::Kind::Box:
        if (step.box->tab != tab) names.emplace_back("SSTabInData");
        tab = step.box->tab;
        names.emplace_back(step.box->name);
        break;
      case DesignStep::Kind::Options:
        for (std::string_view option : step.group->options)
          if (!option.empty()) names.emplace_back(option);
        break;
      case DesignStep::Kind::Grade: names.emplace_back(kGradeListName); break;
    }
  }
  for (std::string_view button : kButtonFocusOrder) names.emplace_back(button);
  return names;
}

}  // namespace

FrmInData::FrmInData(Dialogs& dialogs, QWidget* parent) : QWidget(parent, Qt::Window), dialogs_(dialogs) {
  setObjectName(QStringLiteral("FrmInData"));
  setWindowTitle(QStringLiteral("绕组设计-[数据输入]"));
  setAccessibleName(windowTitle());
  // Replaces the flags given to the QWidget constructor: no maximize button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  QFont font = ChineseFont(9);
  // The pixel size overrides the size that ChineseFont(9) set.
  font.setPixelSize(12);
  setFont(font);
  // Px turns twips into pixels, as for the buttons below.
  setFixedSize(Px(9285), Px(5490));
  // Mouse tracking lets mouseMoveEvent fire with no button held, which sends the window hint.
  setMouseTracking(true);
  BuildTabs();
  BuildButtons();
  BuildFocusOrder();
  UseClassicFrames(this);
  // Load needs focusOrder_ and frames_, so it runs after the three Build steps.
  Load();
}

FrmInData::~FrmInData() = default;

const std::vector<std::string_view>& FrmInData::BoxNames() { return InputFrames::BoxNames(); }

void FrmInData::BuildTabs() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("SSTabInData"));
  // A few pixels taller than the classic control: the page below a styled tab strip is lower, and
  // the bottom frames must show their lower edge.
  tabs_->setGeometry(0, 0, Px(9255), Px(4875) + 8);
  // Keeps mouse moves over the tabbed control from reaching the window's mouseMoveEvent, so the
  // tab hint is not replaced by the window hint.
  tabs_->setAttribute(Qt::WA_NoMousePropagation);
  // The tab bar shares the tab widget's name; Control returns the bar for that name because the
  // bar is what takes focus.
  tabs_->tabBar()->setObjectName(QStringLiteral("SSTabInData"));
  QWidget* pages[2] = {new QWidget, new QWidget};
  tabs_->addTab(pages[0], QStringLiteral("&1额定数据与磁钢"));
  tabs_->addTab(pages[1], QStringLiteral("&2转子电枢与电刷"));
  // The filter and mouse tracking on the widget, its bar and both pages make moves over any of
  // them emit kInputTabHint.
  for (QObject* watched : {static_cast<QObject*>(tabs_), static_cast<QObject*>(tabs_->tabBar()),
                           static_cast<QObject*>(pages[0]), static_cast<QObject*>(pages[1])}) {
    static_cast<QWidget*>(watched)->setMouseTracking(true);
    watched->installEventFilter(this);
  }

  MakeFrameLabel(QStringLiteral("    欢迎使用【Tessavar】，本软件为1.00版，是最初始的版本，带有测试的性质，热切的期待您反映问题！！！"),
            pages[0], QRect(Px(300), Px(840) - kTabStrip, Px(5655), 34))
      ->setWordWrap(true);
  MakeFrameLabel(QStringLiteral("    本软件将以“实用、易用”为基本原则，不断的改进和升级，升级软件您只要到网站下载即可使用！！！"),
            pages[0], QRect(Px(240), Px(1380) - kTabStrip, Px(5655), 34))
      ->setWordWrap(true);

  frames_ = std::make_unique<InputFrames>(pages[0], pages[1], font());
  grade_ = frames_->GradeList();
  // GradeChoice writes box texts through SetProgramText and checks options by name.
  grades_ = new GradeChoice(
      pages[0], [this](const char* box, const QString& text) { SetProgramText(Box(box), text); },
      [this](const char* option) { Option(option)->setChecked(true); });
  warning_ = frames_->WarningLabel();
  for (const char* name : {"OptCiWa", "OptCiHuan", "OptTieYang", "OptLvnie", "OptXitu", "OptZhuanlx", "OptZhuanpd",
                           "OptZhuanyx"}) {
    QRadioButton* option = frames_->Option(name);
    // Only the newly checked option reacts; the partner's toggled(false) is ignored, so each
    // change calls EnableForOption once.
    connect(option, &QRadioButton::toggled, this, [this, option](bool on) {
      if (on) ReactToOption(option->objectName());
    });
  }
}

// The buttons are not kept as members; later code finds them again by object name.
void FrmInData::BuildButtons() {
  struct ButtonLayout {
    const char* name;
    const char* caption;
    int left;  // twips; every button stands at top 5040 and is 1335 × 375
  };
  const ButtonLayout buttons[] = {
      {.name = "Command1", .caption = "帮助(&H)", .left = 300},
      {.name = "Command2", .caption = "打开数据库(&O)", .left = 3060},
      {.name = "CmdBack", .caption = "上一步(&B)", .left = 4620},
      {.name = "Cmdok", .caption = "下一步(&N)", .left = 6180},
      {.name = "Cmdend", .caption = "打印(&P)", .left = 7740},
  };
  for (const ButtonLayout& item : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(item.caption), this);
    button->setObjectName(QString::fromUtf8(item.name));
    button->setGeometry(Px(item.left), Px(5040), Px(1335), Px(375));
    button->setAutoDefault(true);
    button->setAttribute(Qt::WA_NoMousePropagation);
  }
  next_ = findChild<QPushButton*>(QStringLiteral("Cmdok"));
  next_->setDefault(true);
  // "上一步" stays disabled in this window.
  findChild<QPushButton*>(QStringLiteral("CmdBack"))->setEnabled(false);
  // The window itself does not run the design. The owner does on nextRequested and sends the
  // reports back through Present.
  connect(next_, &QPushButton::clicked, this, &FrmInData::nextRequested);
  connect(findChild<QPushButton*>(QStringLiteral("Command1")), &QPushButton::clicked, this,
          [this] { OpenHelpFile(this, QStringLiteral("input.html")); });
  connect(findChild<QPushButton*>(QStringLiteral("Cmdend")), &QPushButton::clicked, this, &FrmInData::Print);
  // "打开数据库(&O)" does nothing.
}

void FrmInData::BuildFocusOrder() {
  for (const std::string& name : FocusOrder()) {
    QWidget* widget = Control(name);
    if (!widget) continue;
    // Each widget is chained after the one before it. The same list drives focusNextPrevChild.
    if (!focusOrder_.empty()) setTabOrder(focusOrder_.back(), widget);
    focusOrder_.push_back(widget);
  }
}

QWidget* FrmInData::Control(const std::string& name) const {
  if (name == "SSTabInData") return tabs_->tabBar();
  return findChild<QWidget*>(QString::fromStdString(name));
}

void FrmInData::Load() {
  timer_ = new QTimer(this);
  timer_->setInterval(150);
  connect(timer_, &QTimer::timeout, this, &FrmInData::BlinkTick);
  timer_->start();
  // These toggles fire the connections made in BuildTabs, so the enabled boxes match the default
  // options from the start.
  Option("OptCiWa")->setChecked(true);
  Option("OptTieYang")->setChecked(true);
  Option("OptZhuanlx")->setChecked(true);
  frames_->FillGradeList();
  tabs_->setCurrentIndex(0);
  // The first box of the focus order has the caret when the window first shows.
  if (!focusOrder_.empty()) focusOrder_.front()->setFocus(Qt::OtherFocusReason);
}

QLineEdit* FrmInData::Box(std::string_view name) const { return frames_->Box(name); }

QRadioButton* FrmInData::Option(std::string_view name) const { return frames_->Option(name); }

MagnetShape FrmInData::magnetShape() const {
  // The first checked option decides; None if no option of the group is checked.
  if (Option("OptCiWa")->isChecked()) return MagnetShape::Arc;
  if (Option("OptCiHuan")->isChecked()) return MagnetShape::Ring;
  return MagnetShape::None;
}

MagnetMaterial FrmInData::magnetMaterial() const {
  if (Option("OptTieYang")->isChecked()) return MagnetMaterial::Ferrite;
  if (Option("OptLvnie")->isChecked()) return MagnetMaterial::AlNiCo;
  if (Option("OptXitu")->isChecked()) return MagnetMaterial::RareEarthCobalt;
  return MagnetMaterial::None;
}

SlotShape FrmInData::slotShape() const {
  if (Option("OptZhuanlx")->isChecked()) return SlotShape::Pear;
  if (Option("OptZhuanpd")->isChecked()) return SlotShape::FlatBottom;
  if (Option("OptZhuanyx")->isChecked()) return SlotShape::Circular;
  return SlotShape::None;
}

void FrmInData::SetBoxEnabled(std::string_view name, bool enabled) { frames_->SetBoxEnabled(name, enabled); }

void FrmInData::ReactToOption(const QString& name) { frames_->EnableForOption(name.toStdString()); }

void FrmInData::BlinkTick() {
  QPalette palette = warning_->palette();
  // Alternates dark red and red on each tick, so one full blink takes two 150 ms ticks, 300 ms.
  palette.setColor(QPalette::WindowText, blink_ ? QColor(128, 0, 0) : QColor(255, 0, 0));
  warning_->setForegroundRole(QPalette::WindowText);
  warning_->setPalette(palette);
  blink_ = !blink_;
}

void FrmInData::Print() { printing::PrintWindowImage(this, QPoint(1500, 1500)); }

void FrmInData::Present(const InputReport& report) {
  // An index outside the tabs is ignored and the current tab stays.
  if (report.tabIndex && *report.tabIndex >= 0 && *report.tabIndex < tabs_->count())
    tabs_->setCurrentIndex(*report.tabIndex);
  const bool warning = report.kind == InputReport::Kind::Warning;
  // A warning gets a title and the exclamation icon; any other kind shows with an empty title and
  // no icon.
  dialogs_.Message(this, QString::fromStdString(report.text), warning ? QStringLiteral("错误") : QString(),
                   warning ? Dialogs::Icon::Exclamation : Dialogs::Icon::None, Dialogs::Buttons::Ok);
  if (report.focusField.empty()) return;
  QWidget* field = Control(report.focusField);
  // An unknown or disabled field gets no focus, and the report ends after its message.
  if (!field || !field->isEnabled()) return;
  field->setFocus(Qt::OtherFocusReason);
  if (report.selectText) {
    if (auto* box = qobject_cast<QLineEdit*>(field)) {
      box->setCursorPosition(0);
      // Only a line edit has its whole text selected; other controls just take the focus.
      box->setSelection(0, box->text().size());
    }
  }
}

bool FrmInData::focusNextPrevChild(bool next) {
  // The Tab key walks the fixed order through both tabs, bringing the tab of the next control to the
  // front; disabled controls and the unchosen options of a group are passed over.
  const auto current = std::find(focusOrder_.begin(), focusOrder_.end(), focusWidget());
  // Focus outside the fixed order, for instance on a control that is not in it, falls back to Qt's
  // own chain.
  if (current == focusOrder_.end()) return QWidget::focusNextPrevChild(next);
  auto takesFocus = [](QWidget* w) {
    const auto* option = qobject_cast<QRadioButton*>(w);
    return w->isEnabled() && (!option || option->isChecked());
  };
  // A clicked tab hides the page that holds the focus: the tab widget then brings the focus onto the
  // shown page itself, and the fixed order must not pull the old page back to the front.
  for (int tab = 0; tab < tabs_->count(); ++tab) {
    QWidget* page = tabs_->widget(tab);
    if (page->isAncestorOf(*current) && !page->isVisible()) return QWidget::focusNextPrevChild(next);
  }
  const int count = static_cast<int>(focusOrder_.size());
  int index = static_cast<int>(current - focusOrder_.begin());
  for (int step = 0; step < count; ++step) {
    // Wraps both ways: with 50 controls, going back from index 0 gives (0 - 1 + 50) % 50 = 49.
    index = (index + (next ? 1 : -1) + count) % count;
    QWidget* candidate = focusOrder_[index];
    if (!takesFocus(candidate)) continue;
    for (int tab = 0; tab < tabs_->count(); ++tab)
      if (tabs_->widget(tab)->isAncestorOf(candidate)) tabs_->setCurrentIndex(tab);
    candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  // Reached only when no control in the order is enabled and chosen.
  return false;
}

void FrmInData::keyPressEvent(QKeyEvent* event) {
  // Enter anywhere in the window presses the default button.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    // A disabled default button still swallows the Enter key.
    if (next_->isEnabled()) next_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FrmInData::mouseMoveEvent(QMouseEvent* event) {
  emit statusHint(kWindowHint);
  QWidget::mouseMoveEvent(event);
}

bool FrmInData::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) emit statusHint(kInputTabHint);
  return QWidget::eventFilter(watched, event);
}

}  // namespace tessavar
