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
#include <algorithm>
#include <map>
#include <sstream>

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

// The batch command's --check lines as the panel shows them: red, yellow, green and n/a rows in
// that order (each level in the table's order), numbers to 4 significant digits.
std::string AsPanel(const std::string& checkLines) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(checkLines);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    if (line.back() == '\t') cells.emplace_back();
    for (int c : {2, 4, 5}) {
      if (!cells[c].empty()) cells[c] = RuleDisplayText(std::stod(cells[c]));
    }
    rows.push_back(cells);
  }
  const std::map<std::string, int> rank = {{"red", 0}, {"yellow", 1}, {"green", 2}, {"n/a", 3}};
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return rank.at(a[1]) < rank.at(b[1]); });
  std::string out;
  for (const auto& cells : rows) {
    for (std::size_t c = 0; c < cells.size(); ++c) out += cells[c] + (c + 1 < cells.size() ? "\t" : "\n");
  }
  return out;
}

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
  EXPECT_EQ(PanelLines(*panel), AsPanel(CheckLines()));
  EXPECT_EQ(PanelLines(*panel).rfind("housing.b\tred\t", 0), 0u);  // this design's can is saturated: first row
  // The count line: as many of each level as the rows show.
  const std::string rows = PanelLines(*panel);
  const auto count = [&](const char* level) {
    int n = 0;
    for (std::size_t at = 0; (at = rows.find(std::string("\t") + level + "\t", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(panel->CountLine()->text(), QStringLiteral("%1 红 · %2 黄 · %3 绿 · %4 无法计算")
                                            .arg(count("red"))
                                            .arg(count("yellow"))
                                            .arg(count("green"))
                                            .arg(count("n/a")));
  EXPECT_EQ(count("red") + count("yellow") + count("green") + count("n/a"), static_cast<int>(kRuleCount));

  // A recalculation in the performance window with other turns is checked anew.
  FrmVice* vice = bench.performanceWindow(false);
  vice->Box("TxtWs")->setText(QStringLiteral("30"));
  vice->Box("TxtDm")->setText(QStringLiteral("0.6"));
  vice->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
  EXPECT_EQ(PanelLines(*panel), AsPanel(CheckLines({{"TxtWs", "30"}, {"TxtDm", "0.6"}})));

  // A run stopped by a check leaves nothing to judge.
  bench.inputWindow()->Box("TxtUn")->setText(QString());
  bench.RunDesign();
  EXPECT_EQ(panel->Table()->item(0, 0)->text(), LevelWords(RuleLevel::NotAvailable));
  EXPECT_EQ(panel->CountLine()->text(), QStringLiteral("0 红 · 0 黄 · 0 绿 · %1 无法计算").arg(kRuleCount));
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
  // Yellow stays on its side of red (the rated efficiency's yellow limit lies above its red one).
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    RuleLimits& l = changed.limits[i];
    if (!LimitsInOrder(DesignRules()[i].kind, l)) std::swap(l.yellow, l.red);
  }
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
  // So do limits out of their order, a negative coercivity and a supply ratio that is not above 0.
  {
    QSettings settings(RuleSettingsPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("yoke.b/yellow"), QStringLiteral("20000"));
    settings.setValue(QStringLiteral("magnet/ferrite_hcj"), QStringLiteral("-5"));
    settings.setValue(QStringLiteral("magnet/max_supply_ratio"), QStringLiteral("0"));
  }
  const RuleSettings spoiled = LoadUserRuleSettings();
  EXPECT_EQ(spoiled.limits[3].yellow, DefaultRuleSettings().limits[3].yellow);
  EXPECT_EQ(spoiled.ferrite.hcj20, DefaultRuleSettings().ferrite.hcj20);
  EXPECT_EQ(spoiled.maxSupplyRatio, 1.0);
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

// The magnets' data sit in their own group below the limits; each table refuses what the rules file
// refuses, selecting the cell.
TEST_F(DesignCheckTest, LimitsEditorKeepsTheMagnetDataApartAndRefusesWhatCannotHold) {
  RuleSettings start = DefaultRuleSettings();
  RuleLimitsDialog dialog(start);
  QTableWidget* limits = dialog.Table();
  QTableWidget* magnets = dialog.MagnetTable();
  ASSERT_NE(magnets, nullptr);
  EXPECT_EQ(magnets->parentWidget()->objectName(), "MagnetGroup");
  QStringList magnetLabels;
  for (int row = 0; row < magnets->rowCount(); ++row) magnetLabels << magnets->item(row, 0)->text();
  EXPECT_EQ(magnetLabels.size(), 8);
  EXPECT_TRUE(magnetLabels.last().contains(QStringLiteral("最高电源电压")));
  for (int row = 0; row < limits->rowCount(); ++row) {
    EXPECT_FALSE(limits->item(row, 0)->text().contains(QStringLiteral("Hcj"))) << row;
  }
  // The rule that is never red has no red cell to type in.
  int searchRow = -1;
  for (int row = 0; row < limits->rowCount(); ++row) {
    if (limits->item(row, 0)->text().contains(QStringLiteral("Bδ/Br"))) searchRow = row;
  }
  ASSERT_GE(searchRow, 0);
  EXPECT_FALSE(limits->item(searchRow, 2)->flags() & Qt::ItemIsEditable);

  QLabel* message = dialog.findChild<QLabel*>(QStringLiteral("LimitsMessage"));
  const struct {
    QTableWidget* table;
    int row, column;
    const char* text;
    const char* says;
  } refusals[] = {
      {limits, 2, 1, "19000", "黄限 19000 超过红限 18000"},      // tooth.b
      {limits, 14, 1, "-5", "黄限 -5 低于红限 0"},              // rated.running (after the fill's lower limit)
      {magnets, 0, 1, "-3000", "不能为负值"},                   // ferrite coercivity
      {magnets, 7, 1, "0", "必须大于 0"},                       // supply ratio
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.text);
    const QString good = r.table->item(r.row, r.column)->text();
    r.table->item(r.row, r.column)->setText(QString::fromUtf8(r.text));
    EXPECT_FALSE(dialog.ReadTable());
    EXPECT_EQ(r.table->currentRow(), r.row);
    EXPECT_TRUE(message->text().contains(QString::fromUtf8(r.says))) << message->text().toStdString();
    r.table->item(r.row, r.column)->setText(good);
  }
  // A negative temperature coefficient and a vehicle supply are taken.
  magnets->item(1, 1)->setText(QStringLiteral("-0.2"));
  magnets->item(7, 1)->setText(QStringLiteral("1.25"));
  ASSERT_TRUE(dialog.ReadTable());
  EXPECT_EQ(dialog.Settings().ferrite.hcjTc, -0.2);
  EXPECT_EQ(dialog.Settings().maxSupplyRatio, 1.25);
  EXPECT_TRUE(message->text().isEmpty());
}

}  // namespace
}  // namespace tessavar

