/*
 * Builds the data manager's widgets, binds them to the record fields and routes every record
 * action through the record model. The constructor's order matters: Bind only finds the boxes,
 * lists and code labels that the build steps have already made, and Load runs last so the first
 * record shown fills bound controls. The model calls back through the RecordView hooks to show a
 * record, compose the edited one, ask questions, report failures and refresh the position row.
 * Option radio buttons and the three hidden code labels mirror each other: a chosen option writes
 * its number into its group's label, and a label set from a record checks the matching option. A
 * process-wide focus history tells a real return to the window from the close of one of its own
 * modal dialogs.
 */
#include "windows/records/frm_shuju.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>

#include "common/numeric_text.h"
#include "engine/box_names.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "windows/design/input_frames.h"
#include "windows/design/key_filters.h"
#include "windows/platform/classic_frames.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/help_viewer.h"
#include "windows/platform/program_folder.h"
#include "windows/platform/program_text.h"

namespace tessavar {

namespace {

// Every top placed on a tab page has this taken off, so the twip tops used below count from the
// tab widget's top rather than from the page's.
constexpr int kTabStrip = InputFrames::kTabStrip;

// The window that had the focus before the current one: a message box of the manager closing
// gives the focus back to it, which is no return of the user from another window.
QPointer<QWindow> g_previousFocus;
// Both pointers are QPointers, so they read null once their window is destroyed.
QPointer<QWindow> g_currentFocus;

// Connects once per process; called before qApp exists it returns without setting the flag, so a
// later call can still connect.
void TrackFocusWindows() {
  static bool connected = false;
  if (connected || !qApp) return;
  connected = true;
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* now) {
    // A repeated notice for the window that already has focus would otherwise copy it into
    // g_previousFocus and lose the real previous window.
    if (now == g_currentFocus) return;
    g_previousFocus = g_currentFocus;
    g_currentFocus = now;
  });
}

// An auto-exclusive radio button cannot be unchecked by setChecked(false) alone; switching
// exclusivity off for the call leaves the group with nothing checked. A null or already unchecked
// button is left alone.
void Uncheck(QRadioButton* option) {
  if (!option || !option->isChecked()) return;
  option->setAutoExclusive(false);
  option->setChecked(false);
  option->setAutoExclusive(true);
}

// Maps a code label back to its option group by comparing the label's object name with each
// group's codeLabel; SetCode uses it to tick options from a label text.
const OptionGroup* GroupOfLabel(const QString& label) {
  for (const OptionGroup& group : kOptionGroups)
    if (label == QString::fromUtf8(group.codeLabel.data(), qsizetype(group.codeLabel.size()))) return &group;
  return nullptr;
}

}  // namespace

FrmShuju::FrmShuju(Dialogs& dialogs, const std::filesystem::path& storePath, DesignWindowsAccess* designWindows,
                   QWidget* parent, const store::OpenOptions& options)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), designWindows_(designWindows) {
  // Started before the window can be activated, so ActivationFromOwnDialog has a focus history to
  // read.
  TrackFocusWindows();
  setObjectName(QStringLiteral("FrmShuju"));
  setWindowTitle(QStringLiteral("数据管理器"));
  setAccessibleName(windowTitle());
  // A close that closeEvent accepts deletes the window.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  QFont font = ChineseFont(9);
  font.setPixelSize(12);
  setFont(font);
  // Px converts the twip sizes used throughout this file into pixels.
  setFixedSize(Px(9360), Px(5850));
  BuildTopRow();
  BuildTabs();
  BuildButtons();
  Bind();
  UseClassicFrames(this);
  // Defaults, the grade list and the store are loaded only after Bind, so the first record shown
  // reaches every bound control.
  Load(storePath, options);
  // Centred on the primary screen's free area; with no primary screen the window keeps its
  // position.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

FrmShuju::~FrmShuju() = default;

void FrmShuju::BuildTopRow() {
  auto* data1 = new QFrame(this);
  data1->setObjectName(QStringLiteral("Data1"));
  data1->setAccessibleName(QStringLiteral("Data1"));
  data1->setFrameShape(QFrame::Box);
  data1->setGeometry(Px(60), 0, Px(2115), Px(345));
  auto* layout = new QHBoxLayout(data1);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  struct Arrow {
    const char* name;
    const char* text;
    const char* accessible;
    void (FrmShuju::*move)();
  };
  // The null entry marks where the Data1 caption goes, between the previous and next arrows.
  const Arrow arrows[] = {{"Data1First", "|◀", "第一条记录", &FrmShuju::MoveFirst},
                          {"Data1Previous", "◀", "上一条记录", &FrmShuju::MovePrevious},
                          {nullptr, nullptr, nullptr, nullptr},
                          {"Data1Next", "▶", "下一条记录", &FrmShuju::MoveNext},
                          {"Data1Last", "▶|", "最后一条记录", &FrmShuju::MoveLast}};
  for (const Arrow& arrow : arrows) {
    if (!arrow.name) {
      auto* caption = new QLabel(QStringLiteral("Data1"), data1);
      caption->setAlignment(Qt::AlignCenter);
      // Stretch 1 lets the caption take the width left over by the four fixed 22-pixel buttons.
      layout->addWidget(caption, 1);
      continue;
    }
    auto* button = new QToolButton(data1);
    button->setObjectName(QString::fromUtf8(arrow.name));
    button->setText(QString::fromUtf8(arrow.text));
    button->setAccessibleName(QString::fromUtf8(arrow.accessible));
    button->setToolTip(button->accessibleName());
    button->setAutoRaise(false);
    button->setFixedWidth(22);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, arrow.move);
  }

  QFont big = ChineseFont(12);
  // ShowPosition overwrites these two texts only when the store is open, so after a failed open
  // they keep the store-missing notice.
  count_ = new QLabel(QString::fromUtf8(store::kStoreMissingNotice1.data(), store::kStoreMissingNotice1.size()), this);
  count_->setObjectName(QStringLiteral("Lblzo"));
  count_->setGeometry(Px(2280), Px(60), Px(2175), Px(315));
  count_->setFont(big);
  position_ = new QLabel(QString::fromUtf8(store::kStoreMissingNotice2.data(), store::kStoreMissingNotice2.size()), this);
  position_->setObjectName(QStringLiteral("Lblno"));
  position_->setGeometry(Px(4500), Px(60), Px(4515), Px(255));
  position_->setFont(big);
}

void FrmShuju::BuildTabs() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("SSTabInData"));
  tabs_->setGeometry(Px(60), Px(360), Px(9255), Px(4875));
  tabs_->tabBar()->setObjectName(QStringLiteral("SSTabInData"));
  // The pages are created without a parent; addTab gives them to the tab widget.
  QWidget* pages[3] = {new QWidget, new QWidget, new QWidget};
  tabs_->addTab(pages[0], QStringLiteral("&1额定数据与磁钢"));
  tabs_->addTab(pages[1], QStringLiteral("&2转子电枢与电刷"));
  tabs_->addTab(pages[2], QStringLiteral("&3计算参数与结果"));
  for (QWidget* watched : {static_cast<QWidget*>(tabs_), static_cast<QWidget*>(tabs_->tabBar()), pages[0], pages[1],
                           pages[2]}) {
    // Mouse tracking makes moves arrive without a pressed button, so eventFilter emits the tab
    // hint while the pointer only hovers.
    watched->setMouseTracking(true);
    watched->installEventFilter(this);
  }
  BuildNumberAndNote(pages[0]);
  BuildInputFrames(pages[0], pages[1]);
  BuildResultsTab(pages[2]);
}

QLabel* FrmShuju::TabLabel(const QString& text, QWidget* page, int left, int top) {
  auto* l = new QLabel(text, page);
  l->move(Px(left), Px(top) - kTabStrip);
  l->adjustSize();
  return l;
}

// Box looks here after the input frames; emplace keeps the first box registered under a name.
QLineEdit* FrmShuju::OwnBox(const char* name, QWidget* parent, const QRect& geometry, KeyFilterKind keys,
                            const QString& accessible) {
  auto* b = new QLineEdit(parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setGeometry(geometry);
  b->setTextMargins(1, 0, 1, 0);
  b->setAccessibleName(accessible);
  InstallKeyFilter(b, keys);
  ownBoxes_.emplace(name, b);
  return b;
}

// First tab: the number and the note above the input window's first-tab frames.
void FrmShuju::BuildNumberAndNote(QWidget* page) {
  QLabel* numberCaption = TabLabel(QStringLiteral("用户编号："), page, 360, 600);
  number_ = OwnBox("TxtBianHao", page, QRect(Px(300), Px(840) - kTabStrip, Px(855), Px(1125)), KeyFilterKind::Integer,
                   QStringLiteral("用户编号"));
  // Top-left alignment puts the number on the first line of this tall box.
  number_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  numberCaption->setBuddy(number_);
  QLabel* noteCaption = TabLabel(QStringLiteral("用户说明："), page, 3300, 600);
  note_ = new QPlainTextEdit(page);
  note_->setObjectName(QStringLiteral("TxtShuo"));
  note_->setGeometry(Px(1620), Px(840) - kTabStrip, Px(4335), Px(1155));
  note_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  note_->setFont(ChineseFont(12));
  note_->setAccessibleName(QStringLiteral("用户说明"));
  // Tab moves the focus on instead of inserting a tab character.
  note_->setTabChangesFocus(true);
  noteCaption->setBuddy(note_);
}

// First and second tabs: the input window's frames, with a hidden code label in each option frame.
void FrmShuju::BuildInputFrames(QWidget* first, QWidget* second) {
  // The frames' widgets live on the two pages; frames_ owns the InputFrames object that finds them
  // by name.
  frames_ = std::make_unique<InputFrames>(first, second, font(), 6300);
  // The grade can be typed freely, and NoInsert keeps typed text out of the list, so a record's
  // grade may be text the list does not hold.
  frames_->GradeList()->setEditable(true);
  frames_->GradeList()->setInsertPolicy(QComboBox::NoInsert);
  // Each hidden label holds its group's chosen option number as text and is bound to a record
  // field like a box.
  auto code = [](const char* name, QWidget* frame) {
    auto* l = new QLabel(frame);
    l->setObjectName(QString::fromUtf8(name));
    l->hide();
    return l;
  };
  codeShape_ = code("LblCiXing", frames_->Frame("FraCiGang"));
  codeMaterial_ = code("LblCiCai", frames_->Frame("FraCaiLiao"));
  codeSlot_ = code("LblCao", frames_->Frame("FrmZhuanzipan"));
  for (const OptionGroup& group : kOptionGroups)
    for (std::string_view name : group.options) {
      // Empty names keep index positions in a group; they still count when ReactToOption numbers
      // the options.
      if (name.empty()) continue;
      QRadioButton* option = frames_->Option(name);
      // toggled also fires for programmatic checks, so showing a record that selects an option
      // updates its code label and the dependent frames as well.
      connect(option, &QRadioButton::toggled, this, [this, option](bool on) {
        if (on) ReactToOption(option);
      });
    }
}

// Third tab: the performance fields, the title and the sheet.
void FrmShuju::BuildResultsTab(QWidget* page) {
  auto* frame1 = new QGroupBox(QStringLiteral("相关参数"), page);
  frame1->setObjectName(QStringLiteral("Frame1(1)"));
  frame1->setAccessibleName(frame1->title());
  frame1->setGeometry(Px(120), Px(420) - kTabStrip, Px(9015), Px(615));
  struct Field {
    const char* name;
    const char* caption;
    const char* accessible;
    int left, width;  // twips
    KeyFilterKind keys;
  };
  const Field fields[] = {{"Txtujb", "电刷压降", "电刷压降", 780, 555, KeyFilterKind::Decimal},
                          {"TxtBing", "V  杂散损耗", "杂散损耗", 2400, 675, KeyFilterKind::Decimal},
                          {"TxtDm", "W  绕组裸线直径", "绕组裸线直径", 4500, 675, KeyFilterKind::Decimal},
                          {"TxtWs", "mm  每线圈匝数（槽导体数的一半）", "每线圈匝数（槽导体数的一半）", 8100, 555,
                           KeyFilterKind::Integer}};
  // Each caption spans from just after the previous box to 1 pixel before its own, so every
  // caption after the first begins with the unit (V, W, mm) of the box to its left.
  int captionLeft = 1;
  for (const Field& field : fields) {
    const int boxLeft = Px(field.left);
    auto* caption = new QLabel(QString::fromUtf8(field.caption), frame1);
    caption->setGeometry(captionLeft, Px(240), boxLeft - captionLeft - 1, Px(285));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A caption a little wider than its room gets a slightly smaller face rather than losing letters.
    for (int pixels = 11; pixels >= 9 && caption->fontMetrics().horizontalAdvance(caption->text()) > caption->width();
         --pixels) {
      QFont smaller = caption->font();
      smaller.setPixelSize(pixels);
      caption->setFont(smaller);
    }
    QLineEdit* b = OwnBox(field.name, frame1, QRect(boxLeft, Px(240), Px(field.width), Px(285)), field.keys,
                          QString::fromUtf8(field.accessible));
    caption->setBuddy(b);
    // For example, after Txtujb the next caption starts at Px(780) + Px(555) + 1.
    captionLeft = boxLeft + Px(field.width) + 1;
  }
  auto* title = new QLabel(QStringLiteral("永磁直流电机  设计计算单"), page);
  title->setObjectName(QStringLiteral("LblTitle"));
  title->setFont(ChineseFont(12));
  title->move(Px(3000), Px(1320) - kTabStrip);
  title->adjustSize();
  sheet_ = new QPlainTextEdit(page);
  sheet_->setObjectName(QStringLiteral("TxtQDan"));
  sheet_->setGeometry(Px(120), Px(1680) - kTabStrip, Px(9015), Px(3075));
  sheet_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Lines of the calculation sheet stay unbroken and scroll sideways instead.
  sheet_->setLineWrapMode(QPlainTextEdit::NoWrap);
  sheet_->setAccessibleName(title->text());
  sheet_->setTabChangesFocus(true);
  title->setBuddy(sheet_);
}

void FrmShuju::BuildButtons() {
  struct ButtonRow {
    const char* name;
    const char* caption;
    int left, width;  // twips
  };
  const ButtonRow rows[] = {
      {.name = "Cmd1(0)", .caption = "第一(&Y)", .left = 120, .width = 795},
      {.name = "Cmd1(1)", .caption = "向前(&F)", .left = 900, .width = 795},
      {.name = "Cmd1(2)", .caption = "向后(&B)", .left = 1680, .width = 795},
      {.name = "Cmd1(3)", .caption = "最后(&E)", .left = 2460, .width = 795},
      {.name = "Cmd1(6)", .caption = "按条件查找(&O)", .left = 3240, .width = 1335},
      {.name = "Cmd1(4)", .caption = "添加(&T)", .left = 4560, .width = 795},
      {.name = "Command3", .caption = "保存(&S)", .left = 5340, .width = 795},
      {.name = "Cmd1(5)", .caption = "删除(&D)", .left = 6120, .width = 795},
      {.name = "Command1", .caption = "重算(&N)", .left = 6900, .width = 795},
      {.name = "Command7", .caption = "帮助(&H)", .left = 7680, .width = 795},
      {.name = "Command2", .caption = "关闭(&C)", .left = 8460, .width = 795},
  };
  // All eleven buttons share one top and height; only left and width vary.
  for (const ButtonRow& item : rows) {
    auto* button = new QPushButton(QString::fromUtf8(item.caption), this);
    button->setObjectName(QString::fromUtf8(item.name));
    button->setGeometry(Px(item.left), Px(5340), Px(item.width), Px(435));
  }
  // These connections look buttons up by the object names just set, so a name here must match one
  // in the table above.
  connect(Button("Cmd1(0)"), &QPushButton::clicked, this, &FrmShuju::MoveFirst);
  connect(Button("Cmd1(1)"), &QPushButton::clicked, this, &FrmShuju::MovePrevious);
  connect(Button("Cmd1(2)"), &QPushButton::clicked, this, &FrmShuju::MoveNext);
  connect(Button("Cmd1(3)"), &QPushButton::clicked, this, &FrmShuju::MoveLast);
  // The window only signals; its owner opens the find dialog and, for close, unloads this window.
  connect(Button("Cmd1(6)"), &QPushButton::clicked, this, &FrmShuju::findDialogRequested);
  connect(Button("Cmd1(4)"), &QPushButton::clicked, this, &FrmShuju::AddRecord);
  connect(Button("Command3"), &QPushButton::clicked, this, &FrmShuju::SaveRecord);
  connect(Button("Cmd1(5)"), &QPushButton::clicked, this, &FrmShuju::DeleteRecord);
  connect(Button("Command1"), &QPushButton::clicked, this, &FrmShuju::RecalculateFromRecord);
  connect(Button("Command7"), &QPushButton::clicked, this,
          [this] { OpenHelpFile(this, QStringLiteral("database.html")); });
  connect(Button("Command2"), &QPushButton::clicked, this, &FrmShuju::closeRequested);
}

void FrmShuju::Bind() {
  // Each store field is tried as a line edit first (frame boxes before own boxes), then as the
  // grade list, note, sheet or a code label; a field matching none stays unbound.
  for (const store::FieldInfo& field : store::kFields) {
    const QString name = QString::fromUtf8(field.control.data(), qsizetype(field.control.size()));
    if (QLineEdit* box = Box(field.control)) {
      binding_.Bind(field.control, box);
    } else if (name == QLatin1String("CmbCL")) {
      binding_.Bind(field.control, frames_->GradeList());
    } else if (name == QLatin1String("TxtShuo")) {
      binding_.Bind(field.control, note_);
    } else if (name == QLatin1String("TxtQDan")) {
      binding_.Bind(field.control, sheet_);
    } else if (QLabel* label = CodeLabel(field.control)) {
      // Code labels are written through SetCode, so a record's number also ticks the matching
      // option.
      binding_.Bind(field.control, label, [this](QLabel* l, const QString& text) { SetCode(l, text); });
    }
  }
  connect(&binding_, &RecordBinding::edited, this, [this] { model_.MarkChanged(); });
  // A user's choice of an option is an edit of the record (its code label is bound).
  for (const OptionGroup& group : kOptionGroups)
    for (std::string_view name : group.options)
      if (!name.empty()) connect(frames_->Option(name), &QRadioButton::clicked, this, [this] {
          if (!binding_.Showing()) model_.MarkChanged();
        });
}

void FrmShuju::Load(const std::filesystem::path& storePath, const store::OpenOptions& options) {
  // Defaults and the grade list are set before the open, so the controls have a state even when
  // the open fails and returns early.
  SelectOption("OptCiWa");
  SelectOption("OptTieYang");
  SelectOption("OptZhuanlx");
  frames_->FillGradeList();
  tabs_->setCurrentIndex(0);
  const store::StoreError error = model_.Open(storePath, options);
  if (!error.ok()) {
    dialogs_.Message(this, QString::fromStdString(error.message), QString(), Dialogs::Icon::Exclamation,
                     Dialogs::Buttons::Ok);
    return;
  }
  if (model_.Store().IsReadOnly()) {
    dialogs_.Message(this, QString::fromStdString(model_.Store().ReadOnlyReason()), QString(),
                     Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
  }
  model_.ShowCurrent();
}

QLineEdit* FrmShuju::Box(std::string_view name) const {
  // frames_ is still null while BuildNumberAndNote runs; then only the own boxes are searched.
  if (QLineEdit* box = frames_ ? frames_->Box(name) : nullptr) return box;
  const auto it = ownBoxes_.find(name);
  return it == ownBoxes_.end() ? nullptr : it->second;
}

// Unlike Box, these three expect the input frames to be built.
QRadioButton* FrmShuju::Option(std::string_view name) const { return frames_->Option(name); }
QComboBox* FrmShuju::GradeList() const { return frames_->GradeList(); }
QLabel* FrmShuju::WarningLabel() const { return frames_->WarningLabel(); }

// Any other name gives null, which is how Bind skips fields that are not code labels.
QLabel* FrmShuju::CodeLabel(std::string_view name) const {
  if (name == "LblCiXing") return codeShape_;
  if (name == "LblCiCai") return codeMaterial_;
  if (name == "LblCao") return codeSlot_;
  return nullptr;
}

// findChild searches all descendants by object name and gives null when none matches.
QPushButton* FrmShuju::Button(const QString& name) const { return findChild<QPushButton*>(name); }

void FrmShuju::SelectOption(std::string_view name) {
  // Checking fires toggled, which runs ReactToOption; an unknown name changes nothing.
  if (QRadioButton* option = Option(name)) option->setChecked(true);
}

// The option's number is its 1-based index in its group, empty slots included: in a group {"A",
// "", "C"}, choosing C writes "3" to the group's code label.
void FrmShuju::ReactToOption(QRadioButton* option) {
  const std::string name = option->objectName().toStdString();
  for (const OptionGroup& group : kOptionGroups)
    for (std::size_t i = 0; i < group.options.size(); ++i)
      if (!group.options[i].empty() && name == group.options[i])
        SetCode(CodeLabel(group.codeLabel), QString::number(i + 1));
  frames_->EnableForOption(name);
}

void FrmShuju::SetCode(QLabel* label, const QString& text) {
  // Unchanged text returns at once, which also ends the round trip SetCode, SelectOption, toggled,
  // ReactToOption, SetCode with the same text.
  if (!label || label->text() == text) return;
  label->setText(text);
  // Texts put in while the binding shows a record are not edits; any other change marks the record
  // changed.
  if (!binding_.Showing()) model_.MarkChanged();
  const OptionGroup* group = GroupOfLabel(label->objectName());
  if (!group) return;
  // An empty code from a record clears every option of the group.
  if (text.isEmpty()) {
    for (std::string_view name : group->options) Uncheck(name.empty() ? nullptr : Option(name));
    return;
  }
  const std::optional<double> value = ValOf(text.toStdString());
  // A text that does not read as a number stays on the label and leaves the options as they are.
  if (!value) return;
  // For example, "2" ticks options[1]; 0 or a number past the group's size ticks nothing and the
  // previous choice stays checked.
  for (std::size_t i = 0; i < group->options.size(); ++i)
    if (!group->options[i].empty() && *value == static_cast<double>(i + 1)) SelectOption(group->options[i]);
}

// The record model calls these hooks; showing and composing both go through the binding.
void FrmShuju::ShowRecord(const store::DesignRecord& record) { binding_.Show(record); }

store::DesignRecord FrmShuju::EditedRecord() const { return binding_.Compose(); }

// True only on Yes.
bool FrmShuju::AskKeepChanges() {
  return dialogs_.Message(this, QStringLiteral("记录信息要更改吗？"), QString(), Dialogs::Icon::None,
                          Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
}

void FrmShuju::ReportWriteFailure(const std::string& message) {
  // The message offers a later save: 保存 is there for it.
  Button(QStringLiteral("Command3"))->setEnabled(true);
  dialogs_.Message(this, QString::fromStdString(message), QString(), Dialogs::Icon::Exclamation,
                   Dialogs::Buttons::Ok);
}

bool FrmShuju::AskOverwriteChanged() {
  return dialogs_.Message(this,
                          QStringLiteral("这条记录在读入之后已被其他程序修改。\n"
                                         "要用窗口中的内容覆盖那些修改吗？\n"
                                         "选“否”则不保存，窗口中的内容保留。"),
                          QString(), Dialogs::Icon::Question, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
}

// Nothing changes while the store is closed, so the notice texts stay.
void FrmShuju::ShowPosition() {
  if (!model_.IsOpen()) return;
  const int count = model_.RecordCount();
  count_->setText(QStringLiteral("记录总数为：") + QString::number(count));
  // The model's position counts from 0: position 0 shows as the first record.
  position_->setText(QStringLiteral("现在为第") + QString::number(model_.Position() + 1) + QStringLiteral("笔记录"));
  for (const char* name : {"Cmd1(0)", "Cmd1(1)", "Cmd1(2)", "Cmd1(3)", "Cmd1(5)", "Cmd1(6)", "Command1"})
    Button(QString::fromUtf8(name))->setEnabled(count != 0);
  // 添加 is only enabled here, never disabled, so with no records it keeps the state it had.
  if (count != 0) Button(QStringLiteral("Cmd1(4)"))->setEnabled(true);
}

// The moves only ask the model; it shows the new record back through ShowRecord.
void FrmShuju::MoveFirst() { model_.MoveTo(store::RecordModel::Move::First); }
void FrmShuju::MovePrevious() { model_.MoveTo(store::RecordModel::Move::Previous); }
void FrmShuju::MoveNext() { model_.MoveTo(store::RecordModel::Move::Next); }
void FrmShuju::MoveLast() { model_.MoveTo(store::RecordModel::Move::Last); }

void FrmShuju::AddRecord() {
  // False when the store cannot start a record or the edits of the record being left could not be
  // written; the window then stays as it is.
  if (!model_.StartNewRecord()) return;
  // A new record is not stored yet, so delete is off and save is on until the model moves on.
  Button(QStringLiteral("Cmd1(5)"))->setEnabled(false);
  Button(QStringLiteral("Command3"))->setEnabled(true);
  tabs_->setCurrentIndex(0);
  number_->setFocus(Qt::OtherFocusReason);
}

void FrmShuju::SaveRecord() { model_.SaveRecord(); }

void FrmShuju::DeleteRecord() {
  // Needs an open store with a current record; only Yes deletes.
  if (!model_.IsOpen() || !model_.Store().HasCurrent()) return;
  const Dialogs::Answer answer = dialogs_.Message(this, QStringLiteral("删除了就无法恢复，真的要删除吗？"), QString(),
                                                  Dialogs::Icon::None, Dialogs::Buttons::YesNo);
  if (answer != Dialogs::Answer::Yes) return;
  model_.DeleteRecord();
}

// Written by field name through the binding rather than into sheet_ directly.
void FrmShuju::SetSheetText(const QString& text) { binding_.SetMultiLineText("TxtQDan", text); }

void FrmShuju::RecalculateFromRecord() {
  // Without design windows there is nothing to copy into.
  if (!designWindows_) return;
  FrmInData& input = designWindows_->ReloadInputWindow();
  // The boxes, options and grade in the design order. An option group with nothing chosen here
  // gets its recalculation fallback there, or nothing; the slot option comes before the slot texts.
  for (const DesignStep& step : DesignOrder()) {
    switch (step.kind) {
      case DesignStep::Kind::Box:
        if (QLineEdit* target = input.Box(step.box->name)) SetProgramText(target, Box(step.box->name)->text());
        break;
      case DesignStep::Kind::Options: {
        // The group's fallback applies only when no option of the group is ticked here.
        std::string_view chosen = step.group->recalcFallback;
        for (std::string_view option : step.group->options)
          if (!option.empty() && Option(option)->isChecked()) {
            chosen = option;
            break;
          }
        // With neither a ticked option nor a fallback, every option in the input window is
        // cleared.
        if (!chosen.empty()) {
          input.Option(chosen)->setChecked(true);
        } else {
          for (std::string_view option : step.group->options)
            if (!option.empty()) Uncheck(input.Option(option));
        }
        break;
      }
      case DesignStep::Kind::Grade:
        // An exact grade not in the input window's list gives index -1, which clears its
        // selection.
        input.GradeList()->setCurrentIndex(input.GradeList()->findText(GradeList()->currentText(), Qt::MatchExactly));
        break;
    }
  }
  FrmVice& vice = designWindows_->PerformanceWindow();
  for (std::string_view name : kPerformanceBoxNames)
    SetProgramText(vice.Box(name), Box(name)->text());
  designWindows_->ShowInputWindow();
  // Closing runs closeEvent, which may keep this window open if the record being left cannot be
  // written.
  close();
}

// A modal window whose transient parent is this window held the focus last: the activation is the
// return from one of this window's own dialogs, for which Activate must not run again.
bool FrmShuju::ActivationFromOwnDialog() const {
  QWindow* previous = g_previousFocus;
  if (!previous || !windowHandle()) return false;
  return previous->transientParent() == windowHandle() && previous->modality() != Qt::NonModal;
}

void FrmShuju::Activate() {
  // Save is switched off on every real activation.
  Button(QStringLiteral("Command3"))->setEnabled(false);
  // Only an open store with no complete record gets the empty notice and a new record to fill in.
  if (!model_.IsOpen() || model_.CompleteCount()) return;
  dialogs_.Message(this, QStringLiteral("数据库中没有数据，请添加数据!"), QString(), Dialogs::Icon::None,
                   Dialogs::Buttons::Ok);
  if (!model_.StartNewRecord()) return;
  Button(QStringLiteral("Command3"))->setEnabled(true);
}

bool FrmShuju::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !closing_ && !ActivationFromOwnDialog()) {
    // The base class handles the activation first; Activate runs afterwards, and the base class's
    // answer is returned.
    const bool handled = QWidget::event(event);
    Activate();
    return handled;
  }
  return QWidget::event(event);
}

void FrmShuju::closeEvent(QCloseEvent* event) {
  // A second close while one is running is accepted at once.
  if (closing_) return event->accept();
  closing_ = true;
  // An edit kept with Yes that cannot be written keeps the window open, edit and all.
  if (!model_.LeaveRecord()) {
    closing_ = false;
    return event->ignore();
  }
  // unloading is emitted before the accepted close deletes the window.
  emit unloading();
  event->accept();
}

bool FrmShuju::eventFilter(QObject* watched, QEvent* event) {
  // Every mouse move over the tabs, tab bar or pages sends the hint; no event is consumed.
  if (event->type() == QEvent::MouseMove) emit statusHint(kInputTabHint);
  return QWidget::eventFilter(watched, event);
}

}  // namespace tessavar
