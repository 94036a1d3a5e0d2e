// The design check: the "设计检查" window that lists the design rules after each run, the editor of
// their limits ("设计检查限值") and the limits kept in the user's settings.
//
// The settings file is an INI file with the keys of RuleSettingSlots(), so the batch command reads
// the same file with --rules.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <vector>

#include "engine/design_rules.h"

class QLabel;
class QSettings;
class QTableWidget;

namespace tessavar {

// The settings file in the user's configuration folder (…/Tessavar/design-rules.ini).
QString RuleSettingsPath();
// The stored limits; a key that is missing or not a number keeps its default.
RuleSettings LoadRuleSettings(QSettings& settings);
void SaveRuleSettings(QSettings& settings, const RuleSettings& rules);
RuleSettings LoadUserRuleSettings();
// False when the file cannot be written (its status is not NoError).
bool SaveUserRuleSettings(const RuleSettings& rules);

// The level in words, as the panel shows it and a screen reader reads it.
QString LevelWords(RuleLevel level);

class FrmCheck : public QWidget {
  Q_OBJECT

 public:
  explicit FrmCheck(QWidget* parent = nullptr);

  // One row per result, red first, then yellow, green and n/a; values to 4 significant digits;
  // the count line below the table.
  void ShowResults(const std::vector<RuleResult>& results);
  QTableWidget* Table() const { return table_; }
  QLabel* CountLine() const { return count_; }

 signals:
  void limitsRequested();  // "限值(&L)…"

 private:
  QTableWidget* table_;
  QLabel* count_;  // "2 红 · 3 黄 · 14 绿 · 0 无法计算"
};

// The count line of the panel for these results.
QString CountText(const std::vector<RuleResult>& results);

// Edits a copy of the limits; "恢复默认值" puts the defaults into the table. After Accepted,
// Settings() holds what was typed.
class RuleLimitsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit RuleLimitsDialog(const RuleSettings& settings, QWidget* parent = nullptr);

  const RuleSettings& Settings() const { return settings_; }
  QTableWidget* Table() const { return table_; }  // the rules' limits
  QTableWidget* MagnetTable() const { return magnetTable_; }  // the magnet data, in its own group
  void RestoreDefaults();
  // Reads both tables into Settings(); on a cell that is not a number, a yellow limit beyond its red
  // one, a negative coercivity or a supply ratio not above 0, selects the cell, says so and returns
  // false.
  bool ReadTable();

  void accept() override;

 private:
  // One line of a table: a rule's two limits (red null for a rule that is never red), or one value
  // of the magnet data in yellow (red null).
  struct Row {
    QString label;
    double* yellow;
    double* red;
    QString unit;
    QString reason;
    int rule = -1;  // index into DesignRules(); -1 for a row that is no rule's limits
    enum class Check { None, NotNegative, AboveZero } check = Check::None;
  };
  void Fill();
  void FillTable(QTableWidget* table, const std::vector<Row>& rows);
  bool ReadRows(QTableWidget* table, const std::vector<Row>& rows);
  void Refuse(QTableWidget* table, int row, int column, const QString& why);

  RuleSettings settings_;
  std::vector<Row> rows_;
  std::vector<Row> magnetRows_;
  QTableWidget* table_;
  QTableWidget* magnetTable_;
  QLabel* message_;  // why the table was not taken
};

}  // namespace tessavar
