#include "windows/records/frm_cha_xun.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "windows/records/frm_shuju.h"
#include "store/record_store.h"
#include "windows/platform/classic_frames.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/program_folder.h"
#include "windows/platform/twips.h"

namespace tessavar {

namespace {


struct RowSpec {
  const char* caption;
  int top;          // twips
  bool inFrame;     // row 5 lies on the window itself
  bool ticked;      // at each opening
};
constexpr RowSpec kRowSpecs[FrmChaXun::kRows] = {
    {"编号=", 300, true, false},      {"电机型号=", 660, true, false}, {"电压=", 1020, true, true},
    {"电流=", 1380, true, false},     {"转速=", 1740, true, false},    {"输出功率=", 2160, false, false},
    {"极数=", 2460, true, true},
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
    const RowSpec& item = kRowSpecs[row];
    QWidget* parentOfRow = item.inFrame ? static_cast<QWidget*>(frame) : this;
    auto* check = new QCheckBox(QString::fromUtf8(item.caption), parentOfRow);
    check->setObjectName(QStringLiteral("Check1(%1)").arg(row));
    check->setGeometry(Px(60), Px(item.top), Px(1155), Px(255));
    check->setChecked(item.ticked);
    auto* value = new QLineEdit(parentOfRow);
    value->setObjectName(QStringLiteral("Text1(%1)").arg(row));
    value->setGeometry(Px(1200), Px(item.top), Px(615), Px(270));
    value->setTextMargins(1, 0, 1, 0);
    value->setAccessibleName(check->text().chopped(1));
    checks_[row] = check;
    values_[row] = value;
  }
  // Row 5 sits on the window between rows 4 and 6 of the frame.
  checks_[5]->raise();
  values_[5]->raise();

  struct ButtonSpec {
    const char* name;
    const char* caption;
    int top;
  };
  const ButtonSpec buttons[] = {{"Cmd1(0)", "查找第一个(&Y)", 3000}, {"Cmd1(1)", "查找前一个(&F)", 3420},
                                {"Cmd1(2)", "查找后一个(&B)", 3840}, {"Cmd1(3)", "查找最后一个(&E)", 4260},
                                {"Command1", "关    闭", 4680}};
  for (const ButtonSpec& item : buttons) {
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
    const QSize outer = frameGeometry().size().expandedTo(size());
    move(area.x() + area.width() - outer.width(), area.y() + (area.height() - outer.height()) / 2);
  }
}

QPushButton* FrmChaXun::Button(const QString& name) const { return findChild<QPushButton*>(name); }

QString FrmChaXun::BuildFindCriteria() const {
  QString criteria;
  for (int row = 0; row < kRows; ++row)
    if (checks_[row]->isChecked())
      criteria = checks_[row]->text() + QLatin1Char('\'') + values_[row]->text() + QLatin1Char('\'') +
                 QStringLiteral(" And ") + criteria;
  if (criteria.isEmpty()) return criteria;
  criteria.chop(5);
  return criteria;
}

void FrmChaXun::Find(FindKind kind) {
  const QString criteria = BuildFindCriteria();
  if (criteria.isEmpty()) return;
  FrmShuju* manager = manager_ ? manager_() : nullptr;
  const QString noMatch = QString::fromUtf8(store::kNoMatchMessage.data(), qsizetype(store::kNoMatchMessage.size()));
  if (!manager || !manager->StoreOpen()) {
    dialogs_.Message(this, noMatch, QString(), Dialogs::Icon::None, Dialogs::Buttons::Ok);
    return;
  }
  store::DesignRecordStore& store = manager->Store();
  manager->WritePendingEdits();
  const std::string text = criteria.toStdString();
  switch (kind) {
    case FindKind::First: store.FindFirst(text); break;
    case FindKind::Previous: store.FindPrevious(text); break;
    case FindKind::Next: store.FindNext(text); break;
    case FindKind::Last: store.FindLast(text); break;
  }
  if (!store.NoMatch()) {
    manager->ShowCurrentRecord();
    return;
  }
  const std::optional<store::Bookmark> mark = store.GetBookmark();
  dialogs_.Message(this, noMatch, QString(), Dialogs::Icon::None, Dialogs::Buttons::Ok);
  if (mark && !store.SetBookmark(*mark)) manager->ShowCurrentRecord();
}

}  // namespace tessavar
