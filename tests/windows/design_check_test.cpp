// The design check in the windows: the panel lists the same rows as the batch command's --check for
// the same design and follows each run, the limits editor with its defaults, and the limits kept in
// the settings file that the batch command reads with --rules.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QLabel>
#include <QTemporaryDir>
#include <QMenu>
#include <QTest>
#include <map>

#include "batch/batch_run.h"
#include "batch/rules_file.h"
#include "windows/design/design_check.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/frm_vice.h"
#include "tests/doubles/scripted_dialogs.h"
#include "windows/shell/mfrm.h"
#include "windows/shell/workbench.h"

namespace tessavar {
namespace {

// A 12 V, 20 W two-pole ferrite motor with a five-slot pear-slot armature (the window's initial
// options: arc ferrite magnets, pear slots, DR510-50).
const std::pair<const char*, const char*> kDesign[] = {
    {"TxtType", "ZYT-50-20"}, {"TxtUn", "12"},     {"TxtIIn", "2.6"},    {"TxtNn", "3000"},  {"TxtPn", "20"},
    {"TxtBr", "3800"},        {"TxtD1", "5.0"},    {"TxtHj1", "0.25"},   {"TxtLk", "7"},     {"Txtg", "0.05"},
    {"TxtL1", "5"},           {"TxtWaDu", "120"},  {"TxtD2", "3.2"},     {"TxtD2i", "0.6"},  {"TxtZ", "5"},
    {"TxtL2", "4.5"},         {"TxtDk", "2.0"},    {"Txtbk", "1.1"},     {"TxtK", "5"},      {"TxtBb", "0.35"},
    {"TxtLb", "0.6"},         {"TxtW20lx", "0.2"}, {"Txtr21lx", "1.0"},  {"Txtr23lx", "0.4"}, {"Txtd20lx", "0.08"},
    {"Txtd24lx", "0.45"},
};

std::string CheckLines(const std::map<std::string, std::string>& extra = {}) {
  DesignInput d;
  for (const auto& [name, text] : kDesign) d.texts[name] = text;
  for (const auto& [name, text] : extra) d.texts[name] = text;
  BatchOptions o;
  o.date = "01-02-2024";
  o.output = BatchOutput::None;
  o.check = true;
  o.recalc = !extra.empty();
  return RunBatch(d, o).out;
}

// The panel's rows in the batch command's form: the level from its words, the other cells as shown.
std::string PanelLines(const FrmCheck& panel) {
  const std::map<QString, std::string> levels = {{LevelWords(RuleLevel::Green), "green"},
                                                 {LevelWords(RuleLevel::Yellow), "yellow"},
                                                 {LevelWords(RuleLevel::Red), "red"},
                                                 {LevelWords(RuleLevel::NotAvailable), "n/a"}};
  const QTableWidget* t = panel.Table();
  std::string lines;
  for (int row = 0; row < t->rowCount(); ++row) {
    const auto cell = [&](int c) { return t->item(row, c)->text().toStdString(); };
    lines += cell(1) + '\t' + levels.at(t->item(row, 0)->text()) + '\t' + cell(3) + '\t' + cell(4) + '\t' + cell(5) +
             '\t' + cell(6) + '\t' + cell(2) + '\n';
  }
  return lines;
}

class DesignCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
  void SetUp() override {
    QFile::remove(RuleSettingsPath());
    ASSERT_TRUE(folder.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
  }
  void TearDown() override {
    QDir::setCurrent(previous);
    QFile::remove(RuleSettingsPath());
  }
  QTemporaryDir folder;
  QString previous;
};

TEST_F(DesignCheckTest, PanelShowsTheBatchRowsAndFollowsEachRun) {
  ScriptedDialogs dialogs;
  Workbench bench(dialogs, nullptr, [this] { return std::filesystem::path(folder.filePath("vokt.mdb").toStdString()); });
  QAction* menuItem = bench.mainWindow()->findChild<QAction*>(QStringLiteral("mnuCheck"));
  ASSERT_NE(menuItem, nullptr);
  EXPECT_EQ(menuItem->shortcut(), QKeySequence(Qt::Key_F6));
  menuItem->trigger();
  FrmCheck* panel = bench.checkWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  // Before any run every rule is n/a.
  for (int row = 0; row < panel->Table()->rowCount(); ++row) {
    EXPECT_EQ(panel->Table()->item(row, 0)->text(), LevelWords(RuleLevel::NotAvailable));
    EXPECT_EQ(panel->Table()->item(row, 0)->data(Qt::AccessibleTextRole).toString(),
              LevelWords(RuleLevel::NotAvailable));
  }

  bench.ShowWinding();
  for (const auto& [name, text] : kDesign) bench.inputWindow()->Box(name)->setText(QString::fromUtf8(text));
  bench.RunDesign();
  ASSERT_TRUE(bench.performanceWindow(false));
  EXPECT_EQ(PanelLines(*panel), CheckLines());
  EXPECT_NE(PanelLines(*panel).find("\tred\t"), std::string::npos);  // this design's can is saturated

  // A recalculation in the performance window with other turns is checked anew.
  FrmVice* vice = bench.performanceWindow(false);
  vice->Box("TxtWs")->setText(QStringLiteral("30"));
  vice->Box("TxtDm")->setText(QStringLiteral("0.6"));
  vice->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
  EXPECT_EQ(PanelLines(*panel), CheckLines({{"TxtWs", "30"}, {"TxtDm", "0.6"}}));

  // A run stopped by a check leaves nothing to judge.
  bench.inputWindow()->Box("TxtUn")->setText(QString());
  bench.RunDesign();
  EXPECT_EQ(panel->Table()->item(0, 0)->text(), LevelWords(RuleLevel::NotAvailable));
}

TEST_F(DesignCheckTest, PerformanceWindowOpensThePanel) {
  ScriptedDialogs dialogs;
  Workbench bench(dialogs, nullptr, [this] { return std::filesystem::path(folder.filePath("vokt.mdb").toStdString()); });
  FrmVice* vice = bench.performanceWindow();
  QMenu* menu = vice->CreatePictureMenu(vice);
  QAction* item = menu->findChild<QAction*>(QStringLiteral("mnuCheck"));
  ASSERT_NE(item, nullptr);
  item->trigger();
  ASSERT_NE(bench.checkWindow(), nullptr);
  EXPECT_TRUE(bench.checkWindow()->isVisible());
  delete menu;
}

TEST_F(DesignCheckTest, SettingsRoundTripAndTheBatchReadsTheSameFile) {
  RuleSettings changed = DefaultRuleSettings();
  double step = 1;
  for (const auto& [key, slot] : RuleSettingSlots(changed)) *slot += (step += 0.125);  // every key its own value
  ASSERT_TRUE(SaveUserRuleSettings(changed));
  const RuleSettings loaded = LoadUserRuleSettings();
  QFile file(RuleSettingsPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const RulesParse batch = ParseRulesText(file.readAll().toStdString(), "design-rules.ini");
  ASSERT_TRUE(batch.settings) << batch.error;
  RuleSettings a = loaded, b = *batch.settings;
  const auto want = RuleSettingSlots(changed);
  const auto fromSettings = RuleSettingSlots(a);
  const auto fromBatch = RuleSettingSlots(b);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(*fromSettings[i].second, *want[i].second) << want[i].first;
    EXPECT_EQ(*fromBatch[i].second, *want[i].second) << want[i].first;
  }
  // A value spoiled by hand keeps its default.
  {
    QSettings settings(RuleSettingsPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("tooth.b/red"), QStringLiteral("viel"));
  }
  EXPECT_EQ(LoadUserRuleSettings().limits[2].red, DefaultRuleSettings().limits[2].red);
}

TEST_F(DesignCheckTest, LimitsEditorRestoresDefaultsAndRefusesText) {
  RuleSettings changed = DefaultRuleSettings();
  changed.limits[2] = {1, 2};
  changed.lowestAmbient = -40;
  RuleLimitsDialog dialog(changed);
  QTableWidget* t = dialog.Table();
  EXPECT_EQ(t->item(2, 1)->text(), "1");
  t->item(2, 2)->setText(QStringLiteral("17500"));
  ASSERT_TRUE(dialog.ReadTable());
  EXPECT_EQ(dialog.Settings().limits[2].red, 17500);
  t->item(2, 1)->setText(QStringLiteral("hoch"));
  EXPECT_FALSE(dialog.ReadTable());
  EXPECT_EQ(t->currentRow(), 2);
  EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("LimitsMessage"))->text().contains(QStringLiteral("hoch")));
  dialog.findChild<QPushButton*>(QStringLiteral("CmdDefaults"))->click();
  ASSERT_TRUE(dialog.ReadTable());
  const RuleSettings defaults = DefaultRuleSettings();
  RuleSettings got = dialog.Settings(), want = defaults;
  const auto g = RuleSettingSlots(got);
  const auto w = RuleSettingSlots(want);
  for (std::size_t i = 0; i < w.size(); ++i) EXPECT_EQ(*g[i].second, *w[i].second) << w[i].first;
}

}  // namespace
}  // namespace tessavar

