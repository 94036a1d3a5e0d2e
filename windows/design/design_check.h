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

  // One row per result, in order.
  void ShowResults(const std::vector<RuleResult>& results);
  QTableWidget* Table() const { return table_; }

 signals:
  void limitsRequested();  // "限值(&L)…"

 private:
  QTableWidget* table_;
};

// Edits a copy of the limits; "恢复默认值" puts the defaults into the table. After Accepted,
// Settings() holds what was typed.
class RuleLimitsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit RuleLimitsDialog(const RuleSettings& settings, QWidget* parent = nullptr);

  const RuleSettings& Settings() const { return settings_; }
  QTableWidget* Table() const { return table_; }
  void RestoreDefaults();
  // Reads the table into Settings(); on a cell that is not a number, selects it, says so and
  // returns false.
  bool ReadTable();

  void accept() override;

 private:
  // One line of the table: a rule's two limits, or one value of the magnet data (red is null).
  struct Row {
    QString label;
    double* yellow;
    double* red;
    QString unit;
    QString reason;
  };
  void Fill();

  RuleSettings settings_;
  std::vector<Row> rows_;
  QTableWidget* table_;
  QLabel* message_;  // why the table was not taken
};

}  // namespace tessavar
