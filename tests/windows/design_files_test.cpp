// Design files in the windows: every box and option through open and save, an opened example and a
// saved design giving the batch command's sheet, a stored design run by the batch library giving the
// sheet of the data manager's recalculation, and files with errors loading nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "batch/batch_run.h"
#include "batch/design_file.h"
#include "batch/design_file_writer.h"
#include "batch/stored_design.h"
#include "engine/box_names.h"
#include "store/record_store.h"
#include "windows/design/design_files.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "tests/doubles/scripted_dialogs.h"
#include "windows/records/design_file_export.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/record_windows.h"
#include "windows/shell/design_file_commands.h"
#include "windows/shell/mfrm.h"
#include "windows/shell/workbench.h"
#include "tests/batch/examples.h"

namespace tessavar {
namespace {

using fixtures::Example;
using fixtures::ExamplePath;

const char* const kExamples[] = {"ferrite-arc-pear", "ring-magnet", "flat-bottom-slot", "circular-slot-4pole"};

// Each test gets its own temporary folder, which serves as both the working directory and the
// store path. Member order matters: folder comes before bench, because bench's lambda calls Path,
// and files is built from bench and dialogs, so it must follow them.
class DesignFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // If the temporary folder cannot be made, the test stops here before any path inside it is
    // used.
    ASSERT_TRUE(folder.isValid());
    // The recent files go to the test's folder, not to the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    // The old working directory is saved so that TearDown can restore it. Until then, relative
    // paths land in the test's folder.
    previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
  }
  void TearDown() override {
    QDir::setCurrent(previous);
    // Points the user-scope native settings back at the generic config location once the test
    // ends.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  }

  // Builds an absolute path inside the test's temporary folder. The name is taken as UTF-8.
  QString Path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
  FrmInData* Input() { return bench.inputWindow(); }
  // "设计计算单(&D)" after "下一步(&N)": the sheet as the main window shows it, CR LF line ends.
  std::string RunAndShowSheet() {
    // Next hands the input over to the performance window. If that window was never made or is
    // hidden, a marker string is returned, so the sheet comparison fails with readable text
    // instead of dereferencing null.
    Input()->NextButton()->click();
    FrmVice* vice = bench.performanceWindow(false);
    if (!vice || !vice->isVisible()) return "<no hand-over>";
    vice->findChild<QPushButton*>("Cmdok")->click();
    return bench.SheetText();
  }
  std::string BatchSheet(const DesignInput& design) {
    BatchOptions options;
    // Uses the bench's own date so that the sheet's date line matches the one the window prints.
    options.date = bench.Today();
    const BatchResult run = RunBatch(design, options);
    // A nonzero exit logs the reports but still returns whatever the run printed, so the sheet
    // comparison shows what differs.
    EXPECT_EQ(run.exitCode, 0) << run.reports;
    return run.out;
  }
  // Compares every input and performance box, plus the grade and the three option groups.
  // Calibration and model are not compared here; the tests that need them check them separately.
  static void ExpectSameDesign(const DesignInput& a, const DesignInput& b) {
    // A box not given reads as empty, as the window shows it.
    const auto text = [](const DesignInput& d, std::string_view name) {
      const auto it = d.texts.find(name);
      return it == d.texts.end() ? std::string() : it->second;
    };
    // Both name arrays are copied into vectors of the same type so that one loop covers the two
    // windows.
    for (auto names : {std::vector<std::string_view>(kInputBoxNames.begin(), kInputBoxNames.end()),
                       std::vector<std::string_view>(kPerformanceBoxNames.begin(), kPerformanceBoxNames.end())}) {
      for (std::string_view name : names) EXPECT_EQ(text(a, name), text(b, name)) << name;
    }
    EXPECT_EQ(a.grade, b.grade);
    EXPECT_EQ(a.magnetShape, b.magnetShape);
    EXPECT_EQ(a.magnetMaterial, b.magnetMaterial);
    EXPECT_EQ(a.slotShape, b.slotShape);
  }

  QTemporaryDir folder;
  QString previous;
  ScriptedDialogs dialogs;
  Workbench bench{dialogs, nullptr, [this] { return std::filesystem::path(Path("vokt.mdb").toStdString()); }};
  DesignFileCommands files{bench, dialogs};
};

TEST_F(DesignFilesTest, EveryBoxAndOptionGoesThroughOpenAndSave) {
  std::vector<DesignInput> designs;
  for (const char* name : kExamples) designs.push_back(Example(name));
  // Every box a text of its own, and each option group at each of its choices, none included.
  DesignInput all;
  int i = 0;
  // Every entry already present in all.texts gets a distinct text, such as "t1 永" and "t2 永". This
  // means a swapped box would show up, and non-ASCII text goes through the file as well.
  for (auto& [name, text] : all.texts) text = "t" + std::to_string(++i) + " 永";
  all.grade = "DR225-35";
  // With k = 0..3 the options are Arc/Ferrite/Pear, Ring/AlNiCo/FlatBottom,
  // None/RareEarthCobalt/Circular, and Arc/None/None. Every choice of each group, including none,
  // is therefore written once.
  for (int k = 0; k < 4; ++k) {
    all.magnetShape = std::array{MagnetShape::Arc, MagnetShape::Ring, MagnetShape::None, MagnetShape::Arc}[k];
    all.magnetMaterial = std::array{MagnetMaterial::Ferrite, MagnetMaterial::AlNiCo,
                                    MagnetMaterial::RareEarthCobalt, MagnetMaterial::None}[k];
    all.slotShape = std::array{SlotShape::Pear, SlotShape::FlatBottom, SlotShape::Circular, SlotShape::None}[k];
    // The grade is cleared at k = 2 and stays empty for k = 3 as well, because the same `all` is
    // reused for each pushed design.
    if (k == 2) all.grade = "";
    designs.push_back(all);
  }
  for (const DesignInput& d : designs) {
    // Each design is written by the batch writer, opened in the windows, saved under a new name
    // and read back. The read-back design must equal what was written.
    ASSERT_EQ(WriteDesignFile(d, Path("in.design").toStdString()), "");
    ASSERT_TRUE(files.Open(Path("in.design"))) << dialogs.MessageTexts().join('\n').toStdString();
    EXPECT_TRUE(Input()->isVisible());
    // The scripted save dialog answers with this name. It is queued without an ending, and the
    // read below expects the ".design" that SaveAs appends.
    dialogs.fileNames.push_back(Path("out"));  // the ending is added
    ASSERT_TRUE(files.SaveAs());
    const DesignParse back = ReadDesignFile(Path("out.design").toStdString());
    ASSERT_TRUE(back.design) << back.error;
    ExpectSameDesign(*back.design, d);
  }
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join('\n').toStdString();
  // Recent files are newest first. The last round opened in.design and then saved out.design, so
  // out.design leads. Repeated paths must not crowd other entries out of the first two places.
  const QStringList recent = RecentDesignFiles();
  ASSERT_GE(recent.size(), 2);
  EXPECT_EQ(recent[0], Path("out.design"));
  EXPECT_EQ(recent[1], Path("in.design"));
  // The recent-files submenu has one action for each entry in the list.
  EXPECT_EQ(files.RecentMenu()->actions().size(), recent.size());
}

// 设计文件另存为 keeps what the windows do not show (the calibration lines) of the design they hold;
// once the input window holds another design (reloaded for a stored one), nothing of it is kept.
TEST_F(DesignFilesTest, SaveAsKeepsTheCalibrationOfTheOpenedDesign) {
  DesignInput calibrated = Example("ferrite-arc-pear");
  calibrated.calibration.phi = 1.05;
  calibrated.calibration.r = 0.9;
  ASSERT_EQ(WriteDesignFile(calibrated, Path("cal.design").toStdString()), "");
  ASSERT_TRUE(files.Open(Path("cal.design")));
  // Opening a file with calibration lines produces exactly one message. No other message may
  // appear.
  EXPECT_EQ(dialogs.MessageTexts().size(), 1) << "the note that the windows do not use them";
  const struct {
    const char* name;
    // When this is set, the input window is reloaded before the save, so the opened design's
    // hidden data should be gone.
    bool reload;  // the input window is loaded anew before the save
    CalibrationFactors expected;
  } cases[] = {
      {"saved.design", false, calibrated.calibration},
      {"saved-again.design", false, calibrated.calibration},
      {"after-reload.design", true, CalibrationFactors{}},
  };
  // The first two saves must both keep the factors, which shows that a save does not drop them for
  // the next one. After the reload, the saved factors must be the defaults.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reload) bench.ReloadInputWindow();
    dialogs.fileNames.push_back(Path(c.name));
    ASSERT_TRUE(files.SaveAs());
    const DesignParse back = ReadDesignFile(Path(c.name).toStdString());
    ASSERT_TRUE(back.design) << back.error;
    // Compares the factor lines as text, in the form the file stores them.
    EXPECT_EQ(FactorLines(back.design->calibration), FactorLines(c.expected));
  }
}

TEST_F(DesignFilesTest, ExampleOpenedAndRunGivesTheBatchCommandsSheet) {
  for (const char* name : kExamples) {
    // The example is opened from the source examples folder rather than written by the test. This
    // tests the files as shipped against their fixtures.
    const QString path = QString::fromUtf8(TESSAVAR_EXAMPLES) + "/" + name + ".design";
    ASSERT_TRUE(files.Open(path)) << name;
    const std::string windows = RunAndShowSheet();
    EXPECT_EQ(windows, BatchSheet(Example(name))) << name;
  }
}

TEST_F(DesignFilesTest, DesignSavedFromTheWindowsRunsToTheWindowsSheet) {
  ASSERT_TRUE(files.Open(QString::fromUtf8(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design"));
  QLineEdit* un = Input()->Box("TxtUn");
  un->clear();
  // The value is typed key by key rather than set directly, so the window sees it as user input.
  QTest::keyClicks(un, "13.5");
  // Switches the slot option. The assertion on FlatBottom below confirms that the saved file
  // follows the window's option.
  Input()->Option("OptZhuanpd")->click();
  for (auto [box, text] : {std::pair{"TxtW20pd", "0.2"}, {"TxtW21pd", "0.6"}, {"TxtW23pd", "0.4"},
                           {"Txtd20pd", "0.08"}, {"Txtd21pd", "0.1"}, {"Txtd24pd", "0.4"}}) {
    // TxtW23pd gets 0.45 instead of the 0.4 in the list. Every other box takes its listed text.
    Input()->Box(box)->setText(box == std::string_view("TxtW23pd") ? "0.45" : text);
  }
  dialogs.fileNames.push_back(Path("edited.design"));
  ASSERT_TRUE(files.SaveAs());
  // The run happens after the save, so the sheet comes from the same window state that was written
  // to edited.design.
  const std::string windows = RunAndShowSheet();
  const DesignParse saved = ReadDesignFile(Path("edited.design").toStdString());
  ASSERT_TRUE(saved.design) << saved.error;
  EXPECT_EQ(saved.design->slotShape, SlotShape::FlatBottom);
  EXPECT_EQ(windows, BatchSheet(*saved.design));
}

// 设计 → 计算模型 follows the design: an opened file's model line checks its item and runs that model,
// the item chosen goes into the file saved, and a classic file brings the classic model back.
TEST_F(DesignFilesTest, CalculationModelTravelsWithTheDesignFile) {
  MFrm* main = bench.mainWindow();
  QAction* classic = main->findChild<QAction*>("mnuModelClassic");
  QAction* consistent = main->findChild<QAction*>("mnuModelConsistent");
  ASSERT_TRUE(classic && consistent);
  // At start the classic model is the checked item.
  EXPECT_TRUE(classic->isChecked());
  EXPECT_EQ(classic->text(), "经典(&C)");
  EXPECT_EQ(consistent->text(), "一致(&N)");
  QMenu* models = main->findChild<QMenu*>("mnuModel");
  ASSERT_NE(models, nullptr);
  EXPECT_EQ(models->title(), "计算模型(&E)");

  DesignInput design = Example("circular-slot-4pole");
  // A file naming the consistent model must check its menu item, switch the engine, and run to the
  // same sheet as the batch command.
  design.model = CalcModel::Consistent;
  ASSERT_EQ(WriteDesignFile(design, Path("consistent.design").toStdString()), "");
  ASSERT_TRUE(files.Open(Path("consistent.design")));
  EXPECT_TRUE(consistent->isChecked());
  EXPECT_EQ(bench.engine().model(), CalcModel::Consistent);
  EXPECT_EQ(RunAndShowSheet(), BatchSheet(design));

  // The ring-magnet example file does not set the consistent model. Opening it brings the classic
  // model back.
  ASSERT_TRUE(files.Open(QString::fromUtf8(TESSAVAR_EXAMPLES) + "/ring-magnet.design"));
  EXPECT_TRUE(classic->isChecked());
  EXPECT_EQ(bench.engine().model(), CalcModel::Classic);
  // Choosing a menu item switches the engine at once, and the next save records that choice in the
  // file.
  consistent->trigger();
  EXPECT_EQ(bench.engine().model(), CalcModel::Consistent);
  dialogs.fileNames.push_back(Path("chosen.design"));
  ASSERT_TRUE(files.SaveAs());
  const DesignParse saved = ReadDesignFile(Path("chosen.design").toStdString());
  ASSERT_TRUE(saved.design) << saved.error;
  EXPECT_EQ(saved.design->model, CalcModel::Consistent);
  classic->trigger();
  EXPECT_EQ(bench.engine().model(), CalcModel::Classic);
}

TEST_F(DesignFilesTest, StoredDesignRunsAsTheRecalculationThenNext) {
  // Two stored designs: one as an example's file gives it, one with other codes and no slot code.
  ASSERT_TRUE(store::CreateEmptyStore(Path("vokt.mdb").toStdString()).ok());
  {
    store::DesignRecordStore s;
    ASSERT_TRUE(s.Open(Path("vokt.mdb").toStdString()).ok());
    int number = 0;
    // codes: magnet shape, magnet material, slot shape ("" chooses none: the slot then falls back to circular)
    for (auto [name, shape, material, slot] : {std::tuple{"ring-magnet", "2", "1", "1"},
                                               std::tuple{"circular-slot-4pole", "2", "3", ""}}) {
      const DesignInput d = Example(name);
      store::DesignRecord r;
      // Copies each box text of the fixture into the record column tied to that control.
      for (const auto& [box, text] : d.texts) r.SetByControl(box, text);
      r.Set(store::kNumberColumn, std::to_string(++number));
      r.Set(store::kMagnetShapeColumn, shape);
      r.Set(store::kMagnetMaterialColumn, material);
      r.Set(store::kSlotShapeColumn, slot);
      r.Set(store::kGradeColumn, d.grade);
      // A new row is added and then filled. Both must succeed for the store to hold the record.
      ASSERT_TRUE(s.AddNew().ok());
      ASSERT_TRUE(s.Update(r).ok());
    }
  }
  const StoredDesigns stored = ReadStoredDesigns(Path("vokt.mdb").toStdString());
  // Reads the same store file the manager shows. Both records must come back, otherwise the error
  // is printed.
  ASSERT_EQ(stored.entries.size(), 2u) << stored.error;
  for (long number : {1L, 2L}) {
    bench.ShowManager();
    FrmShuju* manager = bench.recordWindows()->Manager();
    ASSERT_NE(manager, nullptr);
    // Moves to the first record, or to the second for number 2. The number box confirms that the
    // manager landed on the record that the batch pick uses.
    manager->MoveFirst();
    if (number == 2) manager->MoveNext();
    ASSERT_EQ(manager->Box("TxtBianHao")->text(), QString::number(number));
    manager->Button("Command1")->click();
    // Runs pending deferred deletions caused by the hand-over click. This is why the manager is
    // fetched again further down instead of reusing this pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Calls are cleared so that a failed assertion lists only the messages raised by this Next.
    dialogs.calls.clear();
    Input()->NextButton()->click();
    FrmVice* vice = bench.performanceWindow(false);
    ASSERT_TRUE(vice && vice->isVisible()) << dialogs.MessageTexts().join('\n').toStdString();
    vice->findChild<QPushButton*>("Cmdok")->click();
    // The batch library's pick for the same record number must give the sheet the windows printed
    // after the recalculation.
    const StoredDesignPick pick = PickStoredDesign(stored, number);
    ASSERT_TRUE(pick.design) << pick.error;
    EXPECT_EQ(bench.SheetText(), BatchSheet(*pick.design)) << number;
    EXPECT_EQ(DesignOfWindows(*Input(), vice).texts.at("TxtUn"), pick.design->texts.at("TxtUn"));

    // "导出为设计文件…" of the manager writes that same design.
    bench.ShowManager();
    manager = bench.recordWindows()->Manager();
    manager->MoveFirst();
    if (number == 2) manager->MoveNext();
    // The export dialog is answered with a name that has no ending. The read below expects
    // "exported.design".
    dialogs.fileNames.push_back(Path("exported"));
    manager->findChild<QPushButton*>("CmdExportDesign")->click();
    const DesignParse exported = ReadDesignFile(Path("exported.design").toStdString());
    ASSERT_TRUE(exported.design) << exported.error;
    ExpectSameDesign(*exported.design, *pick.design);
    // The manager is unloaded so that the next round starts with a fresh one.
    bench.recordWindows()->UnloadManager();
  }
}

TEST_F(DesignFilesTest, FileWithAnErrorNamesItsLineAndLoadsNothing) {
  ASSERT_TRUE(files.Open(QString::fromUtf8(TESSAVAR_EXAMPLES) + "/ring-magnet.design"));
  // Remembers the loaded supply voltage. Every bad file begins with TxtUn=99, and that value must
  // not reach the window.
  const QString un = Input()->Box("TxtUn")->text();
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"TxtUn=99\n# note\nTxtUnknown=1\n", "bad.design:3: unknown name"},
      {"TxtUn=99\nno equals sign\n", "bad.design:2: no '='"},
      {"TxtUn=99\nslotShape=Square\n", "bad.design:2: slotShape must be"},
      {"TxtUn=99\nCmbCL=DR999\n", "冲片材料“DR999”不在冲片材料列表中"},
  };
  for (const auto& c : cases) {
    QFile bad(Path("bad.design"));
    // Truncate makes each case's text replace the previous, longer one completely.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write(c.text);
    bad.close();
    dialogs.calls.clear();
    EXPECT_FALSE(files.Open(Path("bad.design")));
    // Each failed open shows exactly one message, and that message names the file and line or the
    // grade that is not in the list.
    ASSERT_EQ(dialogs.MessageTexts().size(), 1);
    EXPECT_TRUE(dialogs.MessageTexts()[0].contains(QString::fromUtf8(c.expected)))
        << dialogs.MessageTexts()[0].toStdString();
    EXPECT_EQ(Input()->Box("TxtUn")->text(), un);
  }
  dialogs.calls.clear();
  // A file that does not exist also fails, with a message that says so.
  EXPECT_FALSE(files.Open(Path("missing.design")));
  EXPECT_TRUE(dialogs.MessageTexts().value(0).contains("no such file"));
}

TEST_F(DesignFilesTest, FileMenuHasTheDesignFileItems) {
  QMenu* menu = bench.mainWindow()->findChild<QMenu*>("MnuFile");
  ASSERT_NE(menu, nullptr);
  QStringList captions;
  // Separators are skipped, so only captions are compared, in menu order.
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) captions << action->text();
  EXPECT_EQ(captions.mid(0, 6), QStringList({"打开(&O)", "保存(&S)", "另存为(&A)", "打开设计文件(&D)…",
                                             "设计文件另存为(&V)…", "最近的设计文件(&R)"}));
  QAction* open = bench.mainWindow()->findChild<QAction*>("mnuOpenDesign");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+Shift+O"));
  // The scripted open dialog answers with the ring-magnet example. Triggering the item must load
  // its type into the input window.
  dialogs.fileNames.push_back(QString::fromUtf8(TESSAVAR_EXAMPLES) + "/ring-magnet.design");
  open->trigger();
  EXPECT_EQ(Input()->Box("TxtType")->text(), QString::fromStdString(Example("ring-magnet").texts.at("TxtType")));
  EXPECT_EQ(bench.mainWindow()->findChild<QAction*>("mnuSaveDesignAs")->shortcut(), QKeySequence("Ctrl+Shift+S"));
}

// The access key of a caption ("打开(&O)" -> 'O'; "&&" is a plain '&'); 0 for none.
QChar AccessKey(const QString& text) {
  // For "打开(&O)", the '&' is followed by 'O', so 'O' is returned. For "A&&B", the pair is skipped
  // and nothing is found, so a null QChar is returned. A trailing '&' is never read because of the
  // loop bound.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    // Upper-casing makes 'o' and 'O' count as the same key.
    if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toUpper();
    ++i;
  }
  return {};
}

// In the menu bar and in every menu of the main window (the design-file items included), each
// shown item has an access key of its own.
TEST_F(DesignFilesTest, EveryMenuHasUniqueAccessKeys) {
  // The first list holds the menu bar's titles. Each QMenu child then adds its own items, submenus
  // included, and each list is checked on its own.
  QList<QList<QAction*>> menus{bench.mainWindow()->menuBar()->actions()};
  for (QMenu* menu : bench.mainWindow()->findChildren<QMenu*>()) menus << menu->actions();
  ASSERT_GE(menus.size(), 4);
  for (const QList<QAction*>& actions : menus) {
    QMap<QChar, QString> seen;
    for (QAction* action : actions) {
      // Hidden items and separators cannot be reached by key, so they neither need a key nor
      // reserve one.
      if (action->isSeparator() || !action->isVisible()) continue;
      const QChar key = AccessKey(action->text());
      EXPECT_FALSE(key.isNull()) << action->text().toStdString() << " has no access key";
      if (key.isNull()) continue;
      EXPECT_FALSE(seen.contains(key)) << action->text().toStdString() << " and " << seen.value(key).toStdString()
                                       << " share the key " << QString(key).toStdString();
      seen.insert(key, action->text());
    }
  }
}

}  // namespace
}  // namespace tessavar
