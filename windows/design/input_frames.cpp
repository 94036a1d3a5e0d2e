/*
 * Builds the input window's frames, captions, boxes, unit texts and options from the static tables
 * below and keeps each control reachable by its control name. The constructor builds every frame
 * of Frames() on its tab page, then adds the warning label, the magnet shape and material frames
 * inside FraD1, and the slot frame on the second page. The maps boxes_, options_ and frames_ fill
 * as the controls are made and are what Box, Option and Frame read. BoxNames, KeysOf and SlotBoxes
 * answer from the same tables without a built instance, while FillGradeList, SetBoxEnabled and
 * EnableForOption act on the built controls.
 */
#include "windows/design/input_frames.h"

#include "engine/grade_names.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

#include "engine/box_names.h"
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

// Pixel height of every caption, box and unit label in a row.
constexpr int kRowHeight = 19;
// How far a frame may grow past its classic width to show its unit texts whole (pixels).
constexpr int kFrameGrowth = 14;
using K = KeyFilterKind;

// A row's caption, unit text and initial text are the box table's.
struct Row {
  const char* name;
  const char* caption = nullptr;  // only for a row that is no design box (the grade list)
  // 615 twips is the standard box width; only rows of exactly this width may widen their frame in
  // BuildFrame.
  int widthTwips = 615;
  K keys = K::Decimal;
  const char* captionTip = "";  // on the caption and the unit text
  const char* boxTip = "";      // on the box (and the caption, when tipOnCaption)
  bool tipOnCaption = false;
};

// Converting from data and size keeps a string_view that is not null-terminated whole.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The caption of a design box, from the box table.
QString BoxCaption(std::string_view name) {
  // A name missing from the box table, such as CmbCL, gets an empty caption; CaptionOf uses
  // row.caption instead for that row.
  const DesignBox* box = FindDesignBox(name);
  return box ? Q(box->caption) : QString();
}

QString CaptionOf(const Row& row) { return row.caption ? QString::fromUtf8(row.caption) : BoxCaption(row.name); }

// The text right of the box ("" for none) and the box's initial text.
QString UnitOf(const Row& row) {
  const DesignBox* box = FindDesignBox(row.name);
  return box ? Q(box->unitText) : QString();
}
QString InitialOf(const Row& row) {
  const DesignBox* box = FindDesignBox(row.name);
  return box ? Q(box->initial) : QString();
}

// A column of the slot frame: the option and picture of one slot shape above the boxes that option
// enables (the box table's, top to bottom).
struct SlotColumn {
  SlotShape shape;
  const char* option;
  const char* caption;
};

// Built once on first use; the order is both the left-to-right column order of the slot frame and
// the order of the slot boxes at the end of BoxNames.
const std::vector<SlotColumn>& SlotColumns() {
  static const std::vector<SlotColumn> columns = {
      {.shape = SlotShape::Pear, .option = "OptZhuanlx", .caption = "转子梨形槽"},
      {.shape = SlotShape::FlatBottom, .option = "OptZhuanpd", .caption = "转子平底槽"},
      {.shape = SlotShape::Circular, .option = "OptZhuanyx", .caption = "转子圆形槽"},
  };
  return columns;
}


}  // namespace

// A frame and its rows: placement in twips on the tabbed control, rows in pixels inside the frame.
struct FrameLayout {
  const char* name;
  const char* caption;
  int tab;
  int left, top, width, height;
  // firstRow is the pixel y of the first row inside the frame and pitch the pixel step between
  // rows; left, top, width and height are in twips.
  int firstRow, pitch;
  std::vector<Row> rows;
};

namespace {

// Frames and their rows, top to bottom. A box's caption comes from the design's box table.
const std::vector<FrameLayout>& Frames() {
  // The order here is the build order and the order of BoxNames.
  static const std::vector<FrameLayout> frames = {
      {.name = "FraEding",
       .caption = "额定数据",
       .tab = 0,
       .left = 180,
       .top = 2100,
       .width = 2775,
       .height = 2535,
       .firstRow = 22,
       .pitch = 24,
       .rows = {
           {.name = "TxtType", .widthTwips = 1815, .keys = K::None},
           {.name = "TxtUn"},
           {.name = "TxtIIn"},
           {.name = "TxtNn"},
           {.name = "TxtPn"},
           {.name = "Txtp", .keys = K::Integer, .captionTip = "应输入偶数"},
       }},
      {.name = "Frame2",
       .caption = "重要系数",
       .tab = 0,
       .left = 3300,
       .top = 2100,
       .width = 2655,
       .height = 2535,
       .firstRow = 40,
       .pitch = 25,
       .rows = {
           {.name = "TxtQxishu"},
           {.name = "TxtUr"},
           {.name = "Txtag"},
           {.name = "TxtBr"},
           {.name = "TxtUm", .boxTip = "工作点回复直线的斜率", .tipOnCaption = true},
       }},
      {.name = "FraD1",
       .caption = "机壳及磁钢尺寸",
       .tab = 0,
       .left = 6360,
       .top = 600,
       .width = 2715,
       .height = 4035,
       .firstRow = 22,
       .pitch = 24,
       .rows = {
           {.name = "TxtD1"},
           {.name = "TxtHj1"},
           {.name = "TxtLk"},
           {.name = "Txtg"},
           {.name = "TxtL1"},
           {.name = "TxtWaDu"},
       }},
      {.name = "FraImport(0)",
       .caption = "转子电枢",
       .tab = 1,
       .left = 180,
       .top = 360,
       .width = 3135,
       .height = 2475,
       .firstRow = 17,
       .pitch = 21,
       .rows = {
           {.name = "TxtD2"},
           {.name = "TxtD2i"},
           {.name = "TxtZ", .keys = K::Integer},
           {.name = "TxtL2"},
           {.name = "CmbCL", .caption = "请选择冲片材料", .widthTwips = 1395, .keys = K::None},
           {.name = "TxtKfe", .boxTip = "0.92~0.98之间，质量越差，数值越小。"},
           {.name = "Txtbt2"},
       }},
      {.name = "FraImport(1)",
       .caption = "换向器与电刷",
       .tab = 1,
       .left = 180,
       .top = 2940,
       .width = 3135,
       .height = 1815,
       .firstRow = 18,
       .pitch = 20,
       .rows = {
           {.name = "TxtDk"},
           {.name = "Txtbk"},
           {.name = "TxtK", .keys = K::Integer},
           {.name = "TxtBb"},
           {.name = "TxtLb"},
       }},
  };
  return frames;
}
}  // namespace

// FraD1 takes fraD1Left instead of its table left; the magnet option frames below are built into
// it, so the table must hold FraD1.
InputFrames::InputFrames(QWidget* page0, QWidget* page1, const QFont& font, int fraD1Left) : font_(font) {
  QWidget* pages[2] = {page0, page1};
  QGroupBox* fraD1 = nullptr;
  for (const FrameLayout& item : Frames()) {
    const bool isD1 = std::string_view(item.name) == "FraD1";
    QGroupBox* frame = BuildFrame(item, pages[item.tab], isD1 ? fraD1Left : item.left);
    if (isD1) fraD1 = frame;
  }

  // The warning label at the top of the coefficients frame.
  warning_ = MakeFrameLabel(QStringLiteral("非常重要，请认真确定"), Frame("Frame2"), QRect(12, 17, Px(2295), 19),
                       QStringLiteral("LblWarning"));
  // The warning label is bold italic and fits above Frame2's first row, which starts at y 40
  // instead of 22.
  QFont bold = ChineseFont(10.5);
  bold.setBold(true);
  bold.setItalic(true);
  warning_->setFont(bold);
  warning_->setForegroundRole(QPalette::ToolTipText);

  // The two option frames below the dimension rows of FraD1.
  const int optionTop = 22 + 6 * 24 + 2;
  // Option frames start at FraD1's firstRow 22 plus six rows at pitch 24 plus 2, that is y 168,
  // just below the last dimension row.
  auto* shape = new QGroupBox(QStringLiteral("磁钢形状"), fraD1);
  shape->setObjectName(QStringLiteral("FraCiGang"));
  // Each option frame keeps 6 pixels on both sides; the material frame sits 48 below, leaving 6
  // pixels between the two 42-pixel frames.
  shape->setGeometry(6, optionTop, fraD1->width() - 12, 42);
  auto* material = new QGroupBox(QStringLiteral("磁钢材料"), fraD1);
  material->setObjectName(QStringLiteral("FraCaiLiao"));
  material->setGeometry(6, optionTop + 48, fraD1->width() - 12, 42);
  for (QGroupBox* box : {shape, material}) {
    box->setAttribute(Qt::WA_NoMousePropagation);
    box->setAccessibleName(box->title());
    // Both option frames are kept under their object names, so Frame finds FraCiGang and
    // FraCaiLiao too.
    frames_.emplace(box->objectName().toStdString(), box);
  }
  // The magnet options go into options_ first, then the slot options from BuildSlotFrame.
  BuildOptions(shape, material);
  BuildSlotFrame(page1);
}

QGroupBox* InputFrames::BuildFrame(const FrameLayout& item, QWidget* page, int left) {
  // The caption column is as wide as the widest caption of the frame in the window's font, plus 3
  // pixels.
  const QFontMetrics metrics(font_);
  int captionWidth = 0;
  for (const Row& row : item.rows)
    captionWidth = std::max(captionWidth, metrics.horizontalAdvance(CaptionOf(row)));
  captionWidth += 3;
  // A CJK face wider than the classic bitmap font would clip the unit texts: the frame grows a little
  // into the gap beside it, and a wide box (model, grade list) ends inside the frame.
  int needed = Px(item.width);
  // A standard row needs 7 margin, the caption column, the box, 3 gap, its unit text and 6 margin;
  // for a frame 185 pixels wide whose widest row needs 205, width becomes min(205, 185 + 14) =
  // 199.
  for (const Row& row : item.rows)
    if (row.widthTwips == 615)
      needed = std::max(needed, 7 + captionWidth + Px(615) + 3 +
                                    (UnitOf(row).isEmpty() ? 0 : metrics.horizontalAdvance(UnitOf(row))) + 6);
  const int width = std::min(needed, Px(item.width) + kFrameGrowth);

  auto* frame = new QGroupBox(QString::fromUtf8(item.caption), page);
  frame->setObjectName(QString::fromUtf8(item.name));
  // Table tops count from the tabbed control's top while the page begins below the strip, hence
  // the kTabStrip subtraction.
  frame->setGeometry(Px(left), Px(item.top) - kTabStrip, width, Px(item.height));
  frame->setAttribute(Qt::WA_NoMousePropagation);
  frame->setAccessibleName(frame->title());
  frames_.emplace(item.name, frame);

  int y = item.firstRow;
  for (const Row& row : item.rows) {
    const QString name = QString::fromUtf8(row.name);
    const QString caption = CaptionOf(row);
    // A wide box (the model) keeps its full width: it starts nearer its own short caption when the
    // caption column would push it past the frame's edge.
    const int ownCaption = 7 + metrics.horizontalAdvance(caption) + 3;
    // With a 199-pixel frame and a 90-pixel caption column, a 121-pixel box gets min(90, 199 - 6 -
    // 121) = 72, raised only if its own caption needs more; a 41-pixel box keeps 90.
    const int boxLeft = std::max(ownCaption, std::min(7 + captionWidth, width - 6 - Px(row.widthTwips)));
    auto* label = MakeFrameLabel(caption, frame, QRect(7, y, boxLeft - 7, kRowHeight), QStringLiteral("Lbl") + name);
    // A box that would reach past the frame is clipped to end 6 pixels inside it.
    const QRect boxRect(boxLeft, y, std::min(Px(row.widthTwips), width - boxLeft - 6), kRowHeight);
    QWidget* control = nullptr;
    // The CmbCL row becomes the grade combo box, one pixel taller at top and bottom, and is not
    // entered in boxes_.
    if (name == QLatin1String("CmbCL")) {
      grade_ = new QComboBox(frame);
      grade_->setObjectName(name);
      grade_->setGeometry(boxRect.adjusted(0, -1, 0, 1));
      control = grade_;
    } else {
      auto* box = new QLineEdit(InitialOf(row), frame);
      box->setObjectName(name);
      box->setGeometry(boxRect);
      box->setTextMargins(1, 0, 1, 0);
      InstallKeyFilter(box, row.keys);
      // boxes_ is keyed by the table name, the same as the object name.
      boxes_.emplace(row.name, box);
      control = box;
    }
    control->setAccessibleName(caption.trimmed());
    label->setBuddy(control);
    // The unit text starts after the box's table width, not after the clipped width of boxRect.
    const int unitLeft = boxLeft + Px(row.widthTwips) + 3;
    QLabel* unit = nullptr;
    // A row gets no unit label when the box table gives no unit text or holds no entry for it.
    if (!UnitOf(row).isEmpty())
      unit = MakeFrameLabel(UnitOf(row), frame,
                       QRect(unitLeft, y, width - unitLeft - 3, kRowHeight), QStringLiteral("Unit") + name);
    // A caption tip goes on the caption, the unit text and the control's accessible description; a
    // box tip set later overwrites that description.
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

// The shape options get fixed places; the material options are given width 0 and are placed below
// once their sizes are known.
void InputFrames::BuildOptions(QWidget* shapeFrame, QWidget* materialFrame) {
  struct OptionRow {
    const char* name;
    const char* caption;
    QWidget* frame;
    int left, width;
  };
  const OptionRow rows[] = {
      {.name = "OptCiWa", .caption = "瓦形", .frame = shapeFrame, .left = 14, .width = 70},
      {.name = "OptCiHuan", .caption = "环形", .frame = shapeFrame, .left = 94, .width = 70},
      {.name = "OptTieYang", .caption = "铁氧体", .frame = materialFrame, .left = 0, .width = 0},
      {.name = "OptLvnie", .caption = "铝镍钴", .frame = materialFrame, .left = 0, .width = 0},
      {.name = "OptXitu", .caption = "稀土钴", .frame = materialFrame, .left = 0, .width = 0},
  };
  for (const OptionRow& item : rows) {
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
  // The narrowed spacing is set before sizeHint is read, so the measured widths already include
  // it.
  for (const char* name : materials) used += options_.at(name)->sizeHint().width();
  // The free width is split into four equal gaps: before, between and after the three options; in
  // a 180-pixel frame with widths 40, 45 and 45 the gap is 12 and the options start at 12, 64 and
  // 121, the division's remainder going to the right edge.
  const int gap = std::max(0, (materialFrame->width() - used) / 4);
  int x = gap;
  for (const char* name : materials) {
    QRadioButton* option = options_.at(name);
    option->setGeometry(x, 19, option->sizeHint().width(), 19);
    x += option->sizeHint().width() + gap;
  }
}

// Columns start at x 8 and step 117 pixels; each holds a picture at y 18, its option at y 125 and
// its boxes from y 148 down at 21 pixels each.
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
    // mid(3) drops the three-letter option prefix, so OptZhuanlx gets the picture name PicZhuanlx.
    picture->setObjectName(QStringLiteral("Pic") + optionName.mid(3));
    picture->setGeometry(left, 18, Px(1600), 104);
    picture->setAccessibleName(QString::fromUtf8(column.caption));
    auto* option = new QRadioButton(QString::fromUtf8(column.caption), frame);
    option->setObjectName(optionName);
    option->setGeometry(left, 125, 112, 19);
    options_.emplace(column.option, option);
    int y = 148;
    for (std::string_view name : SlotBoxes(column.option)) {
      const QString caption = BoxCaption(name);
      auto* label = MakeFrameLabel(caption, frame, QRect(left + 4, y, 34, kRowHeight), QStringLiteral("Lbl") + Q(name));
      auto* box = new QLineEdit(frame);
      box->setObjectName(Q(name));
      box->setGeometry(left + 40, y, Px(615), kRowHeight);
      box->setTextMargins(1, 0, 1, 0);
      InstallKeyFilter(box, KeyFilterKind::Decimal);
      // The accessible name joins the slot caption and the box caption, so boxes with the same
      // caption in different columns get different names.
      box->setAccessibleName(QString::fromUtf8(column.caption) + QLatin1Char(' ') + caption);
      label->setBuddy(box);
      boxes_.emplace(name, box);
      y += 21;
    }
    left += 117;
  }
  // This label's position is given in twips inside the frame, its width and height in pixels.
  MakeFrameLabel(QStringLiteral("单位：厘米(cm)"), frame, QRect(Px(3720), Px(3720), 100, kRowHeight),
            QStringLiteral("LblUnitSlot"));
}

// Built once on first call; CmbCL is skipped because it is a combo box, not a box.
const std::vector<std::string_view>& InputFrames::BoxNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const FrameLayout& frame : Frames())
      for (const Row& row : frame.rows)
        if (std::string_view(row.name) != "CmbCL") v.push_back(row.name);
    for (const SlotColumn& column : SlotColumns())
      for (std::string_view box : SlotBoxes(column.option)) v.push_back(box);
    return v;
  }();
  return names;
}

// Frame rows are searched first; every slot box gets Decimal, and a name in neither table gets
// None, as does CmbCL from its own row.
KeyFilterKind InputFrames::KeysOf(std::string_view box) {
  for (const FrameLayout& frame : Frames())
    for (const Row& row : frame.rows)
      if (box == row.name) return row.keys;
  for (const SlotColumn& column : SlotColumns())
    for (std::string_view entry : SlotBoxes(column.option))
      if (box == entry) return K::Decimal;
  return K::None;
}

// Grouped once from kDesignBoxes in table order; an option with no boxes gets a static empty
// vector, so the returned reference always stays valid.
const std::vector<std::string_view>& InputFrames::SlotBoxes(std::string_view option) {
  static const std::map<std::string_view, std::vector<std::string_view>> boxes = [] {
    std::map<std::string_view, std::vector<std::string_view>> m;
    for (const DesignBox& box : kDesignBoxes)
      if (!box.option.empty()) m[box.option].push_back(box.name);
    return m;
  }();
  static const std::vector<std::string_view> none;
  const auto it = boxes.find(option);
  return it == boxes.end() ? none : it->second;
}

// Keeps kGradeNames' own order; FillGradeList sorts its own copy.
const std::vector<std::string_view>& InputFrames::Grades() {
  static const std::vector<std::string_view> grades(kGradeNames.begin(), kGradeNames.end());
  return grades;
}

// grade_ is set only when BuildFrame meets the CmbCL row, so this needs the constructor to have
// built that row.
void InputFrames::FillGradeList() {
  grade_->clear();
  QStringList grades;
  for (std::string_view grade : Grades()) grades << QString::fromUtf8(grade.data(), qsizetype(grade.size()));
  // QStringList sorts by QString's operator<, which compares UTF-16 code units, not by locale.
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

// A name not in boxes_ changes nothing.
void InputFrames::SetBoxEnabled(std::string_view name, bool enabled) {
  QLineEdit* box = Box(name);
  if (!box) return;
  box->setEnabled(enabled);
  QPalette palette = box->palette();
  const QWidget* window = box->window();
  // The background colour comes from the window's active palette and is written into all three
  // colour groups, so the box looks the same whether the window is active or not.
  const QColor colour = window->palette().color(QPalette::Active, enabled ? QPalette::Base : QPalette::Button);
  palette.setColor(QPalette::Active, QPalette::Base, colour);
  palette.setColor(QPalette::Inactive, QPalette::Base, colour);
  palette.setColor(QPalette::Disabled, QPalette::Base, colour);
  box->setPalette(palette);
}

// Only groups holding the option are touched; within such a group each box tied to any of its
// options is on just when tied to this one, and boxes with no option are left alone.
void InputFrames::EnableForOption(std::string_view option) {
  // The boxes of the chosen option's group: those of the chosen option on, those of the others off.
  for (const OptionGroup& group : kOptionGroups) {
    if (std::find(group.options.begin(), group.options.end(), option) == group.options.end()) continue;
    for (const DesignBox& box : kDesignBoxes)
      if (!box.option.empty() && std::find(group.options.begin(), group.options.end(), box.option) != group.options.end())
        SetBoxEnabled(box.name, box.option == option);
  }
}

}  // namespace tessavar
