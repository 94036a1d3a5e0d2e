/*
 * Builds the main window from tables. A menu bar comes from a list of menus and items, plus a
 * calculation-model submenu; a toolbar comes from kToolButtons. The sheet area is Picture1 with
 * the text box RTxt inside, and the status bar's label shows hover hints. Items and buttons either
 * run local handlers for the sheet (open, save, font, print, PDF export, calculator, help, about)
 * or emit request signals for the workbench. The sheet's file state lives in sheetPath_,
 * sheetHasFile_ and sheetDirty_: Save falls back to SaveAs until a file exists, and closeEvent
 * asks about unsaved changes. On disk the sheet is GBK text with CR LF line ends; in the box it
 * has LF. The event filter sizes the text box and sets the hints.
 */
#include "windows/shell/mfrm.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>

#include "common/gbk_text.h"
#include "windows/painting/save_file.h"
#include "windows/platform/calculator.h"
#include "windows/platform/dialogs.h"
#include "windows/platform/help_viewer.h"
#include "windows/platform/printing.h"
#include "windows/platform/program_folder.h"
#include "windows/shell/toolbar_icons.h"
#include "windows/platform/twips.h"

namespace tessavar {

namespace {


// The open and save-as dialogs both use this filter; SaveAs adds ".txt" itself when no extension
// was typed.
const QString kTextFilter = QStringLiteral("文本文件(*.txt)");
const QString kRtxtHint = QStringLiteral(
    "这是信息区，您可以在这里简单的修改电磁设计计算单，也可以先将它保存，然后用专业的字处理软件编辑");
const QString kToolbarHint = QStringLiteral(
    "这是工具栏，用鼠标左键点击按钮，即可实现相应的功能；在按钮上停留片刻，即弹出功能简介");
const QString kStatusHint =
    QStringLiteral("这里是状态栏，会显示鼠标指针处的信息 遇到问题请按F1或<帮助>获得帮助");

// The sheet text in the box has LF line ends; on disk it has CR LF.
QString FromFileText(const std::string& utf8) {
  // Example: "a\r\nb\r\n" becomes "a\nb\n"; a lone "\r" is left as it is.
  QString text = QString::fromStdString(utf8);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// picture indexes ToolbarIcon, and key becomes the action's object name, which ToolbarClick
// dispatches on; a button with shown false is still created, only hidden.
struct ToolButton {
  const char* caption;  // nullptr: a separator
  const char* key;
  const char* tip;
  int picture;
  bool shown;
};

// Entries with a null caption are separators. The keys xinga, sheet, duan, xian, cao, ziliao and
// exita are hidden, and none of them is handled in ToolbarClick.
const ToolButton kToolButtons[] = {
    {nullptr, "", "", 0, true},
    {"打开", "opena", "打开一个文件", 1, true},
    {"保存", "savea", "保存一个文件", 2, true},
    {"字体", "fonta", "设置字体", 3, true},
    {"打印", "printa", "打印文件", 4, true},
    {nullptr, "", "", 0, true},
    {"选型", "xinga", "选型设计", 5, false},
    {"冲片", "sheet", "设计冲片", 6, false},
    {"端环", "duan", "设计端环", 7, false},
    {"绕组", "wirea", "设计绕组", 8, true},
    {"计算", "cmpa", "调用计算器", 9, true},
    {"线径", "xian", "线径换算", 10, false},
    {"槽满", "cao", "计算槽满率", 11, false},
    {"管理", "shuju", "数据管理器", 12, true},
    {"资料", "ziliao", "打开资料", 13, false},
    {nullptr, "", "", 0, true},
    {"作者", "abouta", "作者信息", 14, true},
    {"帮助", "wizarda", "显示帮助主题", 15, true},
    {nullptr, "", "", 0, true},
    {"退出", "exita", "退出本设计系统", 16, false},
};

// A toolbar button: 820 × 1111 hundredths of a millimetre at 96 dots per inch.
constexpr QSize kToolButtonSize(31, 42);

}  // namespace

// The menus exist once the constructor returns, so other code can find "MnuFile" and "mnuline" by
// object name. PlaceOnScreen runs last, once the whole window is built.
MFrm::MFrm(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("MFrm"));
  setWindowTitle(QStringLiteral("Tessavar"));
  setAccessibleName(windowTitle());
  CreateMenus();
  CreateToolbar();
  CreateSheetArea();
  CreateStatusBar();
  PlaceOnScreen();
}

void MFrm::CreateMenus() {
  struct Item {
    const char* name;
    const char* caption;  // nullptr: a separator
    // A plain key code such as Qt::Key_F5, turned into a QKeySequence below.
    int key;              // shortcut, 0 = none
    bool shown;
    void (MFrm::*action)();
  };
  struct Menu {
    const char* name;
    const char* caption;
    bool shown;
    std::vector<Item> items;
  };
  // Signals are emitted through self because these lambdas are stored in the table and later
  // called with the window.
  const auto winding = [](MFrm* self) { emit self->windingRequested(); };
  const auto manager = [](MFrm* self) { emit self->managerRequested(); };
  const Menu menus[] = {
      {"MnuFile", "文件(&F)", true,
       {{"MnuOpen", "打开(&O)", 0, true, &MFrm::Open},
        {"mnuSave", "保存(&S)", 0, true, &MFrm::Save},
        {"mnuSaveAs", "另存为(&A)", 0, true, &MFrm::SaveAs},
        {"mnuline", nullptr, 0, true, nullptr},
        {"mnufont", "设置字体(&F)", 0, true, &MFrm::ChooseFont},
        {"MnuPrint", "打印(&P)", 0, true, &MFrm::Print},
        {"MnuExportPdf", "导出为 PDF(&X)…", 0, true, &MFrm::ExportPdf},
        {"mnuline2", nullptr, 0, true, nullptr},
        {"MnuExit", "退出(&E)", 0, true, nullptr}}},
      {"mnuTool", "工具(&T)", true, {{"mnuMaterials", "材料库(&M)…", 0, true, nullptr}}},
      {"mnuDesign", "设计(&D)", true,
       {{"mnuXuanxing", "选型(&X)", 0, false, nullptr},
        {"mnuSheet", "冲片(&S)", 0, false, nullptr},
        {"mnuDuan", "端环(&O)", 0, false, nullptr},
        {"mnuWire", "绕组(&R)", Qt::Key_F5, true, nullptr},
        {"mnuCmp", "计算器(&S)", Qt::Key_F12, true, &MFrm::StartCalculator},
        {"mnuXian", "线径(&X)", 0, false, nullptr},
        {"mnuCao", "槽满率(&C)", 0, false, nullptr},
        {"mnuShuJu", "管理器(&M)", 0, true, nullptr},
        {"mnuCheck", "设计检查(&K)", Qt::Key_F6, true, nullptr},
        {"mnuLimits", "设计检查限值(&L)…", 0, true, nullptr},
        {"mnuCalibrate", "校准(&J)", 0, true, nullptr},
        {"mnuOptimize", "寻优(&O)…", 0, true, nullptr},
        {"mnuZiliao", "资料(&Z)", 0, false, nullptr}}},
      {"mnuHelp", "帮助(&H)", true,
       {{"mnuHelpC", "帮助主题(&C)", Qt::Key_F1, true, &MFrm::ShowHelp},
        {"mnuAbout", "关于作者(&A)", 0, true, &MFrm::ShowAbout}}},
  };
  // An item with a member pointer is connected to it; an item without one is matched by object
  // name below. Hidden items (mnuXuanxing and the like) get no connection at all.
  for (const Menu& entry : menus) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(entry.caption));
    menu->setObjectName(QString::fromUtf8(entry.name));
    menu->menuAction()->setObjectName(QString::fromUtf8(entry.name));
    menu->menuAction()->setVisible(entry.shown);
    for (const Item& item : entry.items) {
      // Separators are QActions too; they also get an object name and visibility.
      QAction* action = item.caption ? menu->addAction(QString::fromUtf8(item.caption)) : menu->addSeparator();
      action->setObjectName(QString::fromUtf8(item.name));
      action->setVisible(item.shown);
      if (item.key) action->setShortcut(QKeySequence(item.key));
      if (!item.shown) continue;
      const QString name = action->objectName();
      if (item.action) connect(action, &QAction::triggered, this, item.action);
      else if (name == QLatin1String("MnuExit")) connect(action, &QAction::triggered, this, &MFrm::close);
      else if (name == QLatin1String("mnuWire")) connect(action, &QAction::triggered, this, [=, this] { winding(this); });
      else if (name == QLatin1String("mnuShuJu")) connect(action, &QAction::triggered, this, [=, this] { manager(this); });
      else if (name == QLatin1String("mnuCheck")) connect(action, &QAction::triggered, this, &MFrm::checkRequested);
      else if (name == QLatin1String("mnuLimits")) connect(action, &QAction::triggered, this, &MFrm::limitsRequested);
      else if (name == QLatin1String("mnuCalibrate")) connect(action, &QAction::triggered, this, &MFrm::calibrateRequested);
      else if (name == QLatin1String("mnuMaterials")) connect(action, &QAction::triggered, this, &MFrm::materialsRequested);
      else if (name == QLatin1String("mnuOptimize")) connect(action, &QAction::triggered, this, &MFrm::optimizeRequested);
    }
    // The model submenu is added once the design menu is filled, so mnuCalibrate is already there
    // to insert before.
    if (menu->objectName() == QLatin1String("mnuDesign")) CreateModelMenu(menu);
  }
}

// 设计 → 计算模型: the classic method or the consistent model, one of them checked.
void MFrm::CreateModelMenu(QMenu* design) {
  QMenu* models = new QMenu(QStringLiteral("计算模型(&E)"), design);
  models->setObjectName(QStringLiteral("mnuModel"));
  QAction* before = nullptr;
  for (QAction* action : design->actions()) {
    // The submenu lands just above "校准(&J)". If that item is missing, before stays null and the
    // submenu is appended.
    if (action->objectName() == QLatin1String("mnuCalibrate")) before = action;
  }
  design->insertMenu(before, models);
  auto* group = new QActionGroup(models);
  // With an exclusive group, checking one model unchecks the other.
  group->setExclusive(true);
  const struct {
    const char* name;
    CalcModel model;
    const char* tip;
    const char* key;  // access key, unique in the submenu
  } choices[] = {
      {"mnuModelClassic", CalcModel::Classic, "经典方法：原有公式，结果与以往一致", "(&C)"},
      {"mnuModelConsistent", CalcModel::Consistent, "一致模型：单一转矩/反电势常数，功率平衡闭合", "(&N)"},
  };
  for (const auto& choice : choices) {
    const std::string_view label = ModelLabel(choice.model);
    QAction* action =
        models->addAction(QString::fromUtf8(label.data(), static_cast<int>(label.size())) + QString::fromUtf8(choice.key));
    action->setObjectName(QString::fromUtf8(choice.name));
    action->setCheckable(true);
    // Classic starts checked; ShowModel later brings the check in line with the workbench.
    action->setChecked(choice.model == CalcModel::Classic);
    action->setStatusTip(QString::fromUtf8(choice.tip));
    group->addAction(action);
    const CalcModel model = choice.model;
    // triggered fires only on a user choice or an explicit trigger; ShowModel's setChecked does
    // not fire it, so echoing the model back emits no modelChosen.
    connect(action, &QAction::triggered, this, [this, model] { emit modelChosen(model); });
  }
}

void MFrm::ShowModel(CalcModel model) {
  const QString name = model == CalcModel::Consistent ? QStringLiteral("mnuModelConsistent")
                                                      : QStringLiteral("mnuModelClassic");
  // The action is looked up by object name; any value other than Consistent checks Classic.
  if (QAction* action = findChild<QAction*>(name)) action->setChecked(true);
}

void MFrm::CreateToolbar() {
  toolbar_ = addToolBar(QStringLiteral("工具栏"));
  toolbar_->setObjectName(QStringLiteral("Toolbar1"));
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setIconSize(QSize(24, 23));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // The height is 720 twips converted by Px, the same unit as the 400 and 150 used further down.
  toolbar_->setFixedHeight(Px(720));
  toolbar_->setFont(ChineseFont(9));
  toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
  toolbar_->setMouseTracking(true);
  // The filter sees mouse moves over the bar so the toolbar hint can be set.
  toolbar_->installEventFilter(this);
  for (const ToolButton& button : kToolButtons) {
    QAction* action = nullptr;
    if (!button.caption) {
      action = toolbar_->addSeparator();
    } else {
      action = toolbar_->addAction(ToolbarIcon(button.picture), QString::fromUtf8(button.caption));
      action->setObjectName(QString::fromUtf8(button.key));
      action->setToolTip(QString::fromUtf8(button.tip));
      const QString key = action->objectName();
      // ToolbarClick receives a copy of the key, and the click is dispatched by it.
      connect(action, &QAction::triggered, this, [this, key] { ToolbarClick(key); });
    }
    // Separators follow shown too; all four are shown.
    action->setVisible(button.shown);
  }
  // Buttons of the classic size (31 × 42 pixels); separators stay the style's narrow gaps. The hint
  // of the toolbar also shows over its buttons.
  for (QAction* action : toolbar_->actions()) {
    QWidget* widget = toolbar_->widgetForAction(action);
    // An action without its own widget is skipped.
    if (!widget) continue;
    if (!action->isSeparator()) {
      widget->setFixedSize(kToolButtonSize);
      widget->setAccessibleDescription(action->toolTip());
    }
    widget->setMouseTracking(true);
    // Each button gets the filter as well; eventFilter matches it because its parent is toolbar_.
    widget->installEventFilter(this);
  }
}

void MFrm::CreateSheetArea() {
  picture1_ = new QWidget(this);
  picture1_->setObjectName(QStringLiteral("Picture1"));
  picture1_->setAutoFillBackground(true);
  // The dark background shows in the strip on the right that ApplyResizeRule leaves free of RTxt.
  picture1_->setBackgroundRole(QPalette::Dark);
  picture1_->installEventFilter(this);
  setCentralWidget(picture1_);
  rtxt_ = new QPlainTextEdit(picture1_);
  rtxt_->setObjectName(QStringLiteral("RTxt"));
  rtxt_->setAccessibleName(QStringLiteral("信息区"));
  rtxt_->setFont(ChineseFont(12));
  rtxt_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  rtxt_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rtxt_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The text box takes no drops itself, so a dropped file is not pasted into the sheet as text.
  rtxt_->setAcceptDrops(false);
  rtxt_->viewport()->setAcceptDrops(false);
  rtxt_->viewport()->setMouseTracking(true);
  rtxt_->viewport()->installEventFilter(this);
  // Any change sets the flag, including setPlainText by Open or SetSheetText. Open clears it right
  // after; SetSheetText does not, so a sheet put in by the program counts as unsaved.
  connect(rtxt_, &QPlainTextEdit::textChanged, this, [this] { sheetDirty_ = true; });
  rtxt_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(rtxt_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = CreateSheetMenu(this);
    // The menu deletes itself when closed, so a new one is built for each right-click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(rtxt_->viewport()->mapToGlobal(at));
  });
}

QMenu* MFrm::CreateSheetMenu(QWidget* parent) {
  QMenu* menu = rtxt_->createStandardContextMenu();
  // Reparenting keeps the menu's own window flags, so it still pops up as a menu and is not
  // embedded in the parent.
  menu->setParent(parent, menu->windowFlags());
  menu->setObjectName(QStringLiteral("RTxtMenu"));
  menu->addSeparator();
  QAction* pdf = menu->addAction(QStringLiteral("导出为 PDF(&X)…"), this, &MFrm::ExportPdf);
  pdf->setObjectName(QStringLiteral("mnuExportPdf"));
  // The item is disabled on an empty sheet, the same case in which ExportPdf does nothing.
  pdf->setEnabled(!rtxt_->document()->isEmpty());
  return menu;
}

void MFrm::CreateStatusBar() {
  statusBar()->setObjectName(QStringLiteral("SBar"));
  statusBar()->setSizeGripEnabled(true);
  // 375 twips through Px.
  statusBar()->setMinimumHeight(Px(375));
  statusBar()->setMouseTracking(true);
  statusBar()->installEventFilter(this);
  sbar_ = new QLabel(QStringLiteral("欢迎使用TessavarCAD系统[版本1.00]"));
  sbar_->setObjectName(QStringLiteral("SBarText"));
  sbar_->setFont(ChineseFont(9));
  // Stretch 1 lets the label take the width the bar has to spare.
  statusBar()->addWidget(sbar_, 1);
  // The text panel covers nearly all of the bar: its hint shows over the text too.
  for (QWidget* part : statusBar()->findChildren<QWidget*>()) {
    part->setMouseTracking(true);
    part->installEventFilter(this);
  }
}

void MFrm::PlaceOnScreen() {
  // The whole screen width, and its height less 400 twips for the panel below.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.topLeft());
    // The 200-pixel floor keeps a usable height when the screen is smaller than the panel
    // allowance.
    resize(area.width(), std::max(200, area.height() - Px(400)));
  }
}

void MFrm::ApplyResizeRule() {
  // RTxt fills the sheet area but for a narrow strip on the right; a window too small for it keeps
  // the text area as it was.
  const int width = std::min(frameGeometry().width() - Px(150), picture1_->width());
  const int height = picture1_->height();
  if (width < 0 || height < 0) return;
  rtxt_->setGeometry(0, 0, width, height);
}

QString MFrm::Hint() const { return sbar_->text(); }

void MFrm::SetHint(const QString& hint) { sbar_->setText(hint); }

// sheetDirty_ is not reset here; see the textChanged connection.
void MFrm::SetSheetText(const QString& text) { rtxt_->setPlainText(text); }

void MFrm::ToolbarClick(const QString& key) {
  // Each key is matched to its handler by name; the menu items reach the same handlers through
  // their member pointers.
  if (key == QLatin1String("opena")) Open();
  else if (key == QLatin1String("savea")) Save();
  else if (key == QLatin1String("fonta")) ChooseFont();
  else if (key == QLatin1String("printa")) Print();
  else if (key == QLatin1String("wirea")) emit windingRequested();
  else if (key == QLatin1String("cmpa")) StartCalculator();
  else if (key == QLatin1String("shuju")) emit managerRequested();
  else if (key == QLatin1String("wizarda")) ShowHelp();
  else if (key == QLatin1String("abouta")) ShowAbout();
  // "xinga", "sheet", "duan", "xian", "cao" have no action; any other key does nothing.
}

void MFrm::Open() {
  const QString name = dialogs_.OpenFileName(this, QStringLiteral("打开"), kTextFilter);
  if (name.isEmpty()) return;
  // The file is read as GBK into UTF-8. A read failure returns silently, and the previous sheet
  // and path stay.
  const std::optional<std::string> text = ReadGbkFile(QFile::encodeName(name).toStdString());
  if (!text) return;
  sheetPath_ = name;
  // setPlainText sets sheetDirty_ through textChanged, so the flag must be cleared after it and
  // not before.
  rtxt_->setPlainText(FromFileText(*text));
  sheetDirty_ = false;
  sheetHasFile_ = true;
}

void MFrm::Save() {
  // Without a file the save becomes a save-as, and that refuses an empty sheet.
  if (!sheetHasFile_) {
    SaveAs();
    return;
  }
  // A failed write, or a refused GBK question, leaves the sheet marked changed.
  if (WriteSheet(sheetPath_)) sheetDirty_ = false;
}

void MFrm::SaveAs() {
  // An empty sheet is never written.
  if (rtxt_->document()->isEmpty()) return;
  const QString name =
      dialogs_.SaveFileName(this, QStringLiteral("另存为"), kTextFilter, QStringLiteral("电机数据"));
  if (name.isEmpty()) return;
  // The filter's extension when none was typed.
  sheetPath_ = QFileInfo(name).suffix().isEmpty() && !name.endsWith(QLatin1Char('.')) ? name + QStringLiteral(".txt")
                                                                                        : name;
  if (!WriteSheet(sheetPath_)) return;
  sheetDirty_ = false;
  sheetHasFile_ = true;
}

bool MFrm::WriteSheet(const QString& path) {
  QString text = rtxt_->toPlainText();
  // Example: "a\nb" becomes "a\r\nb", and the next line makes it "a\r\nb\r\n".
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  text += QStringLiteral("\r\n");
  const std::string utf8 = text.toStdString();
  // Only the first character GBK cannot hold is taken from this conversion; WriteGbkFileAtomic is
  // given the UTF-8 text.
  const GbkEncoding encoded = Utf8ToGbk(utf8);
  if (!encoded.firstUnencodable.empty()) {
    // GBK cannot hold every character: say which, and let the user keep the file as it is.
    const QString message =
        QStringLiteral("文本中的字符“%1”等无法以GBK编码保存，保存后将变为“?”。\n仍要保存吗?")
            .arg(QString::fromStdString(encoded.firstUnencodable));
    if (dialogs_.Message(this, message, QString(), Dialogs::Icon::Exclamation, Dialogs::Buttons::YesNo) !=
        Dialogs::Answer::Yes)
      return false;
  }
  return WriteGbkFileAtomic(QFile::encodeName(path).toStdString(), utf8);
}

void MFrm::ChooseFont() {
  // Not preset from the text's font; a cancelled dialog changes nothing.
  const std::optional<QFont> font = dialogs_.ChooseFont(this, QFont());
  if (!font) return;
  rtxt_->setFont(*font);
}

void MFrm::Print() {
  // An empty sheet prints nothing, and no printer check is made for it.
  if (rtxt_->document()->isEmpty()) return;
  if (!printing::HasPrinter()) {
    // Nothing to print on: say so and offer the sheet as a PDF file instead.
    if (dialogs_.Message(this,
                         QStringLiteral("没有找到可用的打印机，无法打印。\n"
                                        "可以把计算单导出为 PDF 文件（“文件”菜单中的“导出为 PDF…”）。\n"
                                        "现在导出为 PDF 吗?"),
                         QString(), Dialogs::Icon::Exclamation, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes)
      ExportPdf();
    return;
  }
  // The sheet is printed in the box's current font.
  printing::PrintText(rtxt_->font(), rtxt_->toPlainText());
}

void MFrm::ExportPdf() {
  // An empty sheet exports nothing, and no file dialog opens.
  if (rtxt_->document()->isEmpty()) return;
  QString path = dialogs_.SaveFileName(this, QStringLiteral("导出为 PDF"), QStringLiteral("PDF 文件(*.pdf)"),
                                       QStringLiteral("电机数据.pdf"));
  if (path.isEmpty()) return;
  // Example: "calc" becomes "calc.pdf".
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
  // The document as printing lays it out; built in memory so that the file is replaced only whole.
  QByteArray bytes;
  {
    // The block closes the writer and the buffer before bytes is checked below.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("Tessavar"));
    pdf.setTitle(QStringLiteral("电磁设计计算单"));
    QTextDocument document;
    QFont font = rtxt_->font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    document.setDefaultFont(font);
    // A final newline is added to the text the box holds.
    document.setPlainText(rtxt_->toPlainText() + QLatin1Char('\n'));
    document.print(&pdf);
  }
  // Empty bytes give a fixed reason. Otherwise SaveFileAtomically's reason is used, where an empty
  // reason means the file was written.
  const QString reason = bytes.isEmpty() ? QStringLiteral("PDF 生成失败。") : SaveFileAtomically(path, bytes);
  if (reason.isEmpty()) return;
  dialogs_.Message(this, QStringLiteral("无法保存文件“%1”：\n%2").arg(QDir::toNativeSeparators(path), reason),
                   QStringLiteral("错误"), Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok);
}

void MFrm::StartCalculator() {
  // When no calculator could be started, a message says so.
  if (tessavar::StartCalculator()) return;
  dialogs_.Message(this, MissingCalculatorMessage(), QString(), Dialogs::Icon::None, Dialogs::Buttons::Ok);
}

void MFrm::ShowHelp() { OpenHelpFile(this, QStringLiteral("index.html")); }

void MFrm::ShowAbout() {
  dialogs_.Message(this,
                   QStringLiteral("Tessavar 永磁直流电动机设计计算系统\n版本 1.00\n\n"
                                  "小功率永磁有刷直流电动机的电磁设计与性能校验。"),
                   QStringLiteral("关于 Tessavar"), Dialogs::Icon::Information, Dialogs::Buttons::Ok);
}

void MFrm::closeEvent(QCloseEvent* event) {
  // ending_ is set once a close is accepted, so a later close goes through without any question.
  if (ending_) {
    event->accept();
    return;
  }
  if (dialogs_.Message(this, QStringLiteral("    谢谢您的使用！！真的要关闭程序吗?"), QString(), Dialogs::Icon::None,
                       Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
    event->ignore();
    return;
  }
  // The question is asked only for a changed sheet that is not empty, and its wording depends on
  // whether a file exists. Save may turn into a save-as; a No, or a failed save, does not stop the
  // close.
  if (!rtxt_->document()->isEmpty() && sheetDirty_) {
    const QString question =
        sheetHasFile_ ? QStringLiteral("保存所作的修改吗?") : QStringLiteral("文件未保存,是否存盘?");
    if (dialogs_.Message(this, question, QString(), Dialogs::Icon::None, Dialogs::Buttons::YesNo) ==
        Dialogs::Answer::Yes)
      Save();
  }
  // closeFiles_ runs first when it is set, then the temporary files are removed.
  if (closeFiles_) closeFiles_();
  DeleteTemporaryFiles();
  ending_ = true;
  event->accept();
  // The window does not quit the program by closing, since main turns off quit-on-last-window;
  // main queues ended() to QApplication::quit instead.
  emit ended();
}

void MFrm::DeleteTemporaryFiles() {
  // In the current folder; the first file that cannot be deleted ends the deletions.
  if (!QFile::remove(QStringLiteral("vokt1.tmp"))) return;
  QFile::remove(QStringLiteral("vokt2.tmp"));
}

bool MFrm::eventFilter(QObject* watched, QEvent* event) {
  // Each resize of Picture1 reruns the rule, so RTxt follows the window.
  if (watched == picture1_ && event->type() == QEvent::Resize) ApplyResizeRule();
  if (event->type() == QEvent::MouseMove) {
    // The hint depends on the watched object: the text viewport, the toolbar or one of its
    // buttons, or the status bar or one of its parts.
    if (watched == rtxt_->viewport()) SetHint(kRtxtHint);
    else if (watched == toolbar_ || watched->parent() == toolbar_) SetHint(kToolbarHint);
    else if (watched == statusBar() || watched->parent() == statusBar()) SetHint(kStatusHint);
  }
  // No event is consumed here; each one goes on to the base class.
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace tessavar
