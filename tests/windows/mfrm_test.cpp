// The main window: menus and toolbar, the sheet-text file commands and their flags, and the
// closing sequence with its two questions and the temporary files.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cctype>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QMenu>
#include <QMessageBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <optional>

#include "common/gbk_text.h"
#include "windows/platform/calculator.h"
#include "windows/platform/printing.h"
#include "windows/platform/program_folder.h"
#include "tests/doubles/scripted_dialogs.h"
#include "windows/shell/mfrm.h"

namespace tessavar {
namespace {

using Answer = Dialogs::Answer;

// Returns the marker text "<missing>" when the file can't be opened, so a byte comparison with
// expected content fails visibly instead of matching an empty array.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

// A failed open records a fatal failure and returns only from this helper; the calling test keeps
// running, and its later byte checks are what fail.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Runs in a fresh current folder, where the temporary sheet files live.
class MFrmTest : public ::testing::Test {
 protected:
  // Moves the current folder into the fresh temporary folder, so files the window names without a
  // folder (such as vokt1.tmp and vokt2.tmp) are created and deleted there; the old folder is kept
  // for TearDown.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
  }
  // Puts back the previous current folder and sets an empty print file target, so a PDF target set
  // by one test does not carry over to the next.
  void TearDown() override {
    QDir::setCurrent(previous);
    printing::SetFileTarget(QString());
  }
  QString Path(const char* name) const { return folder.filePath(name); }
  QString Text() const { return window.RTxt()->toPlainText(); }

  // Members are built in declaration order, so dialogs exists before window takes it in its
  // constructor, and window is destroyed first.
  QTemporaryDir folder;
  QString previous;
  ScriptedDialogs dialogs;
  MFrm window{dialogs};
};

// Every named action must exist. Its visibility must match the table, and its shortcut must match
// too, where an empty QKeySequence means no shortcut at all.
TEST_F(MFrmTest, MenusWithHiddenItemsAndShortcuts) {
  struct Item {
    const char* name;
    bool shown;
    QKeySequence shortcut;
  };
  const Item items[] = {
      {"MnuOpen", true, {}},        {"mnuSave", true, {}},          {"mnuSaveAs", true, {}},
      {"mnufont", true, {}},        {"MnuPrint", true, {}},         {"MnuExit", true, {}},
      {"mnuXuanxing", false, {}},   {"mnuSheet", false, {}},        {"mnuDuan", false, {}},
      {"mnuWire", true, Qt::Key_F5}, {"mnuCmp", true, Qt::Key_F12}, {"mnuXian", false, {}},
      {"mnuCao", false, {}},        {"mnuShuJu", true, {}},         {"mnuZiliao", false, {}},
      {"mnuCheck", true, Qt::Key_F6}, {"mnuLimits", true, {}},
      {"mnuHelpC", true, Qt::Key_F1}, {"mnuAbout", true, {}},
  };
  for (const Item& item : items) {
    auto* action = window.findChild<QAction*>(item.name);
    ASSERT_NE(action, nullptr) << item.name;
    EXPECT_EQ(action->isVisible(), item.shown) << item.name;
    EXPECT_EQ(action->shortcut(), item.shortcut) << item.name;
  }
  QStringList shownMenus;
  // Only the top-level menus that are visible are collected, in menu bar order; the tool menu must
  // still exist as an object.
  for (QAction* menu : window.menuBar()->actions())
    if (menu->isVisible()) shownMenus << menu->text();
  EXPECT_EQ(shownMenus, QStringList({"文件(&F)", "工具(&T)", "设计(&D)", "帮助(&H)"}));
  ASSERT_NE(window.findChild<QMenu*>("mnuTool"), nullptr);
  // The tool menu holds the materials library.
  auto* materials = window.findChild<QAction*>("mnuMaterials");
  ASSERT_NE(materials, nullptr);
  EXPECT_EQ(materials->text(), "材料库(&M)…");
  // The spy counts emissions of materialsRequested, so one trigger must produce exactly one
  // emission.
  QSignalSpy requested(&window, &MFrm::materialsRequested);
  materials->trigger();
  EXPECT_EQ(requested.count(), 1);
}

// Menus and message boxes are drawn in the face of the windows (one Chinese face for the program).
TEST_F(MFrmTest, MenusAndMessageBoxesUseTheWindowsFace) {
  // The message box has no parent, so the face it reports comes from a program-wide setting and
  // not from the window; its point size must also be 9.
  const QString face = ChineseFont(9).family();
  EXPECT_EQ(window.menuBar()->font().family(), face);
  auto* file = window.findChild<QMenu*>("MnuFile");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->font().family(), face);
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("标题"), QStringLiteral("文字"));
  EXPECT_EQ(box.font().family(), face);
  EXPECT_EQ(box.font().pointSizeF(), 9.0);
}

TEST_F(MFrmTest, ToolbarShowsNineButtonsWithCaptionsAndTips) {
  QStringList captions, tips, hidden;
  // Separators are skipped. Every other action must have an icon, hidden or not; visible ones give
  // captions and tips in toolbar order, and hidden ones are listed by object name.
  for (QAction* action : window.Toolbar()->actions()) {
    if (action->isSeparator()) continue;
    EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    if (action->isVisible()) {
      captions << action->text();
      tips << action->toolTip();
    } else {
      hidden << action->objectName();
    }
  }
  EXPECT_EQ(captions, QStringList({"打开", "保存", "字体", "打印", "绕组", "计算", "管理", "作者", "帮助"}));
  EXPECT_EQ(tips, QStringList({"打开一个文件", "保存一个文件", "设置字体", "打印文件", "设计绕组", "调用计算器",
                               "数据管理器", "作者信息", "显示帮助主题"}));
  EXPECT_EQ(hidden, QStringList({"xinga", "sheet", "duan", "xian", "cao", "ziliao", "exita"}));
  EXPECT_EQ(window.Toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  EXPECT_EQ(window.Hint(), "欢迎使用TessavarCAD系统[版本1.00]");
}

// Sizes as the classic toolbar had them, and the hints of toolbar and status bar wherever the mouse
// is over them, buttons and text panel included.
TEST_F(MFrmTest, ToolbarAndStatusBarSizesAndHints) {
  // The window is shown so the toolbar lays out its widgets and the sizes read below are real
  // ones.
  window.show();
  QToolBar* toolbar = window.Toolbar();
  EXPECT_EQ(toolbar->height(), 48);
  int separators = 0;
  for (QAction* action : toolbar->actions()) {
    QWidget* widget = toolbar->widgetForAction(action);
    // Hidden actions and actions without a widget are left out of the size and separator counts.
    if (!action->isVisible() || !widget) continue;
    if (action->isSeparator()) {
      ++separators;
      EXPECT_LE(widget->width(), 10) << "separator";
    } else {
      EXPECT_EQ(widget->size(), QSize(31, 42)) << action->text().toStdString();
    }
  }
  EXPECT_EQ(separators, 4);
  // Builds a mouse move at the widget's centre and delivers it with sendEvent, so the hint is set
  // before the next line reads it.
  const auto moveOver = [](QWidget* widget) {
    QMouseEvent move(QEvent::MouseMove, QPointF(widget->width() / 2, widget->height() / 2),
                     widget->mapToGlobal(QPointF(widget->width() / 2, widget->height() / 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
  };
  const QString toolbarHint =
      "这是工具栏，用鼠标左键点击按钮，即可实现相应的功能；在按钮上停留片刻，即弹出功能简介";
  const QString statusHint = "这里是状态栏，会显示鼠标指针处的信息 遇到问题请按F1或<帮助>获得帮助";
  for (const char* key : {"opena", "cmpa"}) {
    // The hint is cleared first, so the check proves that the move itself set the toolbar hint.
    window.SetHint(QString());
    moveOver(toolbar->widgetForAction(window.findChild<QAction*>(key)));
    EXPECT_EQ(window.Hint(), toolbarHint) << key;
  }
  auto* text = window.findChild<QLabel*>("SBarText");
  ASSERT_NE(text, nullptr);
  // The status bar's text panel must take more than half of the status bar's width.
  EXPECT_GT(text->width(), window.statusBar()->width() / 2);
  moveOver(text);
  EXPECT_EQ(window.Hint(), statusHint);
}

TEST_F(MFrmTest, UnknownToolbarKeysDoNothing) {
  // Hidden buttons' keys, a key that differs only in case, and the empty key must all be ignored
  // without opening any dialog.
  for (const char* key : {"ziliao", "exita", "xinga", "OPENA", ""}) window.ToolbarClick(key);
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MFrmTest, EditingSetsDirty) {
  EXPECT_FALSE(window.sheetDirty());
  window.RTxt()->insertPlainText("x");
  EXPECT_TRUE(window.sheetDirty());
}

// Opening decodes GBK and turns CRLF into \n, and saving writes CRLF plus one extra line end. In
// the second cycle, the file ends in "\r\n", which is read back as a trailing \n; that newline is
// saved as "\r\n", and one more "\r\n" is added.
TEST_F(MFrmTest, OpenThenSaveAddsOneLineEndEachCycle) {
  WriteBytes(Path("a.txt"), "\xb5\xe7\xbb\xfa\r\nline 2");  // 电机 in GBK
  dialogs.fileNames = {Path("a.txt")};
  window.Open();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].filter, "文本文件(*.txt)");
  EXPECT_EQ(Text(), "电机\nline 2");
  EXPECT_TRUE(window.sheetHasFile());
  EXPECT_FALSE(window.sheetDirty());
  EXPECT_EQ(window.sheetPath(), Path("a.txt"));
  window.Save();
  EXPECT_EQ(ReadBytes(Path("a.txt")), QByteArray("\xb5\xe7\xbb\xfa\r\nline 2\r\n"));
  dialogs.fileNames = {Path("a.txt")};
  window.Open();
  window.Save();
  EXPECT_EQ(ReadBytes(Path("a.txt")), QByteArray("\xb5\xe7\xbb\xfa\r\nline 2\r\n\r\n"));
}

// With no scripted file names, the first Open is cancelled. The second Open names a missing file.
// Neither one replaces the text, clears the dirty flag set by SetSheetText, or records a file.
TEST_F(MFrmTest, CancelledOrUnreadableOpenChangesNothing) {
  window.SetSheetText("sheet");
  window.Open();  // cancelled
  dialogs.fileNames = {Path("missing.txt")};
  window.Open();  // unreadable
  EXPECT_EQ(Text(), "sheet");
  EXPECT_TRUE(window.sheetDirty());
  EXPECT_FALSE(window.sheetHasFile());
  EXPECT_TRUE(window.sheetPath().isEmpty());
}

// An empty file opens as empty text, and saving it still writes the single trailing line end.
TEST_F(MFrmTest, SaveWithFileAndEmptyTextWritesOnlyALineEnd) {
  WriteBytes(Path("b.txt"), "");
  dialogs.fileNames = {Path("b.txt")};
  window.Open();
  window.Save();
  EXPECT_EQ(ReadBytes(Path("b.txt")), QByteArray("\r\n"));
}

// SaveAs on empty text returns before any dialog. Save without a file falls through to Save As
// with the default name, and here it is cancelled because no file names are scripted.
TEST_F(MFrmTest, SaveAsFlags) {
  window.SaveAs();  // empty text: no dialog
  EXPECT_TRUE(dialogs.calls.empty());

  window.SetSheetText("sheet");
  window.Save();  // no file yet: Save As, cancelled
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::SaveFile);
  EXPECT_EQ(dialogs.calls[0].defaultName, "电机数据");
  EXPECT_TRUE(window.sheetDirty());
  EXPECT_FALSE(window.sheetHasFile());

  dialogs.fileNames = {Path("c.txt")};
  window.SaveAs();
  EXPECT_EQ(ReadBytes(Path("c.txt")), QByteArray("sheet\r\n"));
  EXPECT_FALSE(window.sheetDirty());
  EXPECT_TRUE(window.sheetHasFile());
  EXPECT_EQ(window.sheetPath(), Path("c.txt"));

  // A name typed without extension gets the filter's.
  dialogs.fileNames = {Path("plain")};
  window.SaveAs();
  EXPECT_EQ(ReadBytes(Path("plain.txt")), QByteArray("sheet\r\n"));
  EXPECT_EQ(window.sheetPath(), Path("plain.txt"));
  EXPECT_FALSE(QFile::exists(Path("plain")));

  // A failed write keeps the flags but takes the new name.
  window.RTxt()->appendPlainText("more");
  // The folder does not exist, so the write fails. The dirty flag stays set, but the sheet path
  // still switches to the new name.
  dialogs.fileNames = {Path("no-such-folder/d.txt")};
  window.SaveAs();
  EXPECT_TRUE(window.sheetDirty());
  EXPECT_EQ(window.sheetPath(), Path("no-such-folder/d.txt"));
}

// The first SaveAs warns once, naming the character GBK cannot hold; answering No writes nothing
// and leaves the sheet dirty. The second SaveAs gets Yes, so the characters GBK can hold are
// written and the emoji becomes "?".
TEST_F(MFrmTest, CharactersGbkCannotHoldAreNamedBeforeSaving) {
  window.SetSheetText("转矩 \xF0\x9F\x98\x80 ok");  // an emoji
  dialogs.fileNames = {Path("e.txt"), Path("e.txt")};
  dialogs.answers = {Answer::No, Answer::Yes};
  window.SaveAs();
  ASSERT_EQ(dialogs.MessageTexts().size(), 1);
  EXPECT_TRUE(dialogs.MessageTexts()[0].contains("\xF0\x9F\x98\x80"));
  EXPECT_EQ(dialogs.calls.back().icon, Dialogs::Icon::Exclamation);
  EXPECT_FALSE(QFile::exists(Path("e.txt")));
  EXPECT_TRUE(window.sheetDirty());
  window.SaveAs();
  EXPECT_EQ(ReadBytes(Path("e.txt")), QByteArray("\xd7\xaa\xbe\xd8 ? ok\r\n"));
  EXPECT_FALSE(window.sheetDirty());
}

// With no scripted font, the dialog counts as cancelled and the font stays as it was. The
// toolbar's "fonta" key opens the same dialog and applies the chosen size and weight.
TEST_F(MFrmTest, FontDialog) {
  const QFont before = window.RTxt()->font();
  window.ChooseFont();  // cancelled
  EXPECT_EQ(window.RTxt()->font(), before);
  QFont chosen("DejaVu Sans", 15);
  chosen.setBold(true);
  dialogs.fonts = {chosen};
  window.ToolbarClick("fonta");
  EXPECT_EQ(window.RTxt()->font().pointSize(), 15);
  EXPECT_TRUE(window.RTxt()->font().bold());
}

// The file target sends printing to a PDF file. With empty text, Print produces no file; once
// there is text, the toolbar key writes a non-empty one.
TEST_F(MFrmTest, PrintingEmptyTextDoesNothing) {
  printing::SetFileTarget(Path("out.pdf"));
  window.Print();
  EXPECT_FALSE(QFile::exists(Path("out.pdf")));
  window.SetSheetText("电磁设计计算单");
  window.ToolbarClick("printa");
  EXPECT_GT(QFile(Path("out.pdf")).size(), 0);
}

TEST_F(MFrmTest, MissingCalculatorSaysSo) {
  // PATH is pointed at the empty temporary folder so that no calculator can be found. It is put
  // back right after the click, before any assertion can end the test.
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", folder.path().toLocal8Bit());
  window.ToolbarClick("cmpa");
  qputenv("PATH", path);
  ASSERT_EQ(dialogs.MessageTexts().size(), 1);
  // Every program looked for is named, and so is a Debian package to install.
  for (const QString& program : CalculatorPrograms())
    EXPECT_TRUE(dialogs.MessageTexts()[0].contains(program)) << program.toStdString();
  EXPECT_TRUE(dialogs.MessageTexts()[0].contains("sudo apt install gnome-calculator"));
  EXPECT_TRUE(dialogs.MessageTexts()[0].contains("x11-apps"));
  EXPECT_EQ(dialogs.calls[0].title, "Tessavar");
}

TEST_F(MFrmTest, PrintingWithoutPrinterSaysSoAndOffersThePdf) {
  // This test only makes sense without a printer, so it is skipped on machines that have one.
  if (printing::HasPrinter()) GTEST_SKIP() << "this machine has a default printer";
  window.SetSheetText("电磁设计计算单");
  window.Print();  // answered No
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_TRUE(dialogs.calls[0].text.contains("没有找到可用的打印机"));
  dialogs.answers = {Answer::Yes};
  dialogs.fileNames = {Path("sheet")};
  window.findChild<QAction*>("MnuPrint")->trigger();
  // The calls are: the first refusal message, the second message (answered Yes), and then the save
  // dialog. The bare name "sheet" is written as sheet.pdf.
  ASSERT_EQ(dialogs.calls.size(), 3u);
  EXPECT_EQ(dialogs.calls[2].kind, ScriptedDialogs::Kind::SaveFile);
  EXPECT_TRUE(ReadBytes(Path("sheet.pdf")).startsWith("%PDF"));
}

TEST_F(MFrmTest, FileMenuOffersThePdfExport) {
  QAction* pdf = window.findChild<QAction*>("MnuExportPdf");
  ASSERT_NE(pdf, nullptr);
  // The main file menu's export item uses object name "MnuExportPdf", and triggering it writes a
  // PDF to the scripted name.
  EXPECT_EQ(pdf->text(), "导出为 PDF(&X)…");
  window.SetSheetText("x");
  dialogs.fileNames = {Path("m.pdf")};
  pdf->trigger();
  EXPECT_TRUE(ReadBytes(Path("m.pdf")).startsWith("%PDF"));
}

// The closing sequence: the answers given, the questions asked, and whether the program ended.
struct ClosingCase {
  const char* label;
  // When set, SetSheetText gives the window text with no file behind it, and leaves it dirty.
  bool sheetShown;  // the design sheet was shown (text, no file)
  bool openedAndEdited;
  // Answers are consumed in order, one per question the close asks.
  std::vector<Answer> answers;
  // The message texts expected, in the order they are asked.
  QStringList questions;
  // Whether closing ends the program. When it does, ended fires once, the close-files callback
  // runs, both temporary files are deleted and the window hides.
  bool ends;
};
// Named by its label in test listings.
void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.label; }


// Joins the fixture's temporary current folder and scripted dialogs to a ClosingCase parameter.
class ClosingTest : public MFrmTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingTest, QuestionsAndTemporaryFiles) {
  const ClosingCase& c = GetParam();
  // The two temporary files are created in the fixture's current folder, so their deletion at
  // close can be checked.
  WriteBytes(Path("vokt1.tmp"), "sheet");
  WriteBytes(Path("vokt2.tmp"), "points");
  WriteBytes(Path("f.txt"), "old");
  if (c.sheetShown) window.SetSheetText("sheet");
  if (c.openedAndEdited) {
    dialogs.fileNames = {Path("f.txt")};
    window.Open();
    window.RTxt()->appendPlainText("new");
  }
  // Calls from the setup (the Open dialog) are cleared, so only the closing questions are
  // compared.
  dialogs.calls.clear();
  dialogs.answers.assign(c.answers.begin(), c.answers.end());
  bool filesClosed = false;
  window.SetCloseFiles([&] { filesClosed = true; });
  int ended = 0;
  QObject::connect(&window, &MFrm::ended, [&] { ++ended; });
  // The window is shown first, so isVisible afterwards tells whether the close went through or was
  // refused.
  window.show();
  window.close();

  EXPECT_EQ(dialogs.MessageTexts(), c.questions) << c.label;
  EXPECT_EQ(ended, c.ends ? 1 : 0) << c.label;
  EXPECT_EQ(filesClosed, c.ends) << c.label;
  EXPECT_EQ(QFile::exists(Path("vokt1.tmp")), !c.ends) << c.label;
  EXPECT_EQ(QFile::exists(Path("vokt2.tmp")), !c.ends) << c.label;
  EXPECT_EQ(window.isVisible(), !c.ends) << c.label;
}

// The leading spaces are part of the question text and must match exactly.
const QString kReallyClose = "    谢谢您的使用！！真的要关闭程序吗?";
const QString kNotSaved = "文件未保存,是否存盘?";
const QString kSaveChanges = "保存所作的修改吗?";

INSTANTIATE_TEST_SUITE_P(
    MFrm, ClosingTest,
    ::testing::Values(
        ClosingCase{"no keeps everything", true, false, {Answer::No}, {kReallyClose}, false},
        ClosingCase{"empty text asks nothing more", false, false, {Answer::Yes}, {kReallyClose}, true},
        ClosingCase{"shown sheet, no save", true, false, {Answer::Yes, Answer::No}, {kReallyClose, kNotSaved}, true},
        // Yes to saving a sheet without file opens Save As; cancelling it still ends the program.
        ClosingCase{"shown sheet, save cancelled", true, false, {Answer::Yes, Answer::Yes},
                    {kReallyClose, kNotSaved}, true},
        ClosingCase{"opened and edited", false, true, {Answer::Yes, Answer::No}, {kReallyClose, kSaveChanges},
                    true}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) {
      // Test names may hold only letters, digits and underscores, so each other character of the
      // label becomes '_'; for example, "shown sheet, no save" becomes "shown_sheet__no_save".
      std::string name;
      for (const char c : std::string(info.param.label)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The opened "old" plus the appended line gives "old\nnew". Yes to closing and Yes to saving then
// write it back with CRLF and the trailing line end.
TEST_F(MFrmTest, SavingAtCloseWritesTheOpenedFile) {
  WriteBytes(Path("g.txt"), "old");
  dialogs.fileNames = {Path("g.txt")};
  window.Open();
  window.RTxt()->appendPlainText("new");
  dialogs.answers = {Answer::Yes, Answer::Yes};
  window.show();
  window.close();
  EXPECT_EQ(ReadBytes(Path("g.txt")), QByteArray("old\r\nnew\r\n"));
}

// Only the second temporary file exists. The first deletion fails, so the second file is left in
// place; with no text, only the closing question is asked.
TEST_F(MFrmTest, MissingFirstTemporaryFileEndsTheDeletions) {
  WriteBytes(Path("vokt2.tmp"), "points");
  dialogs.answers = {Answer::Yes};
  window.show();
  window.close();
  EXPECT_TRUE(QFile::exists(Path("vokt2.tmp")));
}


// Runs a poppler tool; its standard output, or nullopt when the tool is not installed.
std::optional<QByteArray> Poppler(const char* tool, const QStringList& args) {
  // Returns nullopt when the tool is not on PATH, so the callers skip their checks. If the process
  // does not finish within waitForFinished's default 30 seconds, an empty array is returned and
  // the callers' contains checks fail.
  if (QStandardPaths::findExecutable(QString::fromUtf8(tool)).isEmpty()) return std::nullopt;
  QProcess process;
  process.start(QString::fromUtf8(tool), args);
  if (!process.waitForFinished()) return QByteArray();
  return process.readAllStandardOutput();
}

// findChild searches the menu's children recursively; this object name starts with a lower-case
// "m", unlike the main menu's export item.
QAction* ExportItem(QMenu* menu) { return menu->findChild<QAction*>(QStringLiteral("mnuExportPdf")); }

TEST_F(MFrmTest, SheetMenuEndsWithThePdfExport) {
  EXPECT_EQ(window.RTxt()->contextMenuPolicy(), Qt::CustomContextMenu);
  // The menu is parented to the window, and the test deletes it itself after each check.
  QMenu* menu = window.CreateSheetMenu(&window);
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ(menu->actions().last(), ExportItem(menu));
  EXPECT_EQ(menu->actions().last()->text(), QString("导出为 PDF(&X)…"));
  EXPECT_FALSE(ExportItem(menu)->isEnabled());  // nothing to export yet
  delete menu;
  window.SetSheetText("设计计算单");
  menu = window.CreateSheetMenu(&window);
  EXPECT_TRUE(ExportItem(menu)->isEnabled());
  delete menu;
}

TEST_F(MFrmTest, SheetExportsAsAOnePagePdfWithItsText) {
  struct Case {
    const char* typed;
    const char* written;
  };
  // A name that already has the extension is kept, and a bare name gets ".pdf" added.
  const Case cases[] = {{"sheet.pdf", "sheet.pdf"}, {"bare", "bare.pdf"}};
  window.SetSheetText("电磁设计计算单\n额定电压 Un = 12 V\n第三行");
  for (const Case& c : cases) {
    dialogs.calls.clear();
    dialogs.fileNames = {Path(c.typed)};
    QMenu* menu = window.CreateSheetMenu(&window);
    ExportItem(menu)->trigger();
    delete menu;
    ASSERT_EQ(dialogs.calls.size(), 1u) << c.typed;
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::SaveFile);
    const QByteArray bytes = ReadBytes(Path(c.written));
    EXPECT_TRUE(bytes.startsWith("%PDF")) << c.typed;
    // pdfinfo and pdftotext checks run only when poppler is installed. They confirm one page, and
    // that a middle line of the sheet comes out as text.
    if (const auto info = Poppler("pdfinfo", {Path(c.written)})) {
      EXPECT_TRUE(info->contains("Pages:           1\n")) << info->toStdString();
    }
    if (const auto text = Poppler("pdftotext", {"-layout", Path(c.written), "-"})) {
      EXPECT_TRUE(QString::fromUtf8(*text).contains("额定电压 Un = 12 V")) << text->toStdString();
    }
  }
  EXPECT_FALSE(window.sheetHasFile());  // the sheet itself is not saved by an export
}

TEST_F(MFrmTest, RefusedPdfNameIsReportedAndLeavesNoFile) {
  // "blocker" is a plain file, so no folder can be made under it; "missing" is a folder that does
  // not exist.
  WriteBytes(Path("blocker"), "a file, not a folder");
  window.SetSheetText("设计计算单");
  for (const QString& path : {Path("blocker/sheet.pdf"), Path("missing/sheet.pdf")}) {
    dialogs.calls.clear();
    dialogs.fileNames = {path};
    window.ExportPdf();
    const QStringList messages = dialogs.MessageTexts();
    ASSERT_EQ(messages.size(), 1) << path.toStdString();
    EXPECT_TRUE(messages[0].startsWith("无法保存文件“")) << messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(path));
  }
  // After both refusals, the folder holds only the blocker file, so neither attempt left a partial
  // PDF behind.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"blocker"}));
}

TEST_F(MFrmTest, EmptySheetExportsNothing) {
  // With empty text, ExportPdf returns before asking for a file name.
  window.ExportPdf();
  EXPECT_TRUE(dialogs.calls.empty());
}

}  // namespace
}  // namespace tessavar
