#include "windows/design/input_frames.h"

#include "engine/grade_names.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

#include "engine/motor_design.h"
#include "windows/design/slot_picture.h"
#include "windows/platform/program_folder.h"

namespace tessavar {

const QString kInputTabHint = QStringLiteral(
    "请认真输入数据，务必准确无误！您可以左手按Tab键控制光标的焦点，右手按数字键输入数据，以提高速度");

QLabel* MakeFrameLabel(const QString& text, QWidget* parent, const QRect& geometry, const QString& name) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  if (!name.isEmpty()) label->setObjectName(name);
  label->setAttribute(Qt::WA_NoMousePropagation);
  return label;
}

namespace {

constexpr int kRowHeight = 19;
// How far a frame may grow past its classic width to show its unit texts whole (pixels).
constexpr int kFrameGrowth = 14;
using K = KeyFilterKind;

struct Row {
  const char* name;
  const char* caption;
  const char* unit = "";
  const char* initial = "";
  int widthTwips = 615;
  K keys = K::Decimal;
  const char* captionTip = "";  // on the caption and the unit text
  const char* boxTip = "";      // on the box (and the caption, when tipOnCaption)
  bool tipOnCaption = false;
};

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


}  // namespace

// A frame and its rows: placement in twips on the tabbed control, rows in pixels inside the frame.
struct InputFrameSpec {
  const char* name;
  const char* caption;
  int tab;
  int left, top, width, height;
  int firstRow, pitch;
  std::vector<Row> rows;
};

namespace {

// Frames and their rows, top to bottom.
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
}  // namespace

InputFrames::InputFrames(QWidget* page0, QWidget* page1, const QFont& font, int fraD1Left) : font_(font) {
  QWidget* pages[2] = {page0, page1};
  QGroupBox* fraD1 = nullptr;
  for (const InputFrameSpec& item : Frames()) {
    const bool isD1 = std::string_view(item.name) == "FraD1";
    QGroupBox* frame = BuildFrame(item, pages[item.tab], isD1 ? fraD1Left : item.left);
    if (isD1) fraD1 = frame;
  }

  // The warning label at the top of the coefficients frame.
  warning_ = MakeFrameLabel(QStringLiteral("非常重要，请认真确定"), Frame("Frame2"), QRect(12, 17, Px(2295), 19),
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
  shape->setGeometry(6, optionTop, fraD1->width() - 12, 42);
  auto* material = new QGroupBox(QStringLiteral("磁钢材料"), fraD1);
  material->setObjectName(QStringLiteral("FraCaiLiao"));
  material->setGeometry(6, optionTop + 48, fraD1->width() - 12, 42);
  for (QGroupBox* box : {shape, material}) {
    box->setAttribute(Qt::WA_NoMousePropagation);
    box->setAccessibleName(box->title());
    frames_.emplace(box->objectName().toStdString(), box);
  }
  BuildOptions(shape, material);
  BuildSlotFrame(page1);
}

QGroupBox* InputFrames::BuildFrame(const InputFrameSpec& item, QWidget* page, int left) {
  const QFontMetrics metrics(font_);
  int captionWidth = 0;
  for (const Row& row : item.rows)
    captionWidth = std::max(captionWidth, metrics.horizontalAdvance(QString::fromUtf8(row.caption)));
  captionWidth += 3;
  // A CJK face wider than the classic bitmap font would clip the unit texts: the frame grows a little
  // into the gap beside it, and a wide box (model, grade list) ends inside the frame.
  int needed = Px(item.width);
  for (const Row& row : item.rows)
    if (row.widthTwips == 615)
      needed = std::max(needed, 7 + captionWidth + Px(615) + 3 +
                                    (*row.unit ? metrics.horizontalAdvance(QString::fromUtf8(row.unit)) : 0) + 6);
  const int width = std::min(needed, Px(item.width) + kFrameGrowth);

  auto* frame = new QGroupBox(QString::fromUtf8(item.caption), page);
  frame->setObjectName(QString::fromUtf8(item.name));
  frame->setGeometry(Px(left), Px(item.top) - kTabStrip, width, Px(item.height));
  frame->setAttribute(Qt::WA_NoMousePropagation);
  frame->setAccessibleName(frame->title());
  frames_.emplace(item.name, frame);

  int y = item.firstRow;
  for (const Row& row : item.rows) {
    const QString name = QString::fromUtf8(row.name);
    const QString caption = QString::fromUtf8(row.caption);
    auto* label = MakeFrameLabel(caption, frame, QRect(7, y, captionWidth, kRowHeight), QStringLiteral("Lbl") + name);
    const int boxLeft = 7 + captionWidth;
    const QRect boxRect(boxLeft, y, std::min(Px(row.widthTwips), width - boxLeft - 6), kRowHeight);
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
      unit = MakeFrameLabel(QString::fromUtf8(row.unit), frame,
                       QRect(unitLeft, y, width - unitLeft - 3, kRowHeight), QStringLiteral("Unit") + name);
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
    y += item.pitch;
  }
  return frame;
}

void InputFrames::BuildOptions(QWidget* shapeFrame, QWidget* materialFrame) {
  struct OptionSpec {
    const char* name;
    const char* caption;
    QWidget* frame;
    int left, width;
  };
  const OptionSpec specs[] = {
      {"OptCiWa", "瓦形", shapeFrame, 14, 70},      {"OptCiHuan", "环形", shapeFrame, 94, 70},
      {"OptTieYang", "铁氧体", materialFrame, 0, 0}, {"OptLvnie", "铝镍钴", materialFrame, 0, 0},
      {"OptXitu", "稀土钴", materialFrame, 0, 0},
  };
  for (const OptionSpec& item : specs) {
    auto* option = new QRadioButton(QString::fromUtf8(item.caption), item.frame);
    option->setObjectName(QString::fromUtf8(item.name));
    if (item.width > 0) option->setGeometry(item.left, 19, item.width, 19);
    options_.emplace(item.name, option);
  }
  // The three materials are spread over the frame's width with equal gaps between them; the space
  // between mark and caption is narrowed so that wide CJK faces still fit.
  materialFrame->setStyleSheet(QStringLiteral("QRadioButton { spacing: 2px; }"));
  const char* const materials[] = {"OptTieYang", "OptLvnie", "OptXitu"};
  int used = 0;
  for (const char* name : materials) used += options_.at(name)->sizeHint().width();
  const int gap = std::max(0, (materialFrame->width() - used) / 4);
  int x = gap;
  for (const char* name : materials) {
    QRadioButton* option = options_.at(name);
    option->setGeometry(x, 19, option->sizeHint().width(), 19);
    x += option->sizeHint().width() + gap;
  }
}

void InputFrames::BuildSlotFrame(QWidget* page) {
  auto* frame = new QGroupBox(QStringLiteral("电枢冲片槽形尺寸"), page);
  frame->setObjectName(QStringLiteral("FrmZhuanzipan"));
  frame->setGeometry(Px(3660), Px(360) - kTabStrip, Px(5355), Px(4395));
  frame->setAttribute(Qt::WA_NoMousePropagation);
  frame->setAccessibleName(frame->title());
  frames_.emplace("FrmZhuanzipan", frame);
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
    int y = 148;
    for (const auto& [caption, name] : column.boxes) {
      auto* label = MakeFrameLabel(QString::fromUtf8(caption), frame, QRect(left + 4, y, 34, kRowHeight),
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
  MakeFrameLabel(QStringLiteral("单位：厘米(cm)"), frame, QRect(Px(3720) - 8, Px(3720), 100, kRowHeight),
            QStringLiteral("LblUnitSlot"));
}

const std::vector<std::string_view>& InputFrames::BoxNames() {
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

KeyFilterKind InputFrames::KeysOf(std::string_view box) {
  for (const InputFrameSpec& frame : Frames())
    for (const Row& row : frame.rows)
      if (box == row.name) return row.keys;
  for (const SlotColumn& column : SlotColumns())
    for (const auto& entry : column.boxes)
      if (box == entry.second) return K::Decimal;
  return K::None;
}

const std::vector<std::string_view>& InputFrames::SlotBoxes(std::string_view option) {
  static const std::map<std::string_view, std::vector<std::string_view>> boxes = [] {
    std::map<std::string_view, std::vector<std::string_view>> m;
    for (const SlotColumn& column : SlotColumns())
      for (const auto& box : column.boxes) m[column.option].push_back(box.second);
    return m;
  }();
  static const std::vector<std::string_view> none;
  const auto it = boxes.find(option);
  return it == boxes.end() ? none : it->second;
}

const std::vector<std::string_view>& InputFrames::Grades() {
  static const std::vector<std::string_view> grades(kGradeNames.begin(), kGradeNames.end());
  return grades;
}

void InputFrames::FillGradeList() {
  grade_->clear();
  QStringList grades;
  for (std::string_view grade : Grades()) grades << QString::fromUtf8(grade.data(), qsizetype(grade.size()));
  std::sort(grades.begin(), grades.end());
  grade_->addItems(grades);
  grade_->setCurrentIndex(16);
}

QLineEdit* InputFrames::Box(std::string_view name) const {
  const auto it = boxes_.find(name);
  return it == boxes_.end() ? nullptr : it->second;
}

QRadioButton* InputFrames::Option(std::string_view name) const {
  const auto it = options_.find(name);
  return it == options_.end() ? nullptr : it->second;
}

QGroupBox* InputFrames::Frame(std::string_view name) const {
  const auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second;
}

void InputFrames::SetBoxEnabled(std::string_view name, bool enabled) {
  QLineEdit* box = Box(name);
  if (!box) return;
  box->setEnabled(enabled);
  QPalette palette = box->palette();
  const QWidget* window = box->window();
  const QColor colour = window->palette().color(QPalette::Active, enabled ? QPalette::Base : QPalette::Button);
  palette.setColor(QPalette::Active, QPalette::Base, colour);
  palette.setColor(QPalette::Inactive, QPalette::Base, colour);
  palette.setColor(QPalette::Disabled, QPalette::Base, colour);
  box->setPalette(palette);
}

void InputFrames::EnableForOption(std::string_view option) {
  if (option == "OptCiWa") SetBoxEnabled("TxtWaDu", true);
  if (option == "OptCiHuan") SetBoxEnabled("TxtWaDu", false);
  for (const SlotColumn& column : SlotColumns()) {
    if (option != column.option) continue;
    for (const SlotColumn& other : SlotColumns())
      for (std::string_view box : SlotBoxes(other.option)) SetBoxEnabled(box, other.option == column.option);
  }
}

}  // namespace tessavar
