/*
 * Builds the find window over the data manager and runs its four searches. The constructor lays
 * out seven check-and-value rows from kConditionRows and five buttons from kButtonRows in twips,
 * then places the window at the screen's right edge. A find button turns the ticked rows into
 * column-value pairs, fetches the manager through the stored callback and asks its record model to
 * move to the match. Read failures and no match are reported in message boxes.
 */
#include "windows/records/frm_cha_xun.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "windows/records/frm_shuju.h"
#include "store/design_record.h"
#include "store/record_model.h"
#include "store/record_store.h"
#include "windows/platform/classic_frames.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/program_folder.h"
#include "windows/platform/twips.h"

namespace tessavar {

namespace {


// One condition row: a check box whose caption is the store column and "=", and its value box.
struct ConditionRow {
  // A store column name: the caption adds "=", and Conditions() looks up the column's index by
  // this text, so it has to be a column the store knows.
  const char* column;
  int top;       // twips
  bool inFrame;  // row 5 lies on the window itself
  bool ticked;   // at each opening
};
// Indexed by row number, which is also the suffix of the Check1(n) and Text1(n) names; rows 2 and
// 6, voltage and poles, start ticked.
constexpr ConditionRow kConditionRows[FrmChaXun::kRows] = {
    {.column = "编号", .top = 300, .inFrame = true, .ticked = false},
    {.column = "电机型号", .top = 660, .inFrame = true, .ticked = false},
    {.column = "电压", .top = 1020, .inFrame = true, .ticked = true},
    {.column = "电流", .top = 1380, .inFrame = true, .ticked = false},
    {.column = "转速", .top = 1740, .inFrame = true, .ticked = false},
    {.column = "输出功率", .top = 2160, .inFrame = false, .ticked = false},
    {.column = "极数", .top = 2460, .inFrame = true, .ticked = true},
};

struct ButtonRow {
  const char* name;
  const char* caption;
  int top;  // twips
};
// The buttons stand 420 twips (28 pixels) apart; their names are what Button() looks up for the
// connections below, so a renamed button here loses its action.
constexpr ButtonRow kButtonRows[] = {
    {.name = "Cmd1(0)", .caption = "查找第一个(&Y)", .top = 3000},
    {.name = "Cmd1(1)", .caption = "查找前一个(&F)", .top = 3420},
    {.name = "Cmd1(2)", .caption = "查找后一个(&B)", .top = 3840},
    {.name = "Cmd1(3)", .caption = "查找最后一个(&E)", .top = 4260},
    {.name = "Command1", .caption = "关    闭", .top = 4680},
};

}  // namespace

FrmChaXun::FrmChaXun(Dialogs& dialogs, std::function<FrmShuju*()> manager, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), manager_(std::move(manager)) {
  setObjectName(QStringLiteral("FrmChaXun"));
  setWindowTitle(QStringLiteral("查找"));
  setAccessibleName(windowTitle());
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  QFont font = ChineseFont(9);
  font.setPixelSize(12);
  setFont(font);
  setFixedSize(Px(2010), Px(5160));

  auto* frame = new QGroupBox(QStringLiteral("查询条件"), this);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setAccessibleName(frame->title());
  frame->setGeometry(0, Px(60), Px(1935), Px(2835));
  for (int row = 0; row < kRows; ++row) {
    const ConditionRow& item = kConditionRows[row];
    // Row 5 has the window as parent, so its top counts from the window's top rather than the
    // frame's.
    QWidget* parentOfRow = item.inFrame ? static_cast<QWidget*>(frame) : this;
    auto* check = new QCheckBox(QString::fromUtf8(item.column) + QLatin1Char('='), parentOfRow);
    check->setObjectName(QStringLiteral("Check1(%1)").arg(row));
    check->setGeometry(Px(60), Px(item.top), Px(1155), Px(255));
    check->setChecked(item.ticked);
    auto* value = new QLineEdit(parentOfRow);
    value->setObjectName(QStringLiteral("Text1(%1)").arg(row));
    value->setGeometry(Px(1200), Px(item.top), Px(615), Px(270));
    value->setTextMargins(1, 0, 1, 0);
    // chopped(1) drops the trailing "=", so the value box is announced by the column name alone.
    value->setAccessibleName(check->text().chopped(1));
    checks_[row] = check;
    values_[row] = value;
  }
  // Row 5 sits on the window between rows 4 and 6 of the frame.
  checks_[5]->raise();
  values_[5]->raise();

  for (const ButtonRow& item : kButtonRows) {
    auto* button = new QPushButton(QString::fromUtf8(item.caption), this);
    button->setObjectName(QString::fromUtf8(item.name));
    button->setGeometry(Px(240), Px(item.top), Px(1515), Px(435));
  }
  connect(Button("Cmd1(0)"), &QPushButton::clicked, this, [this] { Find(FindKind::First); });
  connect(Button("Cmd1(1)"), &QPushButton::clicked, this, [this] { Find(FindKind::Previous); });
  connect(Button("Cmd1(2)"), &QPushButton::clicked, this, [this] { Find(FindKind::Next); });
  connect(Button("Cmd1(3)"), &QPushButton::clicked, this, [this] { Find(FindKind::Last); });
  connect(Button("Command1"), &QPushButton::clicked, this, &QWidget::close);
  UseClassicFrames(this);

  // At the right edge of the screen, halfway down.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // Before the window is shown, its frame geometry may not yet include the title bar, so
    // expandedTo keeps at least the fixed size. On a 1920×1080 screen with the window at 134×344
    // pixels, it goes to x = 1786, y = 368.
    const QSize outer = frameGeometry().size().expandedTo(size());
    move(area.x() + area.width() - outer.width(), area.y() + (area.height() - outer.height()) / 2);
  }
}

QPushButton* FrmChaXun::Button(const QString& name) const { return findChild<QPushButton*>(name); }

QString FrmChaXun::BuildFindCriteria() const {
  QString criteria;
  // Each ticked row is put in front of the text built so far, so the highest row comes first. With
  // rows 2 (220) and 6 (4) ticked, the loop ends with 极数='4' And 电压='220' And , and chop(5)
  // removes the last " And ".
  for (int row = 0; row < kRows; ++row)
    if (checks_[row]->isChecked())
      criteria = checks_[row]->text() + QLatin1Char('\'') + values_[row]->text() + QLatin1Char('\'') +
                 QStringLiteral(" And ") + criteria;
  if (criteria.isEmpty()) return criteria;
  criteria.chop(5);
  return criteria;
}

store::FindCriteria FrmChaXun::Conditions() const {
  store::FindCriteria conditions;
  for (int row = kRows - 1; row >= 0; --row)
    if (checks_[row]->isChecked())
      conditions.push_back({*store::ColumnIndex(kConditionRows[row].column), values_[row]->text().toStdString()});
  return conditions;
}

void FrmChaXun::Find(FindKind kind) {
  const store::FindCriteria conditions = Conditions();
  if (conditions.empty()) return;
  // manager_ may be empty. When it is, or when it gives no manager or a manager without an open
  // store, the no-match message is shown.
  FrmShuju* manager = manager_ ? manager_() : nullptr;
  const QString noMatch = QString::fromUtf8(store::kNoMatchMessage.data(), qsizetype(store::kNoMatchMessage.size()));
  if (!manager || !manager->StoreOpen()) {
    dialogs_.Message(this, noMatch, QString(), Dialogs::Icon::None, Dialogs::Buttons::Ok);
    return;
  }
  using From = store::RecordModel::FindFrom;
  // Indexed by FindKind's value, so the order here has to follow First, Previous, Next, Last in
  // the enum.
  static constexpr From kFrom[] = {From::First, From::Previous, From::Next, From::Last};
  store::RecordModel& model = manager->Model();
  using Result = store::RecordModel::FindResult;
  const Result result = model.Find(kFrom[static_cast<int>(kind)], conditions);
  if (result == Result::ReadFailed) {
    // The store could not be searched: that is no answer about the records, so it is said as such.
    dialogs_.Message(this, QStringLiteral("查找没有完成：") + QString::fromStdString(model.FindError().message),
                     QString(), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
    return;
  }
  // A failed write of the manager's pending edits has been reported; the search does not happen.
  if (result != Result::NoMatch) return;
  // The bookmark of the record that is current after the search is taken before the message box,
  // and that record is gone back to after the box is closed.
  const std::optional<store::Bookmark> mark = model.Store().GetBookmark();
  dialogs_.Message(this, noMatch, QString(), Dialogs::Icon::None, Dialogs::Buttons::Ok);
  if (mark) model.GoTo(*mark);
}

}  // namespace tessavar
