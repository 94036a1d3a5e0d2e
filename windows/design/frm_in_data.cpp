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

#include "windows/design/key_filters.h"
#include "windows/design/slot_picture.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/help_viewer.h"
#include "windows/platform/printing.h"
#include "windows/platform/program_folder.h"

namespace tessavar {

namespace {

// Positions are given in twips; 15 twips make a pixel at 96 dots per inch.
constexpr int Px(int twips) { return twips / 15; }
// The tab pages begin below the tab strip; positions on a page count from the tabbed control's top.
constexpr int kTabStrip = 22;
constexpr int kRowHeight = 19;

const QString kTabHint = QStringLiteral(
    "请认真输入数据，务必准确无误！您可以左手按Tab键控制光标的焦点，右手按数字键输入数据，以提高速度");
const QString kWindowHint =
    QStringLiteral("请仔细检查输入数据，务必准确无误！确认后可按<下一步>进行主相绕组设计");

using K = KeyFilterKind;

struct Row {
  const char* name;
  const char* caption;
  const char* unit = "";
  const char* initial = "";
  int widthTwips = 615;
  K keys = K::Decimal;
  const char* captionTip = "";  // on the caption and the unit text
  const char* boxTip = "";      // on the box (and the caption, when captionTip is empty and boxOnCaption)
  bool tipOnCaption = false;
};

}  // namespace

struct InputFrameSpec {
  const char* name;
  const char* caption;
  int tab;
  int left, top, width, height;  // twips, on the tabbed control
  int firstRow, pitch;           // pixels inside the frame
  std::vector<Row> rows;
};

// Frames and their rows, top to bottom.
namespace {
const std::vector<InputFrameSpec>& Frames() {
  static const std::vector<InputFrameSpec> frames = {
      {"FraEding", "额定数据", 0, 180, 2100, 2775, 2535, 22, 24,
       {{"TxtType", "电机型号", "", "", 1815, K::None},
        {"TxtUn", "额定电压 U =", "伏特（V）"},
        {"TxtIIn", "额定电流 In=", "安培（A）"},
        {"TxtNn", "额定转速 Nn=", "r/min"},
        {"TxtPn", "输出功率 P2n=", "瓦特（W）"},
        {"Txtp", "电机极数  p =", "（偶数）", "2", 615, K::Integer, "应输入偶数"}}},
      {"Frame2", "重要系数", 0, 3300, 2100, 2655, 2535, 40, 25,
       {{"TxtQxishu", "磁钢漏磁系数", "", "1.25"},
        {"TxtUr", "磁钢导磁率ur=", "", "1.15"},
        {"Txtag", "极弧系数  ag=", "", "0.637"},
        {"TxtBr", "磁钢剩磁  Br=", "高斯"},
        {"TxtUm", "回复系数  um=", "", "1.1", 615, K::Decimal, "", "工作点回复直线的斜率", true}}},
      {"FraD1", "机壳及磁钢尺寸", 0, 6360, 600, 2715, 4035, 22, 24,
       {{"TxtD1", "机壳外径 D1=", "厘米(cm)"},
        {"TxtHj1", "机壳厚度Hj1=", "厘米(cm)"},
        {"TxtLk", "机壳长度 Lk=", "厘米(cm)"},
        {"Txtg", "气隙宽度 g =", "厘米(cm)", "0.06"},
        {"TxtL1", "磁钢长度 L1=", "厘米(cm)"},
        {"TxtWaDu", "磁钢弧度角", "度"}}},
      {"FraImport(0)", "转子电枢", 1, 180, 360, 3135, 2475, 17, 21,
       {{"TxtD2", "转子外径 D2  =", "厘米(cm)"},
        {"TxtD2i", "转子内径 D2i =", "厘米(cm)"},
        {"TxtZ", "转子槽数  Z  =", "槽", "", 615, K::Integer},
        {"TxtL2", "转子叠厚  L2 =", "厘米(cm)"},
        {"CmbCL", "请选择冲片材料", "", "", 1395, K::None},
        {"TxtKfe", "冲片叠压系数", ".92<X<.98", "0.96", 615, K::Decimal, "",
         "0.92~0.98之间，质量越差，数值越小。"},
        {"Txtbt2", "转子齿宽 bt2 =", "厘米(cm)", "计算"}}},
      {"FraImport(1)", "换向器与电刷", 1, 180, 2940, 3135, 1815, 18, 20,
       {{"TxtDk", "换向器外径Dk =", "厘米(cm)"},
        {"Txtbk", "换向器片宽bk =", "厘米(cm)"},
        {"TxtK", "换向器片数 K =", "片", "", 615, K::Integer},
        {"TxtBb", "电刷宽度  Bb =", "厘米(cm)"},
        {"TxtLb", "电刷长度  Lb =", "厘米(cm)"}}},
  };
  return frames;
}

struct SlotColumn {
  SlotShape shape;
  const char* option;
  const char* caption;
  std::vector<std::pair<const char*, const char*>> boxes;  // caption, control
};

const std::vector<SlotColumn>& SlotColumns() {
  static const std::vector<SlotColumn> columns = {
      {SlotShape::Pear, "OptZhuanlx", "转子梨形槽",
       {{"W20=", "TxtW20lx"}, {"W21=", "Txtr21lx"}, {"r23=", "Txtr23lx"}, {"d20=", "Txtd20lx"}, {"d24=", "Txtd24lx"}}},
      {SlotShape::FlatBottom, "OptZhuanpd", "转子平底槽",
       {{"W20=", "TxtW20pd"}, {"W21=", "TxtW21pd"}, {"W23=", "TxtW23pd"}, {"d20=", "Txtd20pd"}, {"d21=", "Txtd21pd"},
        {"d24=", "Txtd24pd"}}},
      {SlotShape::Circular, "OptZhuanyx", "转子圆形槽", {{"W20=", "TxtW20yx"}, {"d20=", "Txtd20yx"}, {"r21=", "Txtr21yx"}}},
  };
  return columns;
}

// The grades in the order they are added; the list shows them sorted.
const char* const kGrades[] = {"DR530-50", "DR510-50", "DR490-50", "DR450-50", "DR420-50", "DR400-50",
                               "DR440-50", "DR405-50", "DR360-50", "DR315-50", "DR290-50", "DR265-50",
                               "DR360-35", "DR325-35", "DR320-35", "DR280-35", "DR255-35", "DR225-35"};

const char* const kFocusOrder[] = {
    "TxtType", "TxtUn", "TxtIIn", "TxtNn", "TxtPn", "Txtp", "TxtQxishu", "TxtUr", "Txtag", "TxtBr", "TxtUm",
    "TxtD1", "TxtHj1", "TxtLk", "Txtg", "TxtL1", "TxtWaDu", "OptCiWa", "OptCiHuan", "OptTieYang", "OptLvnie",
    "OptXitu", "SSTabInData", "TxtD2", "TxtD2i", "TxtZ", "TxtL2", "CmbCL", "TxtKfe", "Txtbt2", "TxtDk", "Txtbk",
    "TxtK", "TxtBb", "TxtLb", "OptZhuanlx", "OptZhuanpd", "OptZhuanyx", "TxtW20lx", "Txtr21lx", "Txtr23lx",
    "Txtd20lx", "Txtd24lx", "TxtW20pd", "TxtW21pd", "TxtW23pd", "Txtd20pd", "Txtd21pd", "Txtd24pd", "TxtW20yx",
    "Txtd20yx", "Txtr21yx", "Cmdok", "Command2", "Cmdend", "CmdBack", "Command1"};

// Which boxes each option enables; the slot options disable the other slot boxes.
const std::vector<std::string_view>& SlotBoxes(const char* option) {
  static std::map<std::string_view, std::vector<std::string_view>> boxes = [] {
    std::map<std::string_view, std::vector<std::string_view>> m;
    for (const SlotColumn& column : SlotColumns())
      for (const auto& box : column.boxes) m[column.option].push_back(box.second);
    return m;
  }();
  return boxes[option];
}

QLabel* MakeLabel(const QString& text, QWidget* parent, const QRect& geometry, const QString& name = {}) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  if (!name.isEmpty()) label->setObjectName(name);
  label->setAttribute(Qt::WA_NoMousePropagation);
  return label;
}

}  // namespace

FrmInData::FrmInData(Dialogs& dialogs, QWidget* parent) : QWidget(parent, Qt::Window), dialogs_(dialogs) {
  setObjectName(QStringLiteral("FrmInData"));
  setWindowTitle(QStringLiteral("绕组设计-[数据输入]"));
  setAccessibleName(windowTitle());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  QFont font = ChineseFont(9);
  font.setPixelSize(12);
  setFont(font);
  setFixedSize(Px(9285), Px(5490));
  setMouseTracking(true);
  BuildTabs();
  BuildButtons();
  BuildFocusOrder();
  Load();
}

FrmInData::~FrmInData() = default;

const std::vector<std::string_view>& FrmInData::BoxNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const InputFrameSpec& frame : Frames())
      for (const Row& row : frame.rows)
        if (std::string_view(row.name) != "CmbCL") v.push_back(row.name);
    for (const SlotColumn& column : SlotColumns())
      for (const auto& box : column.boxes) v.push_back(box.second);
    return v;
  }();
  return names;
}

void FrmInData::BuildTabs() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("SSTabInData"));
  tabs_->setGeometry(0, 0, Px(9255), Px(4875));
  tabs_->setAttribute(Qt::WA_NoMousePropagation);
  tabs_->tabBar()->setObjectName(QStringLiteral("SSTabInData"));
  QWidget* pages[2] = {new QWidget, new QWidget};
  tabs_->addTab(pages[0], QStringLiteral("&1额定数据与磁钢"));
  tabs_->addTab(pages[1], QStringLiteral("&2转子电枢与电刷"));
  for (QObject* watched : {static_cast<QObject*>(tabs_), static_cast<QObject*>(tabs_->tabBar()),
                           static_cast<QObject*>(pages[0]), static_cast<QObject*>(pages[1])}) {
    static_cast<QWidget*>(watched)->setMouseTracking(true);
    watched->installEventFilter(this);
  }

  MakeLabel(QStringLiteral("    欢迎使用【Tessavar】，本软件为1.00版，是最初始的版本，带有测试的性质，热切的期待您反映问题！！！"),
            pages[0], QRect(Px(300), Px(840) - kTabStrip, Px(5655), 34))
      ->setWordWrap(true);
  MakeLabel(QStringLiteral("    本软件将以“实用、易用”为基本原则，不断的改进和升级，升级软件您只要到网站下载即可使用！！！"),
            pages[0], QRect(Px(240), Px(1380) - kTabStrip, Px(5655), 34))
      ->setWordWrap(true);

  QWidget* fraD1 = nullptr;
  for (const InputFrameSpec& spec : Frames()) {
    QWidget* frame = BuildFrame(spec, pages[spec.tab]);
    if (std::string_view(spec.name) == "FraD1") fraD1 = frame;
  }

  // The warning label at the top of the coefficients frame.
  auto* frame2 = findChild<QGroupBox*>(QStringLiteral("Frame2"));
  warning_ = MakeLabel(QStringLiteral("非常重要，请认真确定"), frame2, QRect(12, 17, Px(2295), 19),
                       QStringLiteral("LblWarning"));
  QFont bold = ChineseFont(10.5);
  bold.setBold(true);
  bold.setItalic(true);
  warning_->setFont(bold);
  warning_->setForegroundRole(QPalette::ToolTipText);

  // The two option frames below the dimension rows of FraD1.
  const int optionTop = 22 + 6 * 24 + 2;
  auto* shape = new QGroupBox(QStringLiteral("磁钢形状"), fraD1);
  shape->setObjectName(QStringLiteral("FraCiGang"));
  shape->setGeometry(6, optionTop, Px(2715) - 12, 42);
  auto* material = new QGroupBox(QStringLiteral("磁钢材料"), fraD1);
  material->setObjectName(QStringLiteral("FraCaiLiao"));
  material->setGeometry(6, optionTop + 48, Px(2715) - 12, 42);
  for (QGroupBox* box : {shape, material}) box->setAttribute(Qt::WA_NoMousePropagation);
  BuildOptions(shape, material);
  BuildSlotFrame(pages[1]);
}

QWidget* FrmInData::BuildFrame(const InputFrameSpec& spec, QWidget* page) {
  auto* frame = new QGroupBox(QString::fromUtf8(spec.caption), page);
  frame->setObjectName(QString::fromUtf8(spec.name));
  frame->setGeometry(Px(spec.left), Px(spec.top) - kTabStrip, Px(spec.width), Px(spec.height));
  frame->setAttribute(Qt::WA_NoMousePropagation);
  frame->setAccessibleName(frame->title());

  const QFontMetrics metrics(font());
  int captionWidth = 0;
  for (const Row& row : spec.rows)
    captionWidth = std::max(captionWidth, metrics.horizontalAdvance(QString::fromUtf8(row.caption)));
  captionWidth += 3;

  int y = spec.firstRow;
  for (const Row& row : spec.rows) {
    const QString name = QString::fromUtf8(row.name);
    const QString caption = QString::fromUtf8(row.caption);
    auto* label = MakeLabel(caption, frame, QRect(7, y, captionWidth, kRowHeight), QStringLiteral("Lbl") + name);
    const int boxLeft = 7 + captionWidth;
    const QRect boxRect(boxLeft, y, Px(row.widthTwips), kRowHeight);
    QWidget* control = nullptr;
    if (name == QLatin1String("CmbCL")) {
      grade_ = new QComboBox(frame);
      grade_->setObjectName(name);
      grade_->setGeometry(boxRect.adjusted(0, -1, 0, 1));
      control = grade_;
    } else {
      auto* box = new QLineEdit(QString::fromUtf8(row.initial), frame);
      box->setObjectName(name);
      box->setGeometry(boxRect);
      box->setTextMargins(1, 0, 1, 0);
      InstallKeyFilter(box, row.keys);
      boxes_.emplace(row.name, box);
      control = box;
    }
    control->setAccessibleName(caption.trimmed());
    label->setBuddy(control);
    const int unitLeft = boxLeft + Px(row.widthTwips) + 3;
    QLabel* unit = nullptr;
    if (*row.unit)
      unit = MakeLabel(QString::fromUtf8(row.unit), frame,
                       QRect(unitLeft, y, Px(spec.width) - unitLeft - 3, kRowHeight), QStringLiteral("Unit") + name);
    if (*row.captionTip) {
      label->setToolTip(QString::fromUtf8(row.captionTip));
      if (unit) unit->setToolTip(label->toolTip());
      control->setAccessibleDescription(label->toolTip());
    }
    if (*row.boxTip) {
      control->setToolTip(QString::fromUtf8(row.boxTip));
      control->setAccessibleDescription(control->toolTip());
      if (row.tipOnCaption) label->setToolTip(control->toolTip());
    }
    y += spec.pitch;
  }
  return frame;
}

void FrmInData::BuildOptions(QWidget* shapeFrame, QWidget* materialFrame) {
  struct OptionSpec {
    const char* name;
    const char* caption;
    QWidget* frame;
    int left, width;
  };
  const OptionSpec specs[] = {
      {"OptCiWa", "瓦形", shapeFrame, 14, 70},      {"OptCiHuan", "环形", shapeFrame, 94, 70},
      {"OptTieYang", "铁氧体", materialFrame, 6, 56}, {"OptLvnie", "铝镍钴", materialFrame, 62, 56},
      {"OptXitu", "稀土钴", materialFrame, 118, 56},
  };
  for (const OptionSpec& spec : specs) {
    auto* option = new QRadioButton(QString::fromUtf8(spec.caption), spec.frame);
    option->setObjectName(QString::fromUtf8(spec.name));
    option->setGeometry(spec.left, 19, spec.width, 19);
    options_.emplace(spec.name, option);
    connect(option, &QRadioButton::toggled, this, [this, option](bool on) {
      if (on) ReactToOption(option->objectName());
    });
  }
}

void FrmInData::BuildSlotFrame(QWidget* page) {
  auto* frame = new QGroupBox(QStringLiteral("电枢冲片槽形尺寸"), page);
  frame->setObjectName(QStringLiteral("FrmZhuanzipan"));
  frame->setGeometry(Px(3660), Px(360) - kTabStrip, Px(5355), Px(4395));
  frame->setAttribute(Qt::WA_NoMousePropagation);
  frame->setAccessibleName(frame->title());
  int left = 8;
  for (const SlotColumn& column : SlotColumns()) {
    const QString optionName = QString::fromUtf8(column.option);
    auto* picture = new SlotPicture(column.shape, frame);
    picture->setObjectName(QStringLiteral("Pic") + optionName.mid(3));
    picture->setGeometry(left, 18, Px(1600), 104);
    picture->setAccessibleName(QString::fromUtf8(column.caption));
    auto* option = new QRadioButton(QString::fromUtf8(column.caption), frame);
    option->setObjectName(optionName);
    option->setGeometry(left, 125, 112, 19);
    options_.emplace(column.option, option);
    connect(option, &QRadioButton::toggled, this, [this, option](bool on) {
      if (on) ReactToOption(option->objectName());
    });
    int y = 148;
    for (const auto& [caption, name] : column.boxes) {
      auto* label = MakeLabel(QString::fromUtf8(caption), frame, QRect(left + 4, y, 34, kRowHeight),
                              QStringLiteral("Lbl") + QString::fromUtf8(name));
      auto* box = new QLineEdit(frame);
      box->setObjectName(QString::fromUtf8(name));
      box->setGeometry(left + 40, y, Px(615), kRowHeight);
      box->setTextMargins(1, 0, 1, 0);
      InstallKeyFilter(box, KeyFilterKind::Decimal);
      box->setAccessibleName(QString::fromUtf8(column.caption) + QLatin1Char(' ') + QString::fromUtf8(caption));
      label->setBuddy(box);
      boxes_.emplace(name, box);
      y += 21;
    }
    left += 117;
  }
  MakeLabel(QStringLiteral("单位：厘米(cm)"), frame, QRect(Px(3720) - 8, Px(3720), 100, kRowHeight),
            QStringLiteral("LblUnitSlot"));
}

void FrmInData::BuildButtons() {
  struct ButtonSpec {
    const char* name;
    const char* caption;
    int left;
  };
  const ButtonSpec specs[] = {{"Command1", "帮助(&H)", 300},   {"Command2", "打开数据库(&O)", 3060},
                              {"CmdBack", "上一步(&B)", 4620}, {"Cmdok", "下一步(&N)", 6180},
                              {"Cmdend", "打印(&P)", 7740}};
  for (const ButtonSpec& spec : specs) {
    auto* button = new QPushButton(QString::fromUtf8(spec.caption), this);
    button->setObjectName(QString::fromUtf8(spec.name));
    button->setGeometry(Px(spec.left), Px(5040), Px(1335), Px(375));
    button->setAutoDefault(true);
    button->setAttribute(Qt::WA_NoMousePropagation);
  }
  next_ = findChild<QPushButton*>(QStringLiteral("Cmdok"));
  next_->setDefault(true);
  findChild<QPushButton*>(QStringLiteral("CmdBack"))->setEnabled(false);
  connect(next_, &QPushButton::clicked, this, &FrmInData::nextRequested);
  connect(findChild<QPushButton*>(QStringLiteral("Command1")), &QPushButton::clicked, this,
          [this] { OpenHelpFile(this, QStringLiteral("input.html")); });
  connect(findChild<QPushButton*>(QStringLiteral("Cmdend")), &QPushButton::clicked, this, &FrmInData::Print);
  // "打开数据库(&O)" does nothing.
}

void FrmInData::BuildFocusOrder() {
  for (const char* name : kFocusOrder) {
    QWidget* widget = Control(name);
    if (!widget) continue;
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
  options_.at("OptCiWa")->setChecked(true);
  options_.at("OptTieYang")->setChecked(true);
  options_.at("OptZhuanlx")->setChecked(true);
  grade_->clear();
  QStringList grades;
  for (const char* grade : kGrades) grades << QString::fromUtf8(grade);
  std::sort(grades.begin(), grades.end());
  grade_->addItems(grades);
  grade_->setCurrentIndex(16);
  tabs_->setCurrentIndex(0);
}

QLineEdit* FrmInData::Box(std::string_view name) const {
  const auto it = boxes_.find(name);
  return it == boxes_.end() ? nullptr : it->second;
}

QRadioButton* FrmInData::Option(std::string_view name) const {
  const auto it = options_.find(name);
  return it == options_.end() ? nullptr : it->second;
}

MagnetShape FrmInData::magnetShape() const {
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

void FrmInData::SetBoxEnabled(std::string_view name, bool enabled) {
  QLineEdit* box = Box(name);
  if (!box) return;
  box->setEnabled(enabled);
  // Enabled boxes on the window background, disabled ones on the button face; the text stays.
  QPalette palette = box->palette();
  const QColor colour = QWidget::palette().color(QPalette::Active, enabled ? QPalette::Base : QPalette::Button);
  palette.setColor(QPalette::Active, QPalette::Base, colour);
  palette.setColor(QPalette::Inactive, QPalette::Base, colour);
  palette.setColor(QPalette::Disabled, QPalette::Base, colour);
  box->setPalette(palette);
}

void FrmInData::ReactToOption(const QString& name) {
  if (name == QLatin1String("OptCiWa")) SetBoxEnabled("TxtWaDu", true);
  if (name == QLatin1String("OptCiHuan")) SetBoxEnabled("TxtWaDu", false);
  for (const SlotColumn& column : SlotColumns()) {
    if (name != QLatin1String(column.option)) continue;
    for (const SlotColumn& other : SlotColumns())
      for (std::string_view box : SlotBoxes(other.option)) SetBoxEnabled(box, other.option == column.option);
  }
}

void FrmInData::BlinkTick() {
  QPalette palette = warning_->palette();
  palette.setColor(QPalette::WindowText, blink_ ? QColor(128, 0, 0) : QColor(255, 0, 0));
  warning_->setForegroundRole(QPalette::WindowText);
  warning_->setPalette(palette);
  blink_ = !blink_;
}

void FrmInData::Print() { printing::PrintWindowImage(this, QPoint(1500, 1500)); }

void FrmInData::Present(const InputReport& report) {
  if (report.tabIndex && *report.tabIndex >= 0 && *report.tabIndex < tabs_->count())
    tabs_->setCurrentIndex(*report.tabIndex);
  const bool warning = report.kind == InputReport::Kind::Warning;
  dialogs_.Message(this, QString::fromStdString(report.text), warning ? QStringLiteral("错误") : QString(),
                   warning ? Dialogs::Icon::Exclamation : Dialogs::Icon::None, Dialogs::Buttons::Ok);
  if (report.focusField.empty()) return;
  QWidget* field = Control(report.focusField);
  if (!field || !field->isEnabled()) return;
  field->setFocus(Qt::OtherFocusReason);
  if (report.selectText) {
    if (auto* box = qobject_cast<QLineEdit*>(field)) {
      box->setCursorPosition(0);
      box->setSelection(0, box->text().size());
    }
  }
}

bool FrmInData::focusNextPrevChild(bool next) {
  // The Tab key walks the fixed order through both tabs, bringing the tab of the next control to the
  // front; disabled controls and the unchosen options of a group are passed over.
  const auto current = std::find(focusOrder_.begin(), focusOrder_.end(), focusWidget());
  if (current == focusOrder_.end()) return QWidget::focusNextPrevChild(next);
  const int count = static_cast<int>(focusOrder_.size());
  int index = static_cast<int>(current - focusOrder_.begin());
  for (int step = 0; step < count; ++step) {
    index = (index + (next ? 1 : -1) + count) % count;
    QWidget* candidate = focusOrder_[index];
    if (!candidate->isEnabled()) continue;
    if (auto* option = qobject_cast<QRadioButton*>(candidate); option && !option->isChecked()) continue;
    for (int tab = 0; tab < tabs_->count(); ++tab)
      if (tabs_->widget(tab)->isAncestorOf(candidate)) tabs_->setCurrentIndex(tab);
    candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

void FrmInData::keyPressEvent(QKeyEvent* event) {
  // Enter anywhere in the window presses the default button.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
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
  if (event->type() == QEvent::MouseMove) emit statusHint(kTabHint);
  return QWidget::eventFilter(watched, event);
}

}  // namespace tessavar
